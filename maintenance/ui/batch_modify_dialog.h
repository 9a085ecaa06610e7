#pragma once

#include "maintenance/batch_modification.h"

#include <QDialog>

class ProportionalLayout;
class QComboBox;
class QLineEdit;
class QPushButton;
class Session;

// The batch modification dialog (380 × 250, its controls scaled with it): the manager change
// ("管户员" → "修改为") above, the class changes below ("四级形态" selects the loans,
// "修改为四级形态" or "修改为五级形态" is set), each with its own "确定". The lists start with
// nothing selected, which stands for the empty text. A "确定" that succeeds closes the dialog
// (accepted); after a failure it stays open with the boxes as they were.
class BatchModifyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BatchModifyDialog(Session& session, QWidget* parent = nullptr);

    QLineEdit* oldManagerBox() const { return m_oldManager; }
    QLineEdit* newManagerBox() const { return m_newManager; }
    QComboBox* fourLevelList() const { return m_fourLevel; }
    QComboBox* newFourLevelList() const { return m_newFourLevel; }
    QComboBox* newFiveLevelList() const { return m_newFiveLevel; }
    QPushButton* managerButton() const { return m_managerButton; }
    QPushButton* fourLevelButton() const { return m_fourLevelButton; }
    QPushButton* fiveLevelButton() const { return m_fiveLevelButton; }

private:
    void apply(const batch::Change& change);

    Session& m_session;
    QLineEdit* m_oldManager;
    QLineEdit* m_newManager;
    QComboBox* m_fourLevel;
    QComboBox* m_newFourLevel;
    QComboBox* m_newFiveLevel;
    QPushButton* m_managerButton;
    QPushButton* m_fourLevelButton;
    QPushButton* m_fiveLevelButton;
    ProportionalLayout* m_layout;
};
