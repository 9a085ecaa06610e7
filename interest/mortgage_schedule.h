#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

class RecordStore;

// The repayment schedule of a mortgage loan: monthly instalments by equal instalments of
// principal and interest (等额本息) or by equal principal with decreasing interest (等额本金).
//
// Units and signs
//   P        principal, yuan, a double (the amount typed, or the loan's 原金)
//   rate     monthly rate in per mille (‰) as typed; r = rate ÷ 1000 per month
//   n        number of monthly instalments, 1 … 360 in the calculator (any n ≥ 1 here)
//   amounts  yuan, doubles; nothing is clamped, so a negative P gives negative amounts
//   round(x) roundTo(x, 2) of data/values.h: 2 decimals, halves away from zero
//
// Equal instalments, r > 0:
//   M    = round(r × P × (1 + r)^n ÷ ((1 + r)^n − 1))
//   S    = 0 (principal repaid so far, not rounded)
//   for i = 1 … n:
//     B(i) = round(P − S)            balance before the instalment
//     I(i) = round(B(i) × r)         interest
//     i < n: payment M, principal part M − I(i)
//     i = n: principal part B(n), payment B(n) + I(n) (the last instalment absorbs the rounding)
//     S    = S + (M − I(i))
// Equal instalments at r = 0 (the formula above would divide by zero): the schedule of equal
//   principal at a zero rate, that is M = round(P ÷ n), no interest, the last month taking the
//   remainder B(n).
//
// Equal principal:
//   Q    = round(P ÷ n), S = 0
//   for i = 1 … n:
//     B(i) = round(P − S), I(i) = round(B(i) × r)
//     i < n: principal part Q,    payment round(Q + I(i))
//     i = n: principal part B(n), payment round(B(n) + I(n))
//     S    = S + Q
//
// Row i falls due on start + i months (addMonths of data/values.h: the day of the start date,
// or the last day of a shorter month) and is labelled "第" + (i + k) + "期", k being the
// numbering offset of a schedule that restarts after an early repayment. The four column sums
// are the plain double sums of the rows' amounts.

enum class RepaymentMethod
{
    None, // neither method chosen: no rows
    EqualInstalments,
    EqualPrincipal,
};

// "等额本息" and "等额本金"; any other text gives None.
RepaymentMethod repaymentMethodFromText(const QString& text);

struct ScheduleRow
{
    QDateTime date;
    int number = 0; // i + k
    double balance = 0.0;
    double payment = 0.0;
    double principal = 0.0;
    double interest = 0.0;
};

struct Schedule
{
    std::vector<ScheduleRow> rows;
    double balanceSum = 0.0;
    double paymentSum = 0.0;
    double principalSum = 0.0;
    double interestSum = 0.0;
};

// The schedule above; no rows for RepaymentMethod::None or n < 1.
Schedule computeSchedule(double principal, double ratePerMille, int months, const QDateTime& start,
                         RepaymentMethod method, int offset = 0);

// "第" + number + "期".
QString instalmentLabel(int number);

// Whole months from one date to another: (year difference) × 12 + (month difference); the days
// play no part. Negative when to lies in an earlier month.
int wholeMonths(const QDate& from, const QDate& to);

// Where the loan's schedule starts and how long it runs. A schedule restarts at the date in
// 提前还日 (the instalment paid before an early repayment) when that date lies in a month after
// the loan date's; otherwise it runs from the loan date.
struct LoanTerm
{
    QDateTime start;
    int months = 0; // whole months from start to the due date
    int offset = 0; // k: whole months from the loan date to start
};

LoanTerm loanTerm(const QDateTime& loanDate, const QDateTime& dueDate,
                  const QString& earlyRepaymentText);

// Index in the term list ("1个月" … "360个月", item value = the month count) of a month count;
// 0, the first item, for a count outside the list.
constexpr int kTermItems = 360;
int termListIndex(int months);

// The instalments already paid up to the date text in 第几期: the rows before the first one
// that falls due more than 1e-7 days after that date. Returns that row's number counted from 1
// (the next instalment), rows.size() + 1 when every row is paid, and 0 when the text is empty
// (no instalment recorded). An unreadable text counts as the empty date, so nothing is paid.
int nextInstalmentRow(const Schedule& schedule, const QString& paidToText);

// What the calculator takes from a loan of the ledger.
struct MortgageLoan
{
    QString name;           // 名
    bool mortgage = false;  // 按揭 is "是"
    double principal = 0.0; // 原金: after postings, the balance the schedule restarts from
    float rate = 0.0f;      // 利率, monthly ‰
    QDateTime loanDate;     // 借
    QDateTime dueDate;      // 到
    QString method;         // 还款方式
    QString paidTo;         // 第几期: date text of the last instalment paid
    QString earlyRepayment; // 提前还日: 第几期 as it was at the last other posting
};

// The ledger's current record (the ledger is the current table, positioned on the loan).
MortgageLoan readMortgageLoan(const RecordStore& store);
