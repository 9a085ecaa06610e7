#pragma once

#include <QComboBox>

// An editable drop-down list whose open list is at most a given number of pixels high, however
// many entries it holds.
class LookupCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit LookupCombo(QWidget* parent = nullptr);

    void setDropDownHeight(int pixels);
    int dropDownHeight() const { return m_dropDownHeight; }

    void showPopup() override;

private:
    int m_dropDownHeight = 300;
};
