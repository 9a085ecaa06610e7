/*
 * Gathers one ledger record into display-ready texts and two images. currentLoanDisplay moves the
 * store to the session's current record, lets the interest engine run unless the loan is a
 * mortgage, and then reads the fields from the record the store stands on. The overdue calculation
 * works on the dates it is given and touches neither store nor session.
 */
#include "app/current_loan.h"

#include "data/ledger.h"
#include "data/ledger_display.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "interest/interest_engine.h"
#include "platform/clock.h"

namespace {

// Only the exact text "是" counts; an empty or different value sends the loan down the
// accrued-interest path.
bool isMortgage(const RecordStore& store)
{
    return store.text(ledger::按揭) == QStringLiteral("是");
}

void fillInterestAndRateLines(const RecordStore& store, float accruedInterest, LoanDisplay& display)
{
    const QString rate = QStringLiteral("利率") + floatText(float(store.number(ledger::利率)));
    // A mortgage must not use accruedInterest: currentLoanDisplay skips the engine for it, so the
    // figure passed in was not computed for this loan. It shows the repayment method and the
    // instalment reached instead.
    if (isMortgage(store)) {
        display.interestLine = QStringLiteral("按揭还款方式 ") + store.text(ledger::还款方式) +
                               QStringLiteral(" 已还款至") + store.text(ledger::第几期);
        display.rateLine = rate + QStringLiteral("‰");
        return;
    }
    const QString settledTo = shownDateText(store.dateTime(ledger::止));
    const QString table = store.text(ledger::sjy);
    // Without a rate table the line says so in place of an interest figure, although the engine
    // has run for this loan too.
    if (table.isEmpty()) {
        display.interestLine = settledTo + QStringLiteral("    未设定执行利率表");
        display.rateLine = rate + QStringLiteral("‰");
    } else {
        display.interestLine =
            settledTo + QStringLiteral("    表外应收利息") + floatText(accruedInterest);
        display.rateLine = rate + QStringLiteral("‰执行") + table;
    }
}

} // namespace

QDateTime effectiveDueDate(const QDateTime& due, const QDateTime& extension)
{
    // An extension may only push the date back. With a due date of 1 March, an extension to 1 June
    // gives 1 June, while one to 1 February is ignored and 1 March stays.
    const bool extended = !isNoDate(extension) && !lessThan(daysBetween(extension, due), 0.0);
    return extended ? extension : due;
}

QString overdueDaysText(const QDateTime& due, const QDateTime& extension, const QDateTime& now)
{
    const double days = daysBetween(now, effectiveDueDate(due, extension));
    if (lessThan(days, 0.0))
        return {};
    // For a due date at midnight on 1 March and now at 18:00 on 3 March, 2.75 days become 2.
    // During the due day itself the result is 0 days, not an empty text.
    return intText(truncateToInteger(days)) + QStringLiteral("天");
}

LoanDisplay currentLoanDisplay(Session& session)
{
    LoanDisplay display;
    RecordStore& store = session.store();
    if (!store.goTo(session.currentRecord))
        return display;

    // The engine reads the current record and leaves its figure in the session.
    if (!isMortgage(store))
        ComputeAccruedInterest(session);

    // This and the reads below need the store still on the record chosen above, so nothing in
    // between may move it. The engine has already run by now, even for a record without a name.
    display.name = store.text(ledger::名);
    if (display.name.isEmpty())
        return display;
    display.hasName = true;

    display.address = store.text(ledger::址);
    display.account = intText(store.integer(ledger::科));
    display.balance = ledgerdisplay::valueText(ledger::金, store.read(ledger::金)) +
                      QStringLiteral(" 元 原贷金额 ") + numberText(store.number(ledger::原金)) +
                      QStringLiteral(" 元");
    display.loanDate = shownDateText(store.dateTime(ledger::借));
    display.dueDate = shownDateText(store.dateTime(ledger::到));
    display.limitation = ledgerdisplay::valueText(ledger::时, store.read(ledger::时));
    display.interestPaid =
        ledgerdisplay::valueText(ledger::息, store.read(ledger::息)) + QStringLiteral("元");
    display.loanClass = store.text(ledger::类) + QStringLiteral("  (原四级: ") +
                        store.text(ledger::旧类) + QStringLiteral(")");
    display.method = store.text(ledger::式);
    display.guaranteeLimit = shownDateText(store.dateTime(ledger::保));
    display.manager = store.text(ledger::管);
    display.remarks = store.text(ledger::备2);
    display.purpose = store.text(ledger::用途);
    const QDateTime extension = store.dateTime(ledger::展期);
    display.extension = shownDateText(extension);
    display.industry = store.text(ledger::行);
    display.kind = store.text(ledger::种);
    display.nature = store.text(ledger::性);
    display.foreclosedAssets = store.text(ledger::产);
    // Takes the stored dates rather than the shown texts, which are empty for an unset date.
    display.overdueDays =
        overdueDaysText(store.dateTime(ledger::到), extension, session.clock().now());
    // Must come after the engine call, which is what puts this loan's figure into
    // session.AccruedInterest.
    fillInterestAndRateLines(store, session.AccruedInterest, display);
    // The photographs come last, so a missing record or an empty slot returns without loading
    // them.
    display.borrowerPhoto = store.bytes(ledger::相片1);
    display.guarantorPhoto = store.bytes(ledger::相片2);
    return display;
}
