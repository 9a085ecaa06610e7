#pragma once

#include <QComboBox>

// The drop-down list of registered villages under the address box. It is shown only while it is
// open: closing its list, with or without a choice, hides it.
class VillageList : public QComboBox
{
    Q_OBJECT

public:
    explicit VillageList(QWidget* parent = nullptr);

    void hidePopup() override;
};
