/*
 * Checks the list queries that pick loans by a year, or by a year and month, of one of their
 * dates. Some tests build a condition from a query code and apply it to a single record; others
 * put the code in the session's ListMode, call fill and read back the list table. The code decides
 * whether the month counts. Loans begin at record 2, behind a header record that no query may
 * list.
 */
#include "data/ledger.h"
#include "data/session.h"
#include "lists/date_queries.h"
#include "tests/lists/query_fixture.h"

#include <QTest>

namespace {

// The value of a date field that was never filled in. It lies in 1899, so a plain comparison of
// years would list such loans when 1899 is asked for.
const QDateTime kNeverSet = QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);

} // namespace

class TestDateQueries : public QObject
{
    Q_OBJECT

private slots:
    void conditions_data();
    void conditions();
    void shortYearIsRefused();
    void listsAddColumn21ByCode_data();
    void listsAddColumn21ByCode();
    void headerRecordIsNeverListed();
    void withinResultsSearchesTheResultCopy();
    void lendingRecords_data();
    void lendingRecords();
};

void TestDateQueries::conditions_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("listed");

    // One stored date serves the rows below; the year and month asked for decide whether it is
    // listed. Year queries pass month 0.
    const QVariant march2012 = naiveTime(2012, 3, 31);
    QTest::newRow("loan year") << 123 << int(ledger::借) << march2012 << 2012 << 0 << true;
    QTest::newRow("loan year, other year")
        << 123 << int(ledger::借) << march2012 << 2011 << 0 << false;
    QTest::newRow("loan month") << 456 << int(ledger::借) << march2012 << 2012 << 3 << true;
    QTest::newRow("loan month, other month")
        << 456 << int(ledger::借) << march2012 << 2012 << 4 << false;
    QTest::newRow("loan month, same month other year")
        << 456 << int(ledger::借) << march2012 << 2013 << 3 << false;
    QTest::newRow("due year") << 234 << int(ledger::到) << march2012 << 2012 << 0 << true;
    QTest::newRow("due month") << 345 << int(ledger::到) << march2012 << 2012 << 3 << true;
    QTest::newRow("limitation year") << 567 << int(ledger::时) << march2012 << 2012 << 0 << true;
    QTest::newRow("limitation month, other")
        << 678 << int(ledger::时) << march2012 << 2012 << 2 << false;
    QTest::newRow("guarantee year") << 1178 << int(ledger::保) << march2012 << 2012 << 0 << true;
    QTest::newRow("guarantee month") << 1278 << int(ledger::保) << march2012 << 2012 << 3 << true;
    // kNeverSet does fall in 1899, so this row fails unless the condition leaves out unset dates
    // rather than relying on the year.
    QTest::newRow("guarantee never set is no year 1899")
        << 1178 << int(ledger::保) << QVariant(kNeverSet) << 1899 << 0 << false;

    // Every date query's period runs from the first moment of its first day to the last moment
    // of its last: 2012, and February 2012 (a leap year).
    const struct
    {
        int code;
        int field;
        const char* label;
    } dated[] = {{123, ledger::借, "loan year"},       {456, ledger::借, "loan month"},
                 {234, ledger::到, "due year"},        {345, ledger::到, "due month"},
                 {567, ledger::时, "limitation year"}, {678, ledger::时, "limitation month"},
                 {1178, ledger::保, "guarantee year"}, {1278, ledger::保, "guarantee month"}};
    for (const auto& query : dated) {
        // usesMonth chooses the period, so the table above needs no flag of its own. Month codes
        // ask for February 2012, which ends on the 29th; the others ask for all of 2012 with month
        // 0.
        const bool byMonth = datequeries::usesMonth(query.code);
        const QDate first = byMonth ? QDate(2012, 2, 1) : QDate(2012, 1, 1);
        const QDate last = byMonth ? QDate(2012, 2, 29) : QDate(2012, 12, 31);
        const int month = byMonth ? 2 : 0;
        const auto at = [](const QDate& day, const QTime& time) {
            return QVariant(QDateTime(day, time, Qt::UTC));
        };
        const QTime midnight(0, 0);
        const QTime lastSecond(23, 59, 59);
        QTest::addRow("%s, first day", query.label)
            << query.code << query.field << at(first, midnight) << 2012 << month << true;
        QTest::addRow("%s, last day", query.label)
            << query.code << query.field << at(last, lastSecond) << 2012 << month << true;
        QTest::addRow("%s, day before", query.label)
            << query.code << query.field << at(first.addDays(-1), lastSecond) << 2012 << month
            << false;
        // Midnight after the last day, 2013-01-01 or 2012-03-01, is already outside, while the
        // second before it still counts.
        QTest::addRow("%s, day after", query.label)
            << query.code << query.field << at(last.addDays(1), midnight) << 2012 << month << false;
    }

    // Repayments are not held in a date field but as lines of text in 备, each opening with its own
    // date.
    const QVariant history =
        QVariant(QStringLiteral("2012年1月5日还本1000元\n2013年3月8日付息50元"));
    QTest::newRow("repayment year") << 6407 << int(ledger::备) << history << 2013 << 0 << true;
    QTest::newRow("repayment year, absent")
        << 6407 << int(ledger::备) << history << 2014 << 0 << false;
    QTest::newRow("repayment month") << 6409 << int(ledger::备) << history << 2013 << 3 << true;
    // The text has a 2012 and it has a 3月, but in different lines. Looking for year and month
    // separately would match, so both must belong to one date.
    QTest::newRow("repayment month, year and month of different postings")
        << 6409 << int(ledger::备) << history << 2012 << 3 << false;
    // “12月” ends in “2月”, so a search for the bare month text would find February in a December
    // posting.
    QTest::newRow("repayment month 2 in a December-only history")
        << 6409 << int(ledger::备) << QVariant(QStringLiteral("2012年12月20日还本100元")) << 2012
        << 2 << false;
    QTest::newRow("repayment month 1 not found in November")
        << 6409 << int(ledger::备) << QVariant(QStringLiteral("2012年11月20日还本100元")) << 2012
        << 1 << false;
    // The counterpart of the two rows above: a two-digit month must still be found when it is the
    // one asked for.
    QTest::newRow("repayment month 12 in December")
        << 6409 << int(ledger::备) << QVariant(QStringLiteral("2012年12月20日还本100元")) << 2012
        << 12 << true;
}

void TestDateQueries::conditions()
{
    QFETCH(int, code);
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(bool, listed);
    QueryFixture f;
    f.addLoan({{ledger::名, QStringLiteral("张三")}, {field, value}});
    const Condition condition = datequeries::condition(f.store, code, year, month);
    // The condition is built first and reads whichever record is current when it is called. Record
    // 1 is the header, so the loan just added is record 2.
    QVERIFY(f.store.goTo(2));
    QCOMPARE(condition(f.store), listed);
}

void TestDateQueries::shortYearIsRefused()
{
    QueryFixture f;
    QVERIFY(!datequeries::acceptYear(f.session, 12));
    QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("年份请输入四位数字")});
    // Clears the refusal of 12, which would otherwise spoil the check that 1000, the smallest
    // four-digit year, passes without a prompt.
    f.prompts.clearShown();
    QVERIFY(datequeries::acceptYear(f.session, 1000));
    QVERIFY(f.prompts.shownTexts().isEmpty());
}

void TestDateQueries::listsAddColumn21ByCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("column21");
    QTest::newRow("loan month") << 456 << QString();
    QTest::newRow("repayment year") << 6407 << QStringLiteral("备");
    QTest::newRow("repayment month") << 6409 << QStringLiteral("备");
    QTest::newRow("guarantee year") << 1178 << QString();
    QTest::newRow("guarantee month") << 1278 << QStringLiteral("保");
}

void TestDateQueries::listsAddColumn21ByCode()
{
    QFETCH(int, code);
    QFETCH(QString, column21);
    QueryFixture f;
    // The same day in all three fields makes 甲 match whichever code the row brings; 乙, from March
    // 2011, matches none.
    const QDateTime day = naiveTime(2012, 3, 5);
    f.addLoan({{ledger::名, QStringLiteral("甲")},
               {ledger::借, day},
               {ledger::保, day},
               {ledger::备, QStringLiteral("2012年3月5日还本10元")}});
    f.addLoan({{ledger::名, QStringLiteral("乙")}, {ledger::借, naiveTime(2011, 3, 5)}});
    f.session.ListMode = code;
    // Left by an earlier extension list: column 21 holds no extension dates now.
    f.session.ExtensionColumn = true;
    // Month 3 is passed with the year codes too. 甲's dates lie in March 2012, so the same loan is
    // expected either way.
    QVERIFY(datequeries::fill(f.session, 2012, 3));
    QCOMPARE(f.session.ListMode, code);
    QVERIFY(!f.session.ExtensionColumn);
    // Whatever fill opened on the way, the ledger must be current again when it returns.
    QCOMPARE(f.store.current(), ledger::kAlias);
    const ListedTable table = f.listed();
    QCOMPARE(table.column(QStringLiteral("客户名称")), QStringList{QStringLiteral("甲")});
    QCOMPARE(table.fieldNames.size(), column21.isEmpty() ? 20 : 21);
    if (!column21.isEmpty())
        QCOMPARE(table.fieldNames.last(), column21);
}

void TestDateQueries::headerRecordIsNeverListed()
{
    // The header record's dates were never set; year 1899 must not list it.
    QueryFixture f;
    f.session.ListMode = 123;
    // The ledger has no loans here, only its header. Finding nothing is not a failure: fill
    // returns true and the list is simply empty.
    QVERIFY(datequeries::fill(f.session, 1899, 0));
    QVERIFY(f.listed().rows.isEmpty());
}

void TestDateQueries::withinResultsSearchesTheResultCopy()
{
    QueryFixture f;
    f.addLoan({{ledger::名, QStringLiteral("甲")},
               {ledger::借, naiveTime(2012, 3, 5)},
               {ledger::备, QStringLiteral("2012年3月5日还本10元")}});
    f.addLoan({{ledger::名, QStringLiteral("乙")}, {ledger::借, naiveTime(2011, 3, 5)}});
    f.searchWithinDefaultList();
    // The loan added after the list was made is not among the results.
    QVERIFY(ledger::open(f.store, f.dir.path()));
    // A loan of June 2012 would satisfy the year query if the ledger were searched, so its absence
    // below shows which table was read.
    f.addLoan({{ledger::名, QStringLiteral("丙")}, {ledger::借, naiveTime(2012, 6, 1)}});

    f.session.ListMode = 123;
    QVERIFY(datequeries::fill(f.session, 2012, 0));
    ListedTable table = f.listed();
    QCOMPARE(table.fieldNames.size(), 20);
    QCOMPARE(table.column(QStringLiteral("客户名称")), QStringList{QStringLiteral("甲")});
    QCOMPARE(table.column(QStringLiteral("借款日期")), QStringList{QStringLiteral("2012-03-05")});

    // The repayment history is not among a default list's columns: nothing to search.
    f.session.ListMode = 6407;
    // 甲 does have a repayment dated 2012 in the ledger, so a row here would mean that the ledger
    // was read. fill still reports success.
    QVERIFY(datequeries::fill(f.session, 2012, 0));
    QVERIFY(f.listed().rows.isEmpty());
}

void TestDateQueries::lendingRecords_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QStringList>("names");
    // The lists grow from one period to the next and keep the order in which lendingRecords adds
    // its loans, because QCOMPARE checks the order of the names as well.
    const QStringList today = {QStringLiteral("今晨"), QStringLiteral("今晚")};
    const QStringList thisMonth =
        today + QStringList{QStringLiteral("昨晚"), QStringLiteral("明晨"), QStringLiteral("月初"),
                            QStringLiteral("月末")};
    const QStringList thisYear =
        thisMonth + QStringList{QStringLiteral("上月末"), QStringLiteral("下月初"),
                                QStringLiteral("年初"), QStringLiteral("年末")};
    QTest::newRow("today") << int(datequeries::LendingPeriod::Today) << today;
    QTest::newRow("this month") << int(datequeries::LendingPeriod::ThisMonth) << thisMonth;
    QTest::newRow("this year") << int(datequeries::LendingPeriod::ThisYear) << thisYear;
}

void TestDateQueries::lendingRecords()
{
    QFETCH(int, period);
    QFETCH(QStringList, names);
    QueryFixture f; // today is 5 March 2012
    // Each period from the first moment of its first day to the last moment of its last.
    f.addLoan({{ledger::名, QStringLiteral("今晨")}, {ledger::借, naiveTime(2012, 3, 5)}});
    // 23:59:59 on the 5th still counts as today. The loans of 23:59:59 on the 4th and of midnight
    // on the 6th belong only to the month and the year.
    f.addLoan(
        {{ledger::名, QStringLiteral("今晚")}, {ledger::借, naiveTime(2012, 3, 5, 23, 59, 59)}});
    f.addLoan(
        {{ledger::名, QStringLiteral("昨晚")}, {ledger::借, naiveTime(2012, 3, 4, 23, 59, 59)}});
    f.addLoan({{ledger::名, QStringLiteral("明晨")}, {ledger::借, naiveTime(2012, 3, 6)}});
    f.addLoan({{ledger::名, QStringLiteral("月初")}, {ledger::借, naiveTime(2012, 3, 1)}});
    f.addLoan(
        {{ledger::名, QStringLiteral("月末")}, {ledger::借, naiveTime(2012, 3, 31, 23, 59, 59)}});
    // The last second before 1 March, which in a leap year is on 29 February. It belongs to the
    // year but not to the month, as does 1 April below.
    f.addLoan(
        {{ledger::名, QStringLiteral("上月末")}, {ledger::借, naiveTime(2012, 2, 29, 23, 59, 59)}});
    f.addLoan({{ledger::名, QStringLiteral("下月初")}, {ledger::借, naiveTime(2012, 4, 1)}});
    f.addLoan({{ledger::名, QStringLiteral("年初")}, {ledger::借, naiveTime(2012, 1, 1)}});
    f.addLoan(
        {{ledger::名, QStringLiteral("年末")}, {ledger::借, naiveTime(2012, 12, 31, 23, 59, 59)}});
    // The neighbours of the year on either side, 2011-12-31 23:59:59 and 2013-01-01, appear in
    // none of the expected lists.
    f.addLoan({{ledger::名, QStringLiteral("去年末")},
               {ledger::借, naiveTime(2011, 12, 31, 23, 59, 59)}});
    f.addLoan({{ledger::名, QStringLiteral("明年初")}, {ledger::借, naiveTime(2013, 1, 1)}});
    QVERIFY(datequeries::fillLendingRecords(f.session, datequeries::LendingPeriod(period)));
    QCOMPARE(f.listed().column(QStringLiteral("客户名称")), names);
}

QTEST_GUILESS_MAIN(TestDateQueries)
#include "test_date_queries.moc"
