/*
 * Checks the segment interest calculator with figures that can be worked by hand. Typed boxes go
 * through computeSegment, and the resulting segment supplies the interest, the settled date and
 * the boxes from which the next segment starts. Smaller tests pin the date rules this chain rests
 * on: the default start, the base date and the clamping of typed dates. The longest test links
 * several segments through nextSegmentBoxes and compares their total with accruedInterest. The
 * last one follows a tally from adding segments through the hand-over to the reset.
 */
#include "data/session.h"
#include "data/values.h"
#include "interest/interest_engine.h"
#include "interest/segment_interest.h"

#include <QTest>

// Qt Test carries column values as QVariant, so a type used in addColumn and QFETCH has to be
// declared as a metatype.
Q_DECLARE_METATYPE(RateTable)
Q_DECLARE_METATYPE(DayCount)
Q_DECLARE_METATYPE(SegmentBoxes)

namespace {

// The initialiser is positional: principal, rate, then year, month and day of the start and of the
// end. Numbers are written without leading zeros, so 5 March gives "3" and "5".
SegmentBoxes boxesFor(const QString& principal, const QString& rate, const QDate& start,
                      const QDate& end)
{
    return {principal,
            rate,
            QString::number(start.year()),
            QString::number(start.month()),
            QString::number(start.day()),
            QString::number(end.year()),
            QString::number(end.month()),
            QString::number(end.day())};
}

QDate startOf(const SegmentBoxes& boxes)
{
    return dateFromBoxes(boxes.startYear, boxes.startMonth, boxes.startDay);
}

} // namespace

class TestSegmentInterest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data to get the rows for the slot of the same name without
    // the suffix, so the two names must stay in step.
    void oneSegment_data();
    void oneSegment();
    void refusals();
    void defaultStart_data();
    void defaultStart();
    void baseDate();
    void dateFromBoxesClamps_data();
    void dateFromBoxesClamps();
    void chainedSegmentsAgainstTheEngine_data();
    void chainedSegmentsAgainstTheEngine();
    void tallyAndHandOver();
};

void TestSegmentInterest::oneSegment_data()
{
    QTest::addColumn<DayCount>("count");
    QTest::addColumn<SegmentBoxes>("boxes");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QDate>("settledTo");
    QTest::addColumn<QDate>("nextStart");

    const SegmentBoxes worked =
        boxesFor(QStringLiteral("10000"), QStringLiteral("6"), {2012, 1, 31}, {2012, 3, 31});
    // 31 January and 31 March both count as the 30th, giving two 30-day months: 10000 × 6 × 60 ÷
    // 30 ÷ 1000 = 120. The end day itself earns nothing, so interest is settled to the 29th and
    // the next segment starts on the 30th, not on the typed 31st.
    QTest::newRow("individual: both 31sts read as 30ths")
        << DayCount::Thirty360 << worked << qint64(60) << QStringLiteral("120元")
        << QDate(2012, 3, 29) << QDate(2012, 3, 30);
    // 29 days to 29 February plus 31 to 31 March also make 60, so the amount matches the row above
    // and only the dates tell the two counts apart.
    QTest::newRow("collective: actual days of a leap year")
        << DayCount::Actual << worked << qint64(60) << QStringLiteral("120元") << QDate(2012, 3, 30)
        << QDate(2012, 3, 31);
    QTest::newRow("individual: February counts as 30 days")
        << DayCount::Thirty360
        << boxesFor(QStringLiteral("10000"), QStringLiteral("8"), {2012, 2, 1}, {2012, 3, 1})
        << qint64(30) << QStringLiteral("80元") << QDate(2012, 2, 29) << QDate(2012, 3, 1);
    // 3333.33 × 5.1 × 31 ÷ 30 ÷ 1000 is about 17.5666, shown as 17.57.
    QTest::newRow("collective: rate held as a 32-bit real, shown to the cent")
        << DayCount::Actual
        << boxesFor(QStringLiteral("3333.33"), QStringLiteral("5.1"), {2011, 12, 1}, {2012, 1, 1})
        << qint64(31) << QStringLiteral("17.57元") << QDate(2011, 12, 31) << QDate(2012, 1, 1);
    // With no days to settle, settledTo falls one day before the start and the next segment starts
    // on the same day again.
    QTest::newRow("same start and end: no days")
        << DayCount::Actual
        << boxesFor(QStringLiteral("10000"), QStringLiteral("6"), {2012, 3, 5}, {2012, 3, 5})
        << qint64(0) << QStringLiteral("0元") << QDate(2012, 3, 4) << QDate(2012, 3, 5);
}

void TestSegmentInterest::oneSegment()
{
    QFETCH(DayCount, count);
    QFETCH(SegmentBoxes, boxes);
    QFETCH(qint64, days);
    QFETCH(QDate, settledTo);
    QFETCH(QDate, nextStart);

    const SegmentOutcome outcome = computeSegment(count, boxes);
    QVERIFY(!outcome.refusal);
    QVERIFY(outcome.segment);
    const Segment& segment = *outcome.segment;
    QCOMPARE(segment.days, days);
    QTEST(segmentAmountText(segment.interest), "shown");
    QCOMPARE(segment.settledTo, settledTo);
    QCOMPARE(segment.principal, textToNumber(boxes.principal));
    // The working quotes principal and rate as they were typed, while the days come from the
    // calculation. The rate is per mille per month, hence the division by 30 and by 1000.
    QCOMPARE(segmentWorking(segment), QStringLiteral("        本段利息计算算式\r\n") +
                                          boxes.principal + QStringLiteral("(元) X ") + boxes.rate +
                                          QStringLiteral("(月息) X ") + QString::number(days) +
                                          QStringLiteral("(天) ÷ 30 ÷ 1000"));

    // The next start is taken from the boxes in the computed segment, not from the typed ones: in
    // the first row the typed end is the 31st but the next start is the 30th.
    const SegmentBoxes next = nextSegmentBoxes(segment.boxes);
    QCOMPARE(startOf(next), nextStart);
    QCOMPARE(next.principal, boxes.principal);
    QVERIFY(next.rate.isEmpty() && next.endYear.isEmpty() && next.endMonth.isEmpty() &&
            next.endDay.isEmpty());
}

void TestSegmentInterest::refusals()
{
    // The end is one day before the start, the nearest case to equal dates, which are accepted
    // with zero days.
    const SegmentBoxes backwards =
        boxesFor(QStringLiteral("10000"), QStringLiteral("6"), {2012, 3, 5}, {2012, 3, 4});
    QCOMPARE(computeSegment(DayCount::Actual, backwards).refusal,
             std::optional<SegmentRefusal>(SegmentRefusal::EndBeforeStart));
    QVERIFY(!computeSegment(DayCount::Actual, backwards).segment);

    const SegmentBoxes fine =
        boxesFor(QStringLiteral("10000"), QStringLiteral("6"), {2012, 1, 1}, {2012, 3, 1});
    const SegmentOutcome none = computeSegment(std::nullopt, fine);
    QCOMPARE(none.refusal, std::optional<SegmentRefusal>(SegmentRefusal::NoDayCount));
    QVERIFY(!none.segment);

    // Empty boxes read as 0 and the dates clamp: still a segment, of no interest.
    const SegmentOutcome empty = computeSegment(DayCount::Thirty360, SegmentBoxes{});
    QVERIFY(empty.segment);
    // Both dates clamp to the same day, 1 January of the year 100, so the span is empty.
    QCOMPARE(empty.segment->days, qint64(0));
    QCOMPARE(empty.segment->interest, 0.0);
}

void TestSegmentInterest::defaultStart_data()
{
    QTest::addColumn<DayCount>("count");
    QTest::addColumn<QDate>("base");
    QTest::addColumn<QDate>("start");

    QTest::newRow("individual, 30 April: April has 30 days")
        << DayCount::Thirty360 << QDate(2012, 4, 30) << QDate(2012, 5, 1);
    QTest::newRow("individual, 30 March: the 31st is skipped")
        << DayCount::Thirty360 << QDate(2012, 3, 30) << QDate(2012, 4, 1);
    QTest::newRow("collective, 30 March: the 31st counts")
        << DayCount::Actual << QDate(2012, 3, 30) << QDate(2012, 3, 31);
    QTest::newRow("individual, 30 December: into the next year")
        << DayCount::Thirty360 << QDate(2011, 12, 30) << QDate(2012, 1, 1);
    // The 31st as a base leads to the same start as the 30th does in the row for 30 March.
    QTest::newRow("individual, 31 March")
        << DayCount::Thirty360 << QDate(2012, 3, 31) << QDate(2012, 4, 1);
}

void TestSegmentInterest::defaultStart()
{
    QFETCH(DayCount, count);
    QFETCH(QDate, base);
    QTEST(defaultSegmentStart(count, base), "start");
}

void TestSegmentInterest::baseDate()
{
    // One loan is changed step by step, so the order of the checks matters. The two dates differ,
    // which shows which of them was used.
    SegmentLoan loan;
    loan.settledTo = QDate(2012, 1, 20);
    loan.paidTo = QStringLiteral("2012年3月5日");
    QCOMPARE(segmentBaseDate(loan), QDate(2012, 1, 20)); // not a mortgage: 第几期 is ignored
    loan.mortgage = true;
    QCOMPARE(segmentBaseDate(loan), QDate(2012, 3, 5));
    loan.paidTo.clear();
    QCOMPARE(segmentBaseDate(loan), QDate(2012, 1, 20)); // no instalment paid yet
}

void TestSegmentInterest::dateFromBoxesClamps_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QDate>("date");

    QTest::newRow("plain") << "2012"
                           << "3"
                           << "5" << QDate(2012, 3, 5);
    // Rounding instead of truncating would give 6 April 2013.
    QTest::newRow("fractions truncate") << "2012.9"
                                        << "3.9"
                                        << "5.9" << QDate(2012, 3, 5);
    QTest::newRow("day beyond a leap February") << "2012"
                                                << "2"
                                                << "31" << QDate(2012, 2, 29);
    // The month has to be limited to 12 before the day, because the day's limit depends on the
    // month: 40 becomes 31 for December.
    QTest::newRow("month and day too large") << "2011"
                                             << "13"
                                             << "40" << QDate(2011, 12, 31);
    // Zero lies below each lower limit, which gives year 100, month 1 and day 1.
    QTest::newRow("empty and non-numeric read 0") << ""
                                                  << "abc"
                                                  << "" << QDate(100, 1, 1);
    QTest::newRow("year beyond 9999") << "123456"
                                      << "1"
                                      << "1" << QDate(9999, 1, 1);
}

void TestSegmentInterest::dateFromBoxesClamps()
{
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, day);
    QTEST(dateFromBoxes(year, month, day), "date");
}

// The officer chains segments as the rate-table picker proposes them: from the default start to
// each table date at the rate in force before it (the loan's own rate before the first row),
// then to today at the last row's rate. The running total is then compared with the interest
// engine's figure for the same loan and span.
void TestSegmentInterest::chainedSegmentsAgainstTheEngine_data()
{
    QTest::addColumn<DayCount>("count");
    QTest::addColumn<QDate>("settledTo");
    QTest::addColumn<RateTable>("table");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<double>("calculator");
    QTest::addColumn<double>("engine");

    // From 21 December, 30-day months give 10 days at 6, 60 at 7 and 14 at 8: 592 ÷ 3 = 197.33,
    // since 10000 ÷ 30 ÷ 1000 is one third. Actual days give 11 instead of 10 in December: 598 ÷ 3
    // = 199.33.
    const RateTable worked{{{QDate(2012, 1, 1), 7.0f}, {QDate(2012, 3, 1), 8.0f}}};
    QTest::newRow("individual, ordinary dates") << DayCount::Thirty360 << QDate(2011, 12, 20)
                                                << worked << QDate(2012, 3, 15) << 197.33 << 197.33;
    QTest::newRow("collective, ordinary dates") << DayCount::Actual << QDate(2011, 12, 20) << worked
                                                << QDate(2012, 3, 15) << 199.33 << 199.33;
    // Settled to 31 December, the loan starts again on 1 January, the date of the first row, so
    // the first segment has no days. Actual days then give 90 at 6 and 31 at 9: 819 ÷ 3 = 273.
    const RateTable onThe31st{{{QDate(2012, 1, 1), 6.0f}, {QDate(2012, 3, 31), 9.0f}}};
    QTest::newRow("collective, a rate from the 31st: actual days agree")
        << DayCount::Actual << QDate(2011, 12, 31) << onThe31st << QDate(2012, 5, 1) << 273.0
        << 273.0;
    // By design the two differ here. The calculator reads an end on the 31st as the 30th (a
    // 30-day month has no 31st), so the segment at 6‰ ends a day early and the next one, at
    // 9‰, starts on the 30th: 89 days at 6‰ + 31 at 9‰. The engine counts the 31st as 31:
    // 90 days at 6‰ + 30 at 9‰. Both cover the same 120 days; one day moves between the rates.
    QTest::newRow("individual, a rate from the 31st: one day at the other rate")
        << DayCount::Thirty360 << QDate(2011, 12, 31) << onThe31st << QDate(2012, 5, 1) << 271.0
        << 270.0;
}

void TestSegmentInterest::chainedSegmentsAgainstTheEngine()
{
    QFETCH(DayCount, count);
    QFETCH(QDate, settledTo);
    QFETCH(RateTable, table);
    QFETCH(QDate, today);
    QFETCH(double, calculator);
    QFETCH(double, engine);
    const double principal = 10000.0;
    const float ownRate = 6.0f;

    // The end of one segment and the rate in force up to that date.
    struct End
    {
        QDate date;
        float rate;
    };
    QVector<End> ends;
    float rate = ownRate;
    for (const RateSegment& row : table.rows) {
        // A row's date closes the segment at the previous rate. A row on or before settledTo
        // closes nothing but still sets the rate to start with. This relies on the rows being in
        // date order.
        if (row.date > settledTo)
            ends.append({row.date, rate});
        rate = row.rate;
    }
    ends.append({today, rate});

    const QDate start = defaultSegmentStart(count, settledTo);
    // Only the principal and the start are read from these boxes, so the empty rate and the
    // repeated start date do no harm.
    SegmentBoxes boxes = boxesFor(numberText(principal), QString(), start, start);
    SegmentTally tally;
    qint64 days = 0;
    for (const End& end : ends) {
        const SegmentBoxes typed =
            boxesFor(boxes.principal, floatText(end.rate), startOf(boxes), end.date);
        const SegmentOutcome outcome = computeSegment(count, typed);
        QVERIFY(outcome.segment);
        tally.add(*outcome.segment);
        days += outcome.segment->days;
        // The start carries over from here and not from end.date, which is how the 30th replaces
        // the 31st under 30-day months.
        boxes = nextSegmentBoxes(outcome.segment->boxes);
    }
    // No gap, no overlap: the segments' days are the span's.
    QCOMPARE(days, spanDays(count, start, today));

    QCOMPARE(roundTo(tally.total(), 2), calculator);
    // The engine is given the loan's nature as text instead of a DayCount, so the text must match
    // the count used for the segments.
    const QString nature =
        count == DayCount::Actual ? QStringLiteral("集体") : QStringLiteral("个体");
    // The engine starts from settledTo itself, not from the default start. The expected figure is
    // narrowed to float and widened again, because 197.33 held as a float differs from the double.
    QCOMPARE(double(accruedInterest(nature, principal, settledTo, ownRate, table, today)),
             double(float(engine)));
}

void TestSegmentInterest::tallyAndHandOver()
{
    SegmentTally tally;
    QVERIFY(!tally.hasInterest());
    const SegmentBoxes first =
        boxesFor(QStringLiteral("10000"), QStringLiteral("6"), {2012, 1, 1}, {2012, 2, 1});
    const SegmentBoxes second =
        boxesFor(QStringLiteral("8000"), QStringLiteral("7.5"), {2012, 2, 1}, {2012, 3, 1});
    // Each segment has 30 days and earns 60: 10000 × 6 ÷ 1000 and 8000 × 7.5 ÷ 1000.
    tally.add(*computeSegment(DayCount::Thirty360, first).segment);
    tally.add(*computeSegment(DayCount::Thirty360, second).segment);
    QVERIFY(tally.hasInterest());
    QCOMPARE(roundTo(tally.total(), 2), 120.0);

    HandOver handOver;
    tally.handOverTo(handOver);
    QCOMPARE(handOver.segmentPrincipal, 8000.0); // the last segment's principal
    QCOMPARE(handOver.segmentInterest, tally.total());
    // The day before the last segment's end, 1 March, in a leap year.
    QCOMPARE(handOver.segmentSettledTo.date(), QDate(2012, 2, 29));

    tally.reset();
    QVERIFY(!tally.hasInterest());
}

// The tests need no window system, so this main creates a QCoreApplication. The moc file is
// included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSegmentInterest)
#include "test_segment_interest.moc"
