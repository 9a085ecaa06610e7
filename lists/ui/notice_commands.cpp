#include "lists/ui/notice_commands.h"

#include "data/current_loan_position.h"
#include "data/record_store.h"
#include "data/session.h"
#include "lists/notice_sheets.h"
#include "lists/notices.h"
#include "lists/ui/list_commands.h"
#include "lists/ui/list_host.h"
#include "platform/prompts.h"
#include "platform/ui/print_result.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The segment calculator's request names the interest of the one notice it asked for; a later
// notice, for this loan or another, asks for no interest.
void endCalculatorRequest(Session& session)
{
    if (session.FormMode == notices::kCalculatorFormMode)
        session.FormMode = 0;
}

} // namespace

void writeRepaymentCertificate(Session& session, ListHost& host)
{
    refreshWhenDisplaced(session, host);
    showTextBoxInPlaceOfDisplay(host);
    host.nextPageButton->hide();
    // The certificate is the current loan's, and the current loan stays: a posting after it acts
    // on the loan the officer last saw.
    if (standsOnCurrentLoan(session))
        host.textBox->setPlainText(notices::certificateText(notices::noticeValues(session)));
    else
        host.textBox->clear();
    endCalculatorRequest(session);
}

void writeNoticeForOneLoan(Session& session, ListHost& host)
{
    refreshWhenDisplaced(session, host);
    showTextBoxInPlaceOfDisplay(host);
    // A run of notices ends when another text takes its place.
    host.nextPageButton->hide();
    if (standsOnCurrentLoan(session))
        host.textBox->setPlainText(QStringLiteral(" ") +
                                   notices::noticeCopies(notices::noticeValues(session)));
    else
        host.textBox->clear();
    endCalculatorRequest(session);
}

void writeNoticesForManyLoans(Session& session, ListHost& host, notices::NoticePager& pager)
{
    refreshWhenDisplaced(session, host);
    showTextBoxInPlaceOfDisplay(host);
    RecordStore& store = session.store();
    const QString page =
        pager.firstPage(store, session.currentRecord, notices::noticeValues(session));
    store.goTo(session.currentRecord);
    host.textBox->setPlainText(page);
    host.nextPageButton->show();
    endCalculatorRequest(session);
}

void writeNextNoticePage(Session& session, ListHost& host, notices::NoticePager& pager)
{
    // Another table is current, so the run cannot go on through the ledger: the refresh brings
    // the ledger back and hides the button.
    if (session.ListMode == 2) {
        host.refreshDisplay();
        return;
    }
    RecordStore& store = session.store();
    host.textBox->clear();
    const QString page = pager.nextPage(store, notices::noticeValues(session));
    store.goTo(session.currentRecord);
    host.textBox->setPlainText(page);
    if (!pager.hasMore())
        host.nextPageButton->hide();
}

void printLargeText(Session& session, ListHost& host, const TextPrintSteps& steps)
{
    reportPrintResult(session.prompts(),
                      printText(notices::printSheets(host.textBox->toPlainText()),
                                session.dataDir().root(), host.owner, steps),
                      QStringLiteral("文本"));
}

void runMortgageList(Session& session, ListHost& host, MortgageList list)
{
    refreshWhenDisplaced(session, host);
    host.clearDisplay();
    host.setLargeTextVisible(false);
    QString error;
    const bool filled = mortgagelists::fillMortgageList(session, list, &error);
    showList(session, host, filled, error);
    session.ListMode = 2;
    session.InResultsSearch = false;
}
