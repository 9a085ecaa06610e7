#pragma once

#include "maintenance/loan_notes.h"
#include "maintenance/ui/maintenance_window_commands.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Session;

// The loan-notes window over the ledger's current record, modal. It shows the loan's notes; in
// write mode it also takes a new entry and a follow-up date, which "写好了" stores (the window
// stays open with its boxes as they are when the date cannot be read or the store fails). In
// read mode "不看了" only closes it. Escape and the close box store nothing; with a new entry
// typed they first ask whether to store it: Yes stores as "写好了" does, No closes, Cancel keeps
// the window. Its place and size are remembered under "窗口7" in "peizi.ini"; its controls
// scale with it.
class LoanNotesWindow : public QDialog
{
    Q_OBJECT

public:
    LoanNotesWindow(Session& session, NotesMode mode, QWidget* parent = nullptr);

    // True after "写好了" stored an entry or a follow-up date.
    bool wrote() const { return m_wrote; }

    QPlainTextEdit* earlierNotesBox() const { return m_earlier; }
    QPlainTextEdit* entryBox() const { return m_entry; }
    QLabel* remindLabel() const { return m_remindLabel; }
    QCheckBox* remindBox() const { return m_remind; }
    QLineEdit* followUpBox() const { return m_followUp; }
    QPushButton* doneButton() const { return m_done; }
    QLabel* earlierNotesLabel() const { return m_earlierLabel; }
    QLabel* entryLabel() const { return m_entryLabel; }

    // Escape and the close box.
    void reject() override;

private:
    void remindClicked();
    void donePressed();

    Session& m_session;
    NotesMode m_mode;
    loannotes::ReminderClicks m_clicks;
    bool m_wrote = false;

    QPlainTextEdit* m_earlier = nullptr;
    QPlainTextEdit* m_entry = nullptr;
    QLabel* m_earlierLabel = nullptr;
    QLabel* m_entryLabel = nullptr;
    QLabel* m_remindLabel = nullptr;
    QCheckBox* m_remind = nullptr;
    QLineEdit* m_followUp = nullptr;
    QPushButton* m_done = nullptr;
};
