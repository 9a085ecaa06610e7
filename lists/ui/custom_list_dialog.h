#pragma once

#include "lists/standard_lists.h"

#include <QDialog>
#include <QStringList>
#include <array>

class GeometryKeeper;
class ProportionalLayout;
class QCheckBox;
class QPushButton;
class Session;

// The custom-list dialog: 22 numbered check boxes, one per column the officer may list, and
// "确定". Boxes 1 to 3 (account, name, balance) are always listed, so they stay checked and
// disabled; the others start checked. "确定" emits confirmed(); the command that opened the
// dialog lists the chosen columns and then closes it, so the dialog stays behind the list while
// the list is shown. Geometry is remembered in "peizi.ini" under "窗口9".
class CustomListDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CustomListDialog(Session& session, QWidget* parent = nullptr);
    ~CustomListDialog() override;

    standardlists::CustomChoice choice() const;
    QStringList chosenFields() const { return standardlists::customFields(choice()); }

    QCheckBox* box(int number) const { return m_boxes[size_t(number - 1)]; }
    QPushButton* confirmButton() const { return m_confirm; }

signals:
    void confirmed();

private:
    std::array<QCheckBox*, standardlists::kCustomColumnCount> m_boxes{};
    QPushButton* m_confirm = nullptr;
    ProportionalLayout* m_layout = nullptr;
    GeometryKeeper* m_geometry = nullptr;
};
