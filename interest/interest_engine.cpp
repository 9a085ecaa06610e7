/*
 * Reckons the interest of a loan as one partial span from the settled-to date plus the whole rate
 * segments that follow it. The loan's terms come either from the store's current record or from a
 * column row, and both ways end in accruedInterest, so they give the same figure for the same
 * terms. The forms that take a Session set its figure to 0 before they read anything and then
 * overwrite it with the result.
 */
#include "interest/interest_engine.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "platform/clock.h"

namespace {

// The program's convention: a date that is not there counts as the empty date.
QDate orEmptyDate(const QDate& date)
{
    return date.isValid() ? date : emptyDate().date();
}

struct LoanTerms
{
    QString customerNature;
    double balance = 0.0;
    QDate settledTo;
    float ownRate = 0.0f;
    QString tableName;
};

LoanTerms currentLoanTerms(const RecordStore& store)
{
    // The values fill LoanTerms in the order of its fields, and the same order is used for the
    // column row below.
    return {store.text(ledger::性), store.number(ledger::金), store.dateTime(ledger::止).date(),
            float(store.number(ledger::利率)), store.text(ledger::sjy)};
}

float accruedInterestOf(const LoanTerms& loan, const RateTable& table, const QDate& today)
{
    return accruedInterest(loan.customerNature, loan.balance, loan.settledTo, loan.ownRate, table,
                           today);
}

} // namespace

DayCount dayCountFor(const QString& customerNature)
{
    return customerNature == QStringLiteral("集体") ? DayCount::Actual : DayCount::Thirty360;
}

qint64 days360(const QDate& p, const QDate& q)
{
    const QDate from = orEmptyDate(p);
    const QDate to = orEmptyDate(q);
    // From 31 January to 1 March this gives 2 × 30 + (1 − 31) = 30 days.
    return qint64(to.year() - from.year()) * 360 + qint64(to.month() - from.month()) * 30 +
           (to.day() - from.day());
}

qint64 actualDays(const QDate& p, const QDate& q)
{
    return orEmptyDate(p).daysTo(orEmptyDate(q));
}

qint64 spanDays(DayCount count, const QDate& p, const QDate& q)
{
    return count == DayCount::Actual ? actualDays(p, q) : days360(p, q);
}

qint64 partialDays(DayCount count, const QDate& settledTo, const QDate& end)
{
    const qint64 days = spanDays(count, settledTo, end);
    // From 31 December to 1 January the 30-day count is 360 − 330 − 30 = 0 already, so taking off
    // a day would give −1. From 30 December the count is 1, and the day taken off brings it to 0
    // as well.
    if (count == DayCount::Thirty360 && orEmptyDate(settledTo).day() == 31)
        return days;
    return days - 1;
}

float spanAmount(qint64 days, double balance, float rate)
{
    return float(double(days) * balance * double(rate) / 30000.0);
}

float accruedInterest(const QString& customerNature, double balance, const QDate& settledTo,
                      float ownRate, const RateTable& table, const QDate& today)
{
    const QVector<RateSegment>& rows = table.rows;
    const int n = int(rows.size());
    if (n == 0)
        return 0.0f;
    const DayCount count = dayCountFor(customerNature);
    const QDate settled = orEmptyDate(settledTo);

    // Rows are 0-based here: row i runs to row i+1, the last one to today.
    const auto segmentEnd = [&](int i) { return i + 1 < n ? rows[i + 1].date : today; };
    const auto segmentAmount = [&](int i) {
        // A whole segment loses no day, unlike the partial span: its end date is not counted, so
        // neighbouring segments share a boundary without counting it twice.
        return spanAmount(spanDays(count, rows[i].date, segmentEnd(i)), balance, rows[i].rate);
    };
    const auto partialAmount = [&](const QDate& end, float rate) {
        return spanAmount(partialDays(count, settled, end), balance, rate);
    };

    float partial = 0.0f;
    int firstWhole = n; // the first segment added in full; n adds none
    if (settled < orEmptyDate(rows[0].date)) {
        partial = partialAmount(rows[0].date, ownRate);
        firstWhole = 0;
    } else if (settled >= orEmptyDate(rows[n - 1].date)) {
        // This also takes a table with a single row whose date is not after the settled-to date,
        // so the search below has at least two rows.
        partial = partialAmount(today, rows[n - 1].rate);
    } else {
        // Row 0 is on or before 止 here, so the search always ends at a row.
        int k = n - 1;
        // With rows at 1 January, 1 March and 1 June and 止 at 10 April, k stops at 1: the partial
        // span runs to 1 June at row 1's rate, and row 2 is the first whole segment. Row k + 1
        // exists because the last row is later than 止 in this branch.
        while (k > 0 && orEmptyDate(rows[k].date) > settled)
            --k;
        partial = partialAmount(rows[k + 1].date, rows[k].rate);
        firstWhole = k + 1;
    }

    float total = 0.0f;
    for (int i = firstWhole; i < n; ++i)
        total += segmentAmount(i);
    // The partial amount goes in last because the sum is a 32-bit real, where another order can
    // change the final digits.
    total += partial;
    return float(roundTo(double(total), 2));
}

void ComputeAccruedInterest(Session& session)
{
    session.AccruedInterest = 0.0f;
    const LoanTerms loan = currentLoanTerms(session.store());
    const RateTable table = readRateTable(session.dataDir().root(), loan.tableName);
    session.AccruedInterest = accruedInterestOf(loan, table, session.clock().today());
}

const RateTable& ComputeAccruedInterest(Session& session, RateTableCache& cache, const QDate& today)
{
    session.AccruedInterest = 0.0f;
    const LoanTerms loan = currentLoanTerms(session.store());
    const RateTable& table = cache.table(session.dataDir().root(), loan.tableName);
    session.AccruedInterest = accruedInterestOf(loan, table, today);
    return table;
}

const std::vector<int>& loanTermFields()
{
    // accruedInterestOfRow reads these by position 0 to 4, so a change of order here must be made
    // there too.
    static const std::vector<int> fields = {ledger::性, ledger::金, ledger::止, ledger::利率,
                                            ledger::sjy};
    return fields;
}

const RateTable& accruedInterestOfRow(const ColumnRow& row, const QString& dataDir,
                                      RateTableCache& cache, const QDate& today, float* interest)
{
    const LoanTerms loan = {row.text(0), row.number(1), row.dateTime(2).date(),
                            float(row.number(3)), row.text(4)};
    const RateTable& table = cache.table(dataDir, loan.tableName);
    *interest = accruedInterestOf(loan, table, today);
    return table;
}
