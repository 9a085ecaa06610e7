/*
 * Reports, as one text, the loans whose days since interest was settled fall in a chosen window.
 * statusText makes the ledger current, walks its loans, lets isListed judge the days of each, and
 * appends statusLine's text for those accepted. Afterwards it puts the store back on the session's
 * current record.
 */
#include "lists/settlement_status.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "lists/list_table.h"
#include "platform/clock.h"

namespace settlementstatus {

bool isListed(SettlementStatus status, double days)
{
    // The windows are not exclusive: 100 days is in both UnsettledWithinQuarter and
    // SettledWithinYear.
    const auto within = [days](double low, double high) {
        return greaterThan(days, low) && lessThan(days, high);
    };
    switch (status) {
    case SettlementStatus::SettledWithinQuarter:
        // There is no lower bound, so a 止 later than now, which gives negative days, is listed
        // too.
        return lessThan(days, 92);
    case SettlementStatus::UnsettledWithinQuarter:
        return within(92, 183);
    case SettlementStatus::SettledWithinYear:
        return lessThan(days, 366);
    case SettlementStatus::UnsettledWithinYear:
        return within(366, 732);
    case SettlementStatus::UnsettledWithinThreeYears:
        return within(366, 1100);
    case SettlementStatus::UnsettledBeyondThreeYears:
        return greaterThan(days, 1080);
    }
    return false;
}

QString statusLine(const QString& name, const QDateTime& settledTo, qint64 account)
{
    return u' ' + name + QStringLiteral("  息止: ") + dateOnlyText(settledTo) +
           QStringLiteral("   科目帐号: ") + intText(account) + QStringLiteral("\r\n");
}

QString statusText(Session& session, SettlementStatus status)
{
    RecordStore& store = session.store();
    listtable::makeLedgerCurrent(session);
    // Read once, so that the whole report is measured from the same moment.
    const QDateTime now = session.clock().now();
    QString text;
    ledger::forEachLoan(store, [&] {
        const QDateTime settledTo = store.dateTime(ledger::止);
        if (isListed(status, daysBetween(now, settledTo)))
            text += statusLine(store.text(ledger::名), settledTo, store.integer(ledger::科));
        return true;
    });
    // The walk moves the store from record to record, so the position is restored from the
    // session.
    store.goTo(session.currentRecord);
    return text;
}

} // namespace settlementstatus
