#pragma once

#include "interest/rate_table.h"

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <vector>

class ColumnRow;
class Session;

// The interest a loan has accrued since its interest-settled-to date, up to today, against the
// rate table it is bound to.
//
// Units and signs
//   balance   yuan, a double (the ledger's 金)
//   rate      monthly rate in per mille (‰), a 32-bit real (利率 and the table's rates)
//   days      whole days; dates are compared and counted as dates, a time of day plays no part
//   result    yuan, a 32-bit real rounded to 2 decimals (halves away from zero)
//   Nothing is clamped: a settled-to date or a table date later than today gives negative day
//   counts, and so a negative or reduced figure.
//
// Day counts, from a start date p to an end date q; the first day counts, the last does not:
//   30-day  D360(p, q) = (year(q) − year(p)) × 360 + (month(q) − month(p)) × 30
//                        + (day(q) − day(p))          (the 31st counts as 31; no February rule)
//   actual  Dact(p, q) = calendar days from p to q
//   A borrower whose customer nature (性) is exactly "集体" (a collective) is counted in actual
//   days; everyone else ("个体", any other text, empty) in 30-day months.
//
// Amount of a span: days × balance × rate ÷ 30000 (÷ 1000 for per mille, ÷ 30 for a day's share
// of a month), computed in double and kept as a 32-bit real.
//
// The settled-to date (止) is already paid for, so the partial span from it to an end date e
// starts the next day:
//   actual  Dact(止, e) − 1
//   30-day  D360(止, e) − 1, but D360(止, e) when 止 is the 31st (the 31st behaves like the 30th,
//           whose next day in a 30-day month is the 1st)
//
// With the table's rows date(1)…date(n) at rate(1)…rate(n) (file order, no sorting):
//   S(i) = amount of D(date(i), date(i+1)) days at rate(i), with today for date(n+1)
//   止 before date(1):        P = partial span to date(1) at the loan's own rate; add S(1)…S(n)
//   止 on or after date(n):   P = partial span to today at rate(n); add no segment
//   otherwise:                k = the last row (searched from n down) dated on or before 止;
//                             P = partial span to date(k+1) at rate(k); add S(k+1)…S(n)
//   Total = the added S(i) summed in ascending order into a 32-bit real from 0, then + P.
//   An empty table (n = 0) gives 0.
//
// Worked case: balance 10000, own rate 6, 止 2011-12-20, rows 2012-01-01 at 7 and 2012-03-01
// at 8, today 2012-03-15. 30-day: S(1) = 60 days = 140.00, S(2) = 14 days = 37.33…,
// P = 10 days at 6 = 20.00, total 197.33. Actual days: P = 11 days = 22.00, total 199.33.

enum class DayCount
{
    Thirty360,
    Actual
};

// Actual for exactly "集体", else Thirty360.
DayCount dayCountFor(const QString& customerNature);

// D360(p, q) and Dact(p, q) above. An invalid date counts as the empty date, 1 January of 100.
qint64 days360(const QDate& p, const QDate& q);
qint64 actualDays(const QDate& p, const QDate& q);
qint64 spanDays(DayCount count, const QDate& p, const QDate& q);

// Days from the day after settledTo up to end, not counting end (the partial span above).
qint64 partialDays(DayCount count, const QDate& settledTo, const QDate& end);

// days × balance × rate ÷ 30000 in double, kept as a 32-bit real; not rounded.
float spanAmount(qint64 days, double balance, float rate);

// The accrued interest of a loan as described above, rounded to 2 decimals.
float accruedInterest(const QString& customerNature, double balance, const QDate& settledTo,
                      float ownRate, const RateTable& table, const QDate& today);

// For the current record of the ledger (the ledger is the current table, positioned on the
// loan): reads 性, 金, 止, 利率 and the table named by sjy from the data directory, takes today
// from the session's clock and leaves the figure in session.AccruedInterest (0 when the loan has
// no table). Changes no record and shows nothing. This form reads the table file on every call.
void ComputeAccruedInterest(Session& session);
// The same for a pass over many loans: the tables come from one cache (in a pass of its own,
// RateTableCache::beginPass, so that each table file is looked at once) and today is taken once
// by the caller, so that every loan is reckoned to the same day even across midnight. Returns
// the table the loan was reckoned by (valid until the cache's next lookup): without rows for a
// loan without a table, marked damaged when its file could not be read.
const RateTable& ComputeAccruedInterest(Session& session, RateTableCache& cache,
                                        const QDate& today);

// The same reckoning for a pass over the columns of many loans (RecordStore::readRows), which
// reads far less of each record than going to it: loanTermFields() are the ledger fields the
// engine reads, first in the pass's fields in this order. Returns the table the loan was reckoned
// by, as above, and leaves the figure in interest.
const std::vector<int>& loanTermFields();
const RateTable& accruedInterestOfRow(const ColumnRow& row, const QString& dataDir,
                                      RateTableCache& cache, const QDate& today, float* interest);
