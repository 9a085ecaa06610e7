/*
 * Does the arithmetic of the segment calculator without touching any window. Box texts go in
 * through computeSegment, which turns them into clamped dates, counts the days by the chosen day
 * count and returns either a segment or a refusal. The segment carries its own box texts, so the
 * working, the next segment's boxes and the tally all follow from that one result. SegmentTally
 * sums the interest and hands it over for posting.
 */
#include "interest/segment_interest.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"

#include <QDateTime>
#include <algorithm>

namespace {

const QString kIndividual = QStringLiteral("个体");
const QString kCollective = QStringLiteral("集体");

// The fraction is cut off, not rounded, so "3.9" reads 3. Text that is no number reads 0, which
// the clamps in dateFromBoxes then raise to the lowest value allowed.
qint64 boxNumber(const QString& text)
{
    return truncateToInteger(textToNumber(text));
}

bool withinInclusive(double value, double low, double high)
{
    return !lessThan(value, low) && !greaterThan(value, high);
}

// A day box holding exactly "31" reads "30" under the 30-day count.
QString thirtyDayBox(const QString& day)
{
    return day == QStringLiteral("31") ? QStringLiteral("30") : day;
}

} // namespace

// Works on the store's current record, so the ledger must be standing on the loan. The rate is
// narrowed to float before it becomes text, the same width in which computeSegment holds it.
SegmentLoan segmentLoanOf(const RecordStore& store)
{
    using namespace ledger;
    return {store.text(名),
            store.text(性),
            numberText(store.number(金)),
            floatText(float(store.number(利率))),
            store.dateTime(止).date(),
            store.text(按揭) == QStringLiteral("是"),
            store.text(第几期),
            store.text(sjy)};
}

std::optional<DayCount> openingDayCount(const QString& customerNature)
{
    if (customerNature == kIndividual)
        return DayCount::Thirty360;
    if (customerNature == kCollective)
        return DayCount::Actual;
    return std::nullopt;
}

// An empty paid-to text on a mortgage loan falls through to the settled-to date, and an invalid
// settled-to date to the program's empty date.
QDate segmentBaseDate(const SegmentLoan& loan)
{
    if (loan.mortgage && !loan.paidTo.isEmpty())
        return textToDate(loan.paidTo).date();
    return loan.settledTo.isValid() ? loan.settledTo : emptyDate().date();
}

// Under the 30-day count a base of 2012-01-30 gives 2012-02-01, while the actual count gives
// 2012-01-31. A base of 2012-04-30 gives 2012-05-01 under both, as April has no 31st.
QDate defaultSegmentStart(DayCount count, const QDate& base)
{
    const bool thirtyOfLongMonth = base.day() == 30 && base.daysInMonth() == 31;
    return base.addDays(count == DayCount::Thirty360 && thirtyOfLongMonth ? 2 : 1);
}

// Year and month are settled first because the day's upper limit depends on them: "2013", "2",
// "31" gives 2013-02-28. The clamps mean that the result is a valid date whatever was typed.
QDate dateFromBoxes(const QString& year, const QString& month, const QString& day)
{
    const int y = int(std::clamp<qint64>(boxNumber(year), 100, 9999));
    const int m = int(std::clamp<qint64>(boxNumber(month), 1, 12));
    const int length = QDate(y, m, 1).daysInMonth();
    const int d = int(std::clamp<qint64>(boxNumber(day), 1, length));
    return QDate(y, m, d);
}

bool enterMovesOn(SegmentBox box, const QString& text)
{
    const double value = textToNumber(text);
    switch (box) {
    case SegmentBox::Principal:
    case SegmentBox::Rate:
        return !text.isEmpty();
    case SegmentBox::StartYear:
        return greaterThan(value, 1800);
    case SegmentBox::EndYear:
        return greaterThan(value, 1900);
    case SegmentBox::StartMonth:
    case SegmentBox::EndMonth:
        return withinInclusive(value, 1, 12);
    case SegmentBox::StartDay:
    case SegmentBox::EndDay:
        return withinInclusive(value, 1, 31);
    }
    return false;
}

bool segmentReady(const std::optional<DayCount>& count, const SegmentBoxes& boxes)
{
    return enterMovesOn(SegmentBox::EndDay, boxes.endDay) && count.has_value() &&
           !boxes.startYear.isEmpty() && !boxes.startMonth.isEmpty() && !boxes.startDay.isEmpty() &&
           !boxes.endYear.isEmpty() && !boxes.endMonth.isEmpty();
}

SegmentOutcome computeSegment(const std::optional<DayCount>& count, const SegmentBoxes& boxes)
{
    if (!count)
        return {std::nullopt, SegmentRefusal::NoDayCount};
    const QDate start = dateFromBoxes(boxes.startYear, boxes.startMonth, boxes.startDay);
    const QDate end = dateFromBoxes(boxes.endYear, boxes.endMonth, boxes.endDay);
    // Equal dates pass and give a segment of 0 days with no interest.
    if (end < start)
        return {std::nullopt, SegmentRefusal::EndBeforeStart};

    Segment segment;
    segment.boxes = boxes;
    segment.principal = textToNumber(boxes.principal);
    segment.rate = float(textToNumber(boxes.rate));
    if (*count == DayCount::Actual) {
        segment.days = actualDays(start, end);
        segment.settledTo = end.addDays(-1);
    } else {
        // The new texts go into the segment's copy; the caller's boxes stay as typed. In February
        // "31" becomes "30" here, and the date is then clamped to the 28th or 29th, so the days
        // are counted from that date while the box reads 30.
        segment.boxes.startDay = thirtyDayBox(boxes.startDay);
        segment.boxes.endDay = thirtyDayBox(boxes.endDay);
        // The same numbers as the boxes now read, clamped as every date from the boxes is.
        const QDate from = dateFromBoxes(boxes.startYear, boxes.startMonth, segment.boxes.startDay);
        const QDate to = dateFromBoxes(boxes.endYear, boxes.endMonth, segment.boxes.endDay);
        segment.days = days360(from, to);
        segment.settledTo = to.addDays(-1);
    }
    // Principal 5000 at rate 5.6 for 40 days: 5000 × 5.6 × 40 ÷ 30000 = 37.333…, which
    // segmentAmountText shows as 37.33元. The unrounded value is what the tally adds up.
    segment.interest = segment.principal * double(segment.rate) * double(segment.days) / 30000.0;
    return {segment, std::nullopt};
}

QString segmentWorking(const Segment& segment)
{
    return QStringLiteral("        本段利息计算算式\r\n") + segment.boxes.principal +
           QStringLiteral("(元) X ") + segment.boxes.rate + QStringLiteral("(月息) X ") +
           intText(segment.days) + QStringLiteral("(天) ÷ 30 ÷ 1000");
}

QString segmentAmountText(double amount)
{
    return numberText(roundTo(amount, 2)) + QStringLiteral("元");
}

SegmentBoxes nextSegmentBoxes(const SegmentBoxes& computed)
{
    SegmentBoxes next;
    next.principal = computed.principal;
    next.startYear = computed.endYear;
    next.startMonth = computed.endMonth;
    next.startDay = computed.endDay;
    return next;
}

// Interest accumulates, but principal and settled-to date are overwritten, so segments must be
// added in date order for the hand-over to carry the latest date.
void SegmentTally::add(const Segment& segment)
{
    m_total += segment.interest;
    m_principal = segment.principal;
    m_settledTo = segment.settledTo;
}

bool SegmentTally::hasInterest() const
{
    return !nearlyZero(m_total);
}

// The date goes over as midnight UTC, so no local clock change can shift it.
void SegmentTally::handOverTo(HandOver& handOver) const
{
    handOver.segmentPrincipal = m_principal;
    handOver.segmentInterest = m_total;
    handOver.segmentSettledTo = QDateTime(m_settledTo, QTime(0, 0), Qt::UTC);
}
