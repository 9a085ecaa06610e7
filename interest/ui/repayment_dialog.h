#pragma once

#include "interest/posting.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class ReceiptPrinter;
class Session;

// The repayment dialog, modal over the main window, on the ledger's current loan. How it opens
// depends on session.FormMode: 99 (principal), 88 (interest: focus in the interest box), 77
// (collection: focus in the collection box), 9991 and 9291 (pre-filled from the segment and the
// mortgage calculator's hand-over values). Enter moves through principal → interest →
// collection → settled-to; Enter in the settled-to box posts, as "确定" does. The dialog closes
// after a posting (accepted) and stays open after a refusal or a failed write; the caller
// refreshes the main window afterwards.
//
// Whether payments may move the limitation date is decided once, when the dialog opens. Its
// place and size are remembered under "窗口1" in "peizi.ini"; its controls scale with it.
class RepaymentDialog : public QDialog
{
    Q_OBJECT

public:
    RepaymentDialog(Session& session, ReceiptPrinter* printer, QWidget* parent = nullptr);

    QLabel* heading() const { return m_heading; }
    QLineEdit* principalBox() const { return m_principal; }
    QLineEdit* interestBox() const { return m_interest; }
    QLineEdit* collectionBox() const { return m_collection; }
    QLineEdit* settledToBox() const { return m_settledTo; }
    QPushButton* confirmButton() const { return m_confirm; }

    // The outcome of the last posting in this opening; none before the first.
    std::optional<PostingOutcome> outcome() const { return m_outcome; }

    // Posts the four boxes (the "确定" button and the last Enter).
    void post();

private:
    void buildControls();
    void takeHandOver();

    Session& m_session;
    ReceiptPrinter* m_printer;
    bool m_limitationFlag = false;
    std::optional<PostingOutcome> m_outcome;

    QLabel* m_heading = nullptr;
    QLineEdit* m_principal = nullptr;
    QLineEdit* m_interest = nullptr;
    QLineEdit* m_collection = nullptr;
    QLineEdit* m_settledTo = nullptr;
    QPushButton* m_confirm = nullptr;
};
