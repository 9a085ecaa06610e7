#pragma once

#include <QDateTime>
#include <QString>

class Session;

// The items of "&J.结息情况" that list whose interest was, or was not, settled lately: one status
// line per loan, by the days d from its interest-settled-to date (止) to now, the time of day
// included.
enum class SettlementStatus
{
    SettledWithinQuarter,      // d < 92
    UnsettledWithinQuarter,    // 92 < d < 183
    SettledWithinYear,         // d < 366
    UnsettledWithinYear,       // 366 < d < 732
    UnsettledWithinThreeYears, // 366 < d < 1100
    UnsettledBeyondThreeYears, // d > 1080
};

namespace settlementstatus {

// Each bound is kept out with the tolerance of 1e-7 days: d on a bound is never listed. The
// three-year windows overlap, so 1080 < d < 1100 is listed by both. A 止 never set (30 December
// 1899) lies beyond every window but the last.
bool isListed(SettlementStatus status, double days);

// " " 名 "  息止: " 止 as a date text "   科目帐号: " 科 in decimal, and a line break (CR LF).
QString statusLine(const QString& name, const QDateTime& settledTo, qint64 account);

// The status lines of every ledger record from record 2 on, names or not, in record order. The
// walk is over the ledger whatever table another command left current: a displaced ledger is
// opened again first (without refreshing the display). The ledger is left current on the
// current record.
QString statusText(Session& session, SettlementStatus status);

} // namespace settlementstatus
