#include "lists/ui/report_commands.h"

#include "data/long_work.h"
#include "data/record_store.h"
#include "data/session.h"
#include "lists/interest_forecast.h"
#include "lists/list_table.h"
#include "lists/ui/list_commands.h"
#include "lists/ui/list_host.h"
#include "platform/prompts.h"

#include <QPlainTextEdit>
#include <optional>

namespace {

// The large text box in place of the current loan's display. The text is set in one call, so
// that even a journal of megabytes is laid out once rather than line by line.
void showText(ListHost& host, const QString& text)
{
    showTextBoxInPlaceOfDisplay(host);
    host.textBox->setPlainText(text);
}

} // namespace

void showLoanHistory(Session& session, ListHost& host)
{
    refreshWhenDisplaced(session, host);
    RecordStore& store = session.store();
    store.goTo(session.currentRecord);
    showText(host, repaymentrecords::historyText(store));
}

void showRepaymentList(Session& session, ListHost& host, repaymentrecords::Period period)
{
    refreshWhenDisplaced(session, host);
    QString error;
    const bool filled = repaymentrecords::fillList(session, period, &error);
    showList(session, host, filled, error);
}

void showRepaymentJournal(Session& session, ListHost& host)
{
    refreshWhenDisplaced(session, host);
    const repaymentrecords::JournalView journal = repaymentrecords::journalView(session);
    if (journal.tooLarge)
        session.prompts().message(QString(), repaymentrecords::kLargeJournalMessage,
                                  PromptIcon::None);
    showText(host, journal.text);
}

void showSettlementStatus(Session& session, ListHost& host, SettlementStatus status)
{
    showText(host, settlementstatus::statusText(session, status));
}

void runInterestForecast(Session& session, ListHost& host)
{
    refreshWhenDisplaced(session, host);
    QString error;
    interestforecast::Unreckoned unreckoned;
    LongWork work(session, interestforecast::kCaption, interestforecast::kSteps);
    // The forecast and the list's copy both go through every page of the ledger: kept, each is
    // deciphered once.
    std::optional<WholeTableHold> hold;
    if (listtable::makeLedgerCurrent(session))
        hold.emplace(session.store());
    if (!interestforecast::writeForecast(session, &error, &unreckoned)) {
        if (work.cancelled())
            return work.tellCancelled();
        work.end();
        session.prompts().message(titles::Error,
                                  QStringLiteral("应收利息预测失败，台帐没有改动：") + error,
                                  PromptIcon::Error);
        return;
    }
    // Said before the list, whose figures for these loans are 0.
    const QString damaged = interestforecast::unreckonedText(unreckoned);
    if (!damaged.isEmpty()) {
        work.end();
        session.prompts().message(titles::Warning, damaged, PromptIcon::Warning);
    }
    const bool filled = interestforecast::fillList(session, &error);
    hold.reset();
    showList(session, host, filled, error, &work);
}
