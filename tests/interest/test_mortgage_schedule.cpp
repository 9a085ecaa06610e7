/*
 * Checks the arithmetic behind the mortgage schedule without any window. computeSchedule() turns
 * principal, monthly rate in ‰, months, start date and method into rows with their sums;
 * loanTerm() works out start, months and number offset from a loan's dates, and
 * nextInstalmentRow() finds the first unpaid row. Most tests are data-driven: a _data method fills
 * a table, and the method of the same name runs once for each of its rows, so column names and
 * types must agree between the two.
 */
#include "data/values.h"
#include "interest/mortgage_schedule.h"
#include "tests/support/session_fixture.h"

#include <QTest>

namespace {

// A row as the schedule grid shows it: balance, payment, principal part, interest.
QStringList shown(const ScheduleRow& row)
{
    // Comparing texts ignores binary noise far below a cent. Trailing zeros are dropped, so 860.70
    // is expected as "860.7".
    return {numberText(row.balance), numberText(row.payment), numberText(row.principal),
            numberText(row.interest)};
}

QStringList texts(const char* a, const char* b, const char* c, const char* d)
{
    return {QString::fromUtf8(a), QString::fromUtf8(b), QString::fromUtf8(c), QString::fromUtf8(d)};
}

} // namespace

class TestMortgageSchedule : public QObject
{
    Q_OBJECT

private slots:
    void schedules_data();
    void schedules();
    void lastInstalmentAbsorbsRounding_data();
    void lastInstalmentAbsorbsRounding();
    void monthEnds();
    void loanTerms_data();
    void loanTerms();
    void paidInstalments_data();
    void paidInstalments();
};

void TestMortgageSchedule::schedules_data()
{
    QTest::addColumn<double>("principal");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("row1");
    QTest::addColumn<QStringList>("row2");
    QTest::addColumn<QStringList>("lastRow");
    QTest::addColumn<QString>("interestSum");

    // The methods travel through the table as int and are cast back in schedules().
    const int instalments = int(RepaymentMethod::EqualInstalments);
    const int principal = int(RepaymentMethod::EqualPrincipal);
    // Row 1 pays 10000 × 5‰ = 50 interest, so 810.66 of the 860.66 is principal and 9189.34
    // remains. The last row repays its whole balance: 856.42 + 4.28 = 860.70, four cents above the
    // level payment.
    QTest::newRow("equal instalments, 10000 at 5 over 12")
        << 10000.0 << 5.0 << 12 << instalments << texts("10000", "860.66", "810.66", "50")
        << texts("9189.34", "860.66", "814.71", "45.95")
        << texts("856.42", "860.7", "856.42", "4.28") << "327.96";
    // 10000 ÷ 12 rounds to 833.33; eleven of these repay 9166.63, so 833.37 is left for the last
    // row. Payments fall with the interest, from 883.33 to 837.54.
    QTest::newRow("equal principal, 10000 at 5 over 12")
        << 10000.0 << 5.0 << 12 << principal << texts("10000", "883.33", "833.33", "50")
        << texts("9166.67", "879.16", "833.33", "45.83")
        << texts("833.37", "837.54", "833.37", "4.17") << "325";
    // A zero rate would divide by zero in the level-payment formula: equal parts instead.
    QTest::newRow("equal instalments at a zero rate")
        << 1000.0 << 0.0 << 3 << instalments << texts("1000", "333.33", "333.33", "0")
        << texts("666.67", "333.33", "333.33", "0") << texts("333.34", "333.34", "333.34", "0")
        << "0";
    // 1000 ÷ 3 rounds to 333.33 twice, and the last row takes the remaining 333.34.
    QTest::newRow("equal principal at a zero rate")
        << 1000.0 << 0.0 << 3 << principal << texts("1000", "333.33", "333.33", "0")
        << texts("666.67", "333.33", "333.33", "0") << texts("333.34", "333.34", "333.34", "0")
        << "0";
}

void TestMortgageSchedule::schedules()
{
    QFETCH(double, principal);
    QFETCH(double, rate);
    QFETCH(int, months);
    QFETCH(int, method);
    const Schedule schedule =
        computeSchedule(principal, rate, months, naiveTime(2012, 1, 15), RepaymentMethod(method));

    // Must come first: front(), at(1) and back() below need rows, and a failed QCOMPARE leaves the
    // test before they run.
    QCOMPARE(int(schedule.rows.size()), months);
    QTEST(shown(schedule.rows.front()), "row1");
    QTEST(shown(schedule.rows.at(1)), "row2");
    QTEST(shown(schedule.rows.back()), "lastRow");
    QTEST(numberText(schedule.interestSum), "interestSum");
    // The cents have no exact binary form, so their sum is compared with a tolerance.
    QVERIFY(nearlyEqual(schedule.principalSum, principal));
    QCOMPARE(schedule.rows.front().number, 1);
    QCOMPARE(instalmentLabel(schedule.rows.back().number),
             QStringLiteral("第") + QString::number(months) + QStringLiteral("期"));
}

void TestMortgageSchedule::lastInstalmentAbsorbsRounding_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<double>("principal");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("months");

    QTest::newRow("equal instalments over 30 years")
        << int(RepaymentMethod::EqualInstalments) << 300000.0 << 4.9 << 360;
    QTest::newRow("equal principal over 30 years")
        << int(RepaymentMethod::EqualPrincipal) << 300000.0 << 4.9 << 360;
    // 12345.67 does not divide evenly by 37, and the first interest, 76.2345…, has to be rounded
    // to 76.23.
    QTest::newRow("equal instalments, odd amount")
        << int(RepaymentMethod::EqualInstalments) << 12345.67 << 6.175 << 37;
    // With a single row the first instalment is also the last: interest 999.99 × 7‰ rounds to
    // 7.00, so the payment is 1006.99.
    QTest::newRow("equal principal, one month")
        << int(RepaymentMethod::EqualPrincipal) << 999.99 << 7.0 << 1;
}

void TestMortgageSchedule::lastInstalmentAbsorbsRounding()
{
    QFETCH(int, method);
    QFETCH(double, principal);
    QFETCH(double, rate);
    QFETCH(int, months);
    // The offset of 4 changes the numbers alone, so the first row is instalment 5.
    const Schedule schedule = computeSchedule(principal, rate, months, naiveTime(2010, 6, 30),
                                              RepaymentMethod(method), 4);

    QCOMPARE(int(schedule.rows.size()), months);
    // Each balance is the one before less the principal part repaid, to the cent.
    double balanceSum = 0.0;
    double interestSum = 0.0;
    for (std::size_t i = 0; i < schedule.rows.size(); ++i) {
        const ScheduleRow& row = schedule.rows[i];
        QCOMPARE(row.number, int(i) + 5);
        // Interest is rounded row by row on the balance of that row, so the total is a sum of
        // whole cents.
        QCOMPARE(row.interest, roundTo(row.balance * (rate / 1000.0), 2));
        if (i > 0) {
            const ScheduleRow& before = schedule.rows[i - 1];
            QVERIFY2(nearlyEqual(row.balance, roundTo(before.balance - before.principal, 2)),
                     qPrintable(QString::number(i)));
        }
        balanceSum += row.balance;
        interestSum += row.interest;
    }
    const ScheduleRow& last = schedule.rows.back();
    // The last row clears the loan whatever rounding the earlier rows left, so its payment may
    // differ from the others.
    QCOMPARE(last.principal, last.balance);
    QVERIFY(nearlyEqual(last.payment, last.balance + last.interest));
    // The allowance grows with the number of rows but is only 0.000036 at 360 months, so a single
    // lost cent still fails.
    QVERIFY(qAbs(schedule.principalSum - principal) <= 1e-7 * months);
    QCOMPARE(schedule.balanceSum, balanceSum);
    QCOMPARE(schedule.interestSum, interestSum);
    QVERIFY(nearlyEqual(schedule.paymentSum, schedule.principalSum + schedule.interestSum));
}

void TestMortgageSchedule::monthEnds()
{
    const Schedule schedule =
        computeSchedule(3000.0, 5.0, 13, naiveTime(2012, 1, 31), RepaymentMethod::EqualPrincipal);
    // Each date is counted from the start, not from the row before: after 29 February the next is
    // 31 March, where month-by-month steps would stay on the 29th.
    const QStringList expected = {QStringLiteral("2012年2月29日"), QStringLiteral("2012年3月31日"),
                                  QStringLiteral("2012年4月30日")};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(dateOnlyText(schedule.rows.at(std::size_t(i)).date), expected.at(i));
    // Index 12 is instalment 13, in February of a year without a 29th.
    QCOMPARE(dateOnlyText(schedule.rows.at(12).date), QStringLiteral("2013年2月28日"));

    // No method or no months gives an empty schedule, so callers must not expect a first row.
    QVERIFY(computeSchedule(3000.0, 5.0, 13, naiveTime(2012, 1, 31), RepaymentMethod::None)
                .rows.empty());
    QVERIFY(
        computeSchedule(3000.0, 5.0, 0, naiveTime(2012, 1, 31), RepaymentMethod::EqualInstalments)
            .rows.empty());
}

void TestMortgageSchedule::loanTerms_data()
{
    QTest::addColumn<QDateTime>("loanDate");
    QTest::addColumn<QDateTime>("dueDate");
    QTest::addColumn<QString>("early");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("termIndex");

    // Only year and month count: March 2010 to March 2015 is 60 months, although 1 March comes
    // before the 31st.
    const QDateTime loan = naiveTime(2010, 3, 31);
    const QDateTime due = naiveTime(2015, 3, 1);
    QTest::newRow("no early repayment: days play no part")
        << loan << due << QString() << loan << 60 << 0 << 59;
    // June 2011 is 15 months after the loan, which becomes the offset, and 60 − 15 = 45 months
    // remain. The list index is one less than the months, here 44.
    QTest::newRow("early repayment restarts the schedule")
        << loan << due << QStringLiteral("2011年6月30日") << naiveTime(2011, 6, 30) << 45 << 15
        << 44;
    QTest::newRow("early repayment in the loan's month is ignored")
        << loan << due << QStringLiteral("2010年3月31日") << loan << 60 << 0 << 59;
    QTest::newRow("unreadable early repayment is ignored")
        << loan << due << QStringLiteral("不详") << loan << 60 << 0 << 59;
    // January 2009 is 14 months before March 2010. loanTerm() passes the negative count on, and
    // termListIndex() turns whatever lies outside 1 to 360 into item 0.
    QTest::newRow("due before the loan: first item")
        << loan << naiveTime(2009, 1, 1) << QString() << loan << -14 << 0 << 0;
    QTest::newRow("over 360 months: first item")
        << loan << naiveTime(2040, 4, 1) << QString() << loan << 361 << 0 << 0;
    QTest::newRow("360 months: last item")
        << loan << naiveTime(2040, 3, 1) << QString() << loan << 360 << 0 << 359;
}

void TestMortgageSchedule::loanTerms()
{
    QFETCH(QDateTime, loanDate);
    QFETCH(QDateTime, dueDate);
    QFETCH(QString, early);
    const LoanTerm term = loanTerm(loanDate, dueDate, early);
    QTEST(term.start, "start");
    QTEST(term.months, "months");
    QTEST(term.offset, "offset");
    QTEST(termListIndex(term.months), "termIndex");
}

void TestMortgageSchedule::paidInstalments_data()
{
    QTest::addColumn<QString>("paidTo");
    QTest::addColumn<int>("nextRow");

    // Instalments fall due on 15 February, 15 March, … of 2012.
    QTest::newRow("nothing recorded") << QString() << 0;
    // The result is the number of instalments due up to the recorded date, plus one: 14 February
    // covers none, and 1 May covers three and gives 4.
    QTest::newRow("before the first instalment") << QStringLiteral("2012年2月14日") << 1;
    QTest::newRow("on instalment 3") << QStringLiteral("2012年4月15日") << 4;
    QTest::newRow("between instalments 3 and 4") << QStringLiteral("2012年5月1日") << 4;
    // 13 is one past the last of the 12 rows, so a caller must check the range before using it as
    // a row.
    QTest::newRow("every instalment paid") << QStringLiteral("2013年1月15日") << 13;
    // A text that is present but is no date counts as nothing paid and gives 1, while an empty one
    // gives 0.
    QTest::newRow("unreadable") << QStringLiteral("第三期") << 1;
}

void TestMortgageSchedule::paidInstalments()
{
    QFETCH(QString, paidTo);
    const Schedule schedule = computeSchedule(10000.0, 5.0, 12, naiveTime(2012, 1, 15),
                                              RepaymentMethod::EqualInstalments);
    QTEST(nextInstalmentRow(schedule, paidTo), "nextRow");
}

// No widgets are used here, so the test runs without a display.
QTEST_GUILESS_MAIN(TestMortgageSchedule)
#include "test_mortgage_schedule.moc"
