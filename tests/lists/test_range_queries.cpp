/*
 * Checks which loans a range query lists, at two levels. The table-driven test builds one loan,
 * asks for the condition belonging to a code and applies it to that record. The other two run
 * fill() on a small ledger and read back the list it wrote, together with the prompts and the
 * session flags it left. In the rows that test a bound, the lower one is exclusive and the upper
 * one inclusive, and dates are compared by whole days.
 */
#include "data/ledger.h"
#include "data/session.h"
#include "lists/range_queries.h"
#include "tests/lists/query_fixture.h"

#include <QTest>

namespace {

using Fields = QList<QPair<int, QVariant>>;

} // namespace

// Lets a Fields value travel in a QVariant, which addColumn and QFETCH need. The macro has to
// stand at global scope, and it takes the alias because the comma inside the full type would split
// its argument.
Q_DECLARE_METATYPE(Fields)

class TestRangeQueries : public QObject
{
    Q_OBJECT

private slots:
    void conditions_data();
    void conditions();
    void dueDateRangeByExtensionOutsideResults();
    void dueDateRangeWithinResultsComparesDueDate();
};

void TestRangeQueries::conditions_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("listed");

    const QStringList amounts = {QStringLiteral("50000"), QStringLiteral("80000")};
    QTest::newRow("balance at lower bound")
        << 88 << Fields{{ledger::金, 50000.0}} << amounts << false;
    // The value is 0.00000005 above the bound and still counts as equal to it, so the exclusive
    // lower bound leaves it out; 50000.5 in the next row is clearly above.
    QTest::newRow("balance within tolerance of lower bound")
        << 88 << Fields{{ledger::金, 50000.00000005}} << amounts << false;
    QTest::newRow("balance just above lower bound")
        << 88 << Fields{{ledger::金, 50000.5}} << amounts << true;
    QTest::newRow("balance at upper bound")
        << 88 << Fields{{ledger::金, 80000.0}} << amounts << true;
    // The tolerance does not stretch to a hundredth: 80000.01 is already past the upper bound.
    QTest::newRow("balance above upper bound")
        << 88 << Fields{{ledger::金, 80000.01}} << amounts << false;

    // The two boxes use different spellings of a date on purpose; both must be understood.
    const QStringList march = {QStringLiteral("20120301"), QStringLiteral("2012年3月31日")};
    QTest::newRow("loan on first day")
        << 99 << Fields{{ledger::借, naiveTime(2012, 3, 1)}} << march << false;
    QTest::newRow("loan on second day")
        << 99 << Fields{{ledger::借, naiveTime(2012, 3, 2)}} << march << true;
    QTest::newRow("loan on last day")
        << 99 << Fields{{ledger::借, naiveTime(2012, 3, 31)}} << march << true;
    QTest::newRow("loan after last day")
        << 99 << Fields{{ledger::借, naiveTime(2012, 4, 1)}} << march << false;
    // Two empty boxes list nothing, although the loan has a date; they do not mean "no limit".
    QTest::newRow("both boxes empty") << 99 << Fields{{ledger::借, naiveTime(2012, 3, 5)}}
                                      << QStringList{QString(), QString()} << false;
    QTest::newRow("limitation on last day")
        << 1799 << Fields{{ledger::时, naiveTime(2012, 3, 31)}} << march << true;
    // A posting moves the limitation date with the time of day it was made; dates still compare
    // by the day.
    QTest::newRow("limitation late on last day")
        << 1799 << Fields{{ledger::时, naiveTime(2012, 3, 31, 14, 30)}} << march << true;
    // 14:30 on 1 March is later than the midnight the bound stands for, but it is the same day, so
    // the exclusive lower bound still leaves it out.
    QTest::newRow("limitation late on first day")
        << 1799 << Fields{{ledger::时, naiveTime(2012, 3, 1, 14, 30)}} << march << false;
    QTest::newRow("loan late on last day")
        << 99 << Fields{{ledger::借, naiveTime(2012, 3, 31, 23, 59, 59)}} << march << true;
    // A date that was never set must not pass for a very early one, which an open lower bound
    // would let through.
    QTest::newRow("limitation never set, open lower bound")
        << 1799 << Fields{} << QStringList{QString(), QStringLiteral("20120331")} << false;

    // From 1 January to 31 March 2012 is 90 days, 2012 being a leap year. So 90 to 180 leaves the
    // loan out and 30 to 90 lists it.
    const Fields ninetyDays = {{ledger::借, naiveTime(2012, 1, 1)},
                               {ledger::到, naiveTime(2012, 3, 31)}};
    QTest::newRow("term at lower bound")
        << 1999 << ninetyDays << QStringList{QStringLiteral("90"), QStringLiteral("180")} << false;
    QTest::newRow("term at upper bound")
        << 1999 << ninetyDays << QStringList{QStringLiteral("30"), QStringLiteral("90")} << true;
    // Ten hours beyond the 90th day do not make a 91st, so the term still meets the upper bound of
    // 90.
    QTest::newRow("term at upper bound, due late in the day")
        << 1999
        << Fields{{ledger::借, naiveTime(2012, 1, 1)}, {ledger::到, naiveTime(2012, 3, 31, 10)}}
        << QStringList{QStringLiteral("30"), QStringLiteral("90")} << true;

    // The due date lies a year before the range and only the extension falls inside it, so the row
    // passes only if code 199 looks at the extension.
    const Fields extended = {{ledger::到, naiveTime(2011, 3, 10)},
                             {ledger::展期, naiveTime(2012, 3, 10)}};
    QTest::newRow("extension in range") << 199 << extended << march << true;
    QTest::newRow("extension late on last day")
        << 199 << Fields{{ledger::展期, naiveTime(2012, 3, 31, 16)}} << march << true;
    // The due date would fit, but it does not stand in for the absent extension, even with a lower
    // bound as early as 1800.
    QTest::newRow("extension never set")
        << 199 << Fields{{ledger::到, naiveTime(2012, 3, 10)}}
        << QStringList{QStringLiteral("18000101"), QStringLiteral("20120331")} << false;

    // Code 66 needs both ranges to hold, the dates in the first two boxes and the amounts in the
    // last two. Each failing row puts one value exactly on its lower bound: 60000 against 60000,
    // then 10 March against 20120310.
    const Fields loan = {{ledger::借, naiveTime(2012, 3, 10)}, {ledger::金, 60000.0}};
    QTest::newRow("date and balance") << 66 << loan << (march + amounts) << true;
    QTest::newRow("date but not balance")
        << 66 << loan << (march + QStringList{QStringLiteral("60000"), QStringLiteral("70000")})
        << false;
    QTest::newRow("balance but not date")
        << 66 << loan
        << (QStringList{QStringLiteral("20120310"), QStringLiteral("20120401")} + amounts) << false;
}

void TestRangeQueries::conditions()
{
    QFETCH(int, code);
    QFETCH(Fields, fields);
    QFETCH(QStringList, boxes);
    QFETCH(bool, listed);
    QueryFixture f;
    std::vector<std::pair<int, QVariant>> values = {{ledger::名, QStringLiteral("张三")}};
    for (const auto& [field, value] : fields)
        values.emplace_back(field, value);
    f.addLoan(values);
    // Most rows give two texts; resizing pads the list with null strings so that all four boxes
    // can be read by index.
    boxes.resize(4);
    const rangequeries::Boxes typed{boxes.at(0), boxes.at(1), boxes.at(2), boxes.at(3)};
    const Condition condition = rangequeries::condition(f.store, code, typed, false);
    // The condition reads whichever record is current when it is called, so the store must stand
    // on the added loan, which is record 2.
    QVERIFY(f.store.goTo(2));
    QCOMPARE(condition(f.store), listed);
}

void TestRangeQueries::dueDateRangeByExtensionOutsideResults()
{
    QueryFixture f;
    // The two loans are opposites: the first has only its extension in March 2012, the second only
    // its due date. Whichever is listed tells which field was compared.
    f.addLoan({{ledger::名, QStringLiteral("展期户")},
               {ledger::到, naiveTime(2011, 3, 10)},
               {ledger::展期, naiveTime(2012, 3, 10)}});
    f.addLoan({{ledger::名, QStringLiteral("到期户")}, {ledger::到, naiveTime(2012, 3, 10)}});
    f.session.RangeMode = 199;
    f.session.ListMode = 0;
    QVERIFY(rangequeries::fill(f.session,
                               {QStringLiteral("20120301"), QStringLiteral("20120331"), {}, {}}));
    QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("本次查找以展期日为准,特此说明")});
    QVERIFY(f.session.ExtensionColumn);
    QCOMPARE(f.session.ListMode, 0);
    const ListedTable table = f.listed();
    QCOMPARE(table.column(QStringLiteral("客户名称")), QStringList{QStringLiteral("展期户")});
    QCOMPARE(table.fieldNames.last(), QStringLiteral("展期"));

    // A later list shows no extension dates, and its column 21 must not be captioned so.
    f.session.RangeMode = 1799;
    // Neither loan was given a limitation date above, yet fill() is still expected to succeed and
    // to take the flag back.
    QVERIFY(rangequeries::fill(f.session,
                               {QStringLiteral("20120301"), QStringLiteral("20120331"), {}, {}}));
    QVERIFY(!f.session.ExtensionColumn);
}

void TestRangeQueries::dueDateRangeWithinResultsComparesDueDate()
{
    QueryFixture f;
    f.addLoan({{ledger::名, QStringLiteral("展期户")},
               {ledger::到, naiveTime(2011, 3, 10)},
               {ledger::展期, naiveTime(2012, 3, 10)},
               {ledger::金, 300.0}});
    f.addLoan({{ledger::名, QStringLiteral("到期户")},
               {ledger::到, naiveTime(2012, 3, 10)},
               {ledger::金, 500.0}});
    // This makes the next fill() search within a list instead of the whole ledger. The same code
    // 199 then compares due dates, shows a different notice and adds no extension column, leaving
    // 20.
    f.searchWithinDefaultList();
    f.session.RangeMode = 199;
    QVERIFY(rangequeries::fill(f.session,
                               {QStringLiteral("20120301"), QStringLiteral("20120331"), {}, {}}));
    QCOMPARE(f.prompts.shownTexts(),
             QStringList{QStringLiteral("本次连续查找以原始到期日为准,不包括展期日特此说明")});
    QVERIFY(!f.session.ExtensionColumn);
    ListedTable table = f.listed();
    QCOMPARE(table.fieldNames.size(), 20);
    QCOMPARE(table.column(QStringLiteral("客户名称")), QStringList{QStringLiteral("到期户")});

    // A second range goes through the list the first one showed, reading the balance under its
    // list name: 展期户's balance lies in the range, but the due-date range left it out.
    f.session.RangeMode = 88;
    QVERIFY(rangequeries::fill(f.session, {QStringLiteral("100"), QStringLiteral("500"), {}, {}}));
    // The list is read again because the second fill() has rewritten it. 500 meets the inclusive
    // upper bound; 300 would appear as well if the search had gone back to the whole ledger.
    QCOMPARE(f.listed().column(QStringLiteral("借款金额")), QStringList{QStringLiteral("500")});
}

// No widget is used here, so the tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestRangeQueries)
#include "test_range_queries.moc"
