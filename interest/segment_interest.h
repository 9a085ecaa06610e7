#pragma once

#include "interest/interest_engine.h"

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <optional>

class RecordStore;
struct HandOver;

// The segment interest calculator's arithmetic: the officer works out a loan's interest by hand,
// one segment (principal, monthly rate, start and end date) after another, and the segments'
// interest adds up to a running total that goes on into a posting or a collection notice.
//
// Units and rounding
//   principal  yuan, a double read from the principal box (textToNumber: non-numbers read 0)
//   rate       monthly rate in per mille (‰), read from the rate box and held as a 32-bit real
//   days       whole days; the start day counts, the end day does not
//   interest   P × r × n ÷ 30000 in double (÷ 1000 for per mille, ÷ 30 for a day's share of a
//              month), kept unrounded; it is shown rounded to 2 decimals (roundTo) + "元"
//
// Day counts, by the borrower's kind chosen in the calculator:
//   "集体" (DayCount::Actual)    n = calendar days from start to end; the interest is then
//                                settled up to end − 1 day
//   "个体" (DayCount::Thirty360) a day box holding exactly "31" first becomes "30" (start and
//                                end alike: a 30-day month has no 31st); then
//                                n = (Ye − Ys) × 360 + (Me − Ms) × 30 + (De − Ds) from the boxes
//                                as they now read, settled up to (the end boxes' date) − 1 day
//
// The next segment starts on this one's end day (its end boxes as they now read), which this
// segment did not count, so chained segments cover a period without gap or overlap.
//
// Worked segment: principal 10000, rate 6, 2012-01-31 to 2012-03-31.
//   个体: both days become 30, n = 2 × 30 = 60, 120.00 yuan, settled to 2012-03-29, next
//         segment from 2012-03-30.
//   集体: n = 60 actual days (2012 is a leap year), 120.00 yuan, settled to 2012-03-30, next
//         segment from 2012-03-31.

// What the calculator knows of the current loan when it opens.
struct SegmentLoan
{
    QString name;           // 名
    QString customerNature; // 性: "个体", "集体" or anything else
    QString principalText;  // 金 as text
    QString rateText;       // 利率 as text
    QDate settledTo;        // 止
    bool mortgage = false;  // 按揭 = "是"
    QString paidTo;         // 第几期: the date text of the last instalment paid, or empty
    QString rateTableName;  // sjy
};

// Reads the loan at the record store's current record (the ledger).
SegmentLoan segmentLoanOf(const RecordStore& store);

// The day count the loan's customer nature chooses when the calculator opens: exactly "个体"
// or "集体"; any other text chooses neither.
std::optional<DayCount> openingDayCount(const QString& customerNature);

// The day from which the first segment starts: the day after the base (止, or for a mortgage
// loan with a paid instalment the date in 第几期), but for "个体" the base + 2 days when the base
// is the 30th of a 31-day month, so that the 31st is skipped.
QDate segmentBaseDate(const SegmentLoan& loan);
QDate defaultSegmentStart(DayCount count, const QDate& base);

// A date typed as three boxes: each read as a number and truncated; the year is clamped to
// 100…9999, the month to 1…12 and the day to 1…the month's length.
QDate dateFromBoxes(const QString& year, const QString& month, const QString& day);

// The texts of the calculator's boxes.
struct SegmentBoxes
{
    QString principal;
    QString rate;
    QString startYear;
    QString startMonth;
    QString startDay;
    QString endYear;
    QString endMonth;
    QString endDay;
};

// The boxes of the "一路回车" chain, in order.
enum class SegmentBox
{
    Principal,
    Rate,
    StartYear,
    StartMonth,
    StartDay,
    EndYear,
    EndMonth,
    EndDay,
};

// Whether Enter in the box may move on, judged on the box's own text: principal and rate when
// not empty; start year above 1800, end year above 1900; months 1…12, days 1…31 (compared with
// the 1e-7 tolerance). Enter in the end day needs more (a day count, the other date boxes not
// empty): see segmentReady.
bool enterMovesOn(SegmentBox box, const QString& text);
// Enter in the end-day box makes the segment ready to compute.
bool segmentReady(const std::optional<DayCount>& count, const SegmentBoxes& boxes);

struct Segment
{
    qint64 days = 0;
    double principal = 0.0;
    float rate = 0.0f;
    double interest = 0.0;
    QDate settledTo;    // the day up to which interest is settled by this segment
    SegmentBoxes boxes; // the boxes as they read after the computation (31 → 30 for 个体)
};

enum class SegmentRefusal
{
    NoDayCount,     // neither "个体" nor "集体" chosen: no formula applies
    EndBeforeStart, // the end date lies before the start date
};

struct SegmentOutcome
{
    std::optional<Segment> segment;
    std::optional<SegmentRefusal> refusal;
};

// One segment from the boxes, as described above. A refusal changes no box.
SegmentOutcome computeSegment(const std::optional<DayCount>& count, const SegmentBoxes& boxes);

// "        本段利息计算算式\r\n" + principal text + "(元) X " + rate text + "(月息) X " + n +
// "(天) ÷ 30 ÷ 1000": the working shown under the segment.
QString segmentWorking(const Segment& segment);

// An amount as the calculator's result label shows it: rounded to 2 decimals, then "元"
// ("120元", "37.33元").
QString segmentAmountText(double amount);

// The boxes for the next segment: the start boxes take the end texts; rate and end boxes are
// emptied; the principal stays.
SegmentBoxes nextSegmentBoxes(const SegmentBoxes& computed);

// The running total of the segments and what goes on into the repayment dialog.
class SegmentTally
{
public:
    // The principal box changed: the segments so far no longer count.
    void reset() { m_total = 0.0; }
    void add(const Segment& segment);

    double total() const { return m_total; }
    bool hasInterest() const; // the total differs from 0 by more than the tolerance

    // principal and settled-to date of the last segment, the running total as the interest.
    void handOverTo(HandOver& handOver) const;

private:
    double m_total = 0.0;
    double m_principal = 0.0;
    QDate m_settledTo;
};

namespace segmenttexts {
inline const QString EndBeforeStart = QStringLiteral("结止日期填写可能有误,比起始日期还小!");
inline const QString ChooseDayCount =
    QStringLiteral("请先选择个体还是集体:个体贷款按每月30天计算,集体贷款按实际天数计算");
inline const QString NoInterestYet = QStringLiteral("利息还没算好");
} // namespace segmenttexts
