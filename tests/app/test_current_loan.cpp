/*
 * Checks the texts that currentLoanDisplay() makes from a ledger record, and the overdue count of
 * overdueDaysText(). The ledger cases open a store in the fixture's directory, add loans made from
 * ordinaryLoan() with some fields replaced, and read the resulting LoanDisplay. Which loan is
 * shown depends on session.currentRecord, which addLoan() moves to the loan it adds. Building the
 * display can also store the accrued interest in the session, so some cases check that figure too.
 */
#include "app/current_loan.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/values.h"
#include "platform/grid_source.h"
#include "tests/support/session_fixture.h"

#include <QTest>
#include <utility>
#include <vector>

namespace {

// Now is 5 March 2012, 9:00 (the fixture's clock).
struct LedgerFixture : SessionFixture
{
    // The store has to be open before a case calls addLoan(), which writes to it.
    LedgerFixture() { QVERIFY(ledger::openOrCreate(store, dir.path())); }

    // Adds a loan with the given fields after the ones already there and makes it current.
    int addLoan(const std::vector<std::pair<int, QVariant>>& values)
    {
        // The new blank record becomes the store's current one, so modify() fills it and
        // recordNumber() gives its number. Record 1 is the ledger's header, so the first loan is
        // record 2.
        store.addBlankRecord();
        // When a field occurs twice in the list the later value stands, which is how the cases
        // override ordinaryLoan() by appending.
        store.modify(values);
        session.currentRecord = store.recordNumber();
        return session.currentRecord;
    }

    // A rate table with one row long before any settled-to date, so the loan's interest is the
    // partial span up to today at that row's rate.
    bool writeRateTable(const QString& name, const QString& rate)
    {
        // One row of three columns: the starting date is in the first and the rate in the third.
        // The second is left unset.
        GridSource grid;
        grid.newTable(1, 3);
        grid.setCellText(1, 1, QStringLiteral("20000101"));
        grid.setCellText(1, 3, rate);
        // The file name has to equal the loan's sjy text, by which the table is looked up in the
        // data directory.
        return grid.save(session.dataDir().path(name));
    }
};

// Leaves out sjy, 保 and 展期, so a loan made from it alone has no rate table, guarantee date or
// extension. Cases append what they need.
std::vector<std::pair<int, QVariant>> ordinaryLoan()
{
    return {
        {ledger::名, QStringLiteral("张三")},
        {ledger::址, QStringLiteral("河东村三组")},
        {ledger::金, 1234567.5},
        {ledger::借, naiveTime(2010, 3, 5)},
        {ledger::到, naiveTime(2012, 3, 1)},
        {ledger::时, naiveTime(2014, 2, 2, 10, 30)},
        {ledger::息, 2345.6},
        {ledger::止, naiveTime(2012, 2, 4)},
        {ledger::科, qint64(101001000123)},
        {ledger::类, QStringLiteral("关注")},
        {ledger::旧类, QStringLiteral("逾期")},
        {ledger::式, QStringLiteral("信用")},
        {ledger::原金, 1500000.0},
        {ledger::利率, 6.5f},
        {ledger::性, QStringLiteral("个体")},
        {ledger::按揭, QStringLiteral("否")},
        {ledger::相片1, QByteArray("borrower")},
        {ledger::相片2, QByteArray("guarantor")},
    };
}

} // namespace

class TestCurrentLoan : public QObject
{
    Q_OBJECT

private slots:
    void overdueDays_data()
    {
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<QDateTime>("extension");
        QTest::addColumn<QString>("expected");

        const QDateTime unset = neverSetDate();
        // Whole 24-hour days are counted, not calendar dates: midnight on 4 March to 9:00 on 5
        // March is 33 hours, which gives 1.
        QTest::newRow("due yesterday") << naiveTime(2012, 3, 4) << unset << QStringLiteral("1天");
        QTest::newRow("due today") << naiveTime(2012, 3, 5) << unset << QStringLiteral("0天");
        // A due time equal to now already counts as reached and gives 0 days, not an empty text.
        QTest::newRow("due this very moment")
            << naiveTime(2012, 3, 5, 9) << unset << QStringLiteral("0天");
        // An hour ahead of now is not overdue yet, so the text is empty even though the date is
        // today's.
        QTest::newRow("due later today") << naiveTime(2012, 3, 5, 10) << unset << QString();
        QTest::newRow("due tomorrow") << naiveTime(2012, 3, 6) << unset << QString();
        // The dates are 366 days apart because of 29 February 2012, but noon to 9:00 is three
        // hours short, so 365 full days have passed.
        QTest::newRow("due a year ago")
            << naiveTime(2011, 3, 5, 12) << unset << QStringLiteral("365天");
        // Only an extension later than the due date counts. Taken from 1 February the result would
        // be 33 days, not 3.
        QTest::newRow("extension before due is ignored")
            << naiveTime(2012, 3, 2) << naiveTime(2012, 2, 1) << QStringLiteral("3天");
        QTest::newRow("extension on the due date")
            << naiveTime(2012, 3, 2) << naiveTime(2012, 3, 2) << QStringLiteral("3天");
        // Counted from the original due date this would be 64 days; the later extension replaces
        // it as the starting point.
        QTest::newRow("passed extension counts from itself")
            << naiveTime(2012, 1, 1) << naiveTime(2012, 3, 3) << QStringLiteral("2天");
        // The due date passed two months ago, but an extension still running means the loan is not
        // overdue.
        QTest::newRow("extension still ahead")
            << naiveTime(2012, 1, 1) << naiveTime(2012, 4, 1) << QString();
        QTest::newRow("empty extension date")
            << naiveTime(2012, 3, 2) << emptyDate() << QStringLiteral("3天");
        QTest::newRow("invalid extension date")
            << naiveTime(2012, 3, 2) << QDateTime() << QStringLiteral("3天");
    }

    void overdueDays()
    {
        QFETCH(QDateTime, due);
        QFETCH(QDateTime, extension);
        QFETCH(QString, expected);
        QCOMPARE(overdueDaysText(due, extension, naiveTime(2012, 3, 5, 9)), expected);
    }

    void loanWithRateTableShowsEveryTarget()
    {
        LedgerFixture f;
        QVERIFY(f.writeRateTable(QStringLiteral("利率表1"), QStringLiteral("6.5")));
        auto values = ordinaryLoan();
        values.push_back({ledger::sjy, QStringLiteral("利率表1")});
        // Replaces the 1234567.5 of ordinaryLoan(), since the later pair wins; the interest worked
        // out below rests on this amount.
        values.push_back({ledger::金, 12345.67});
        f.addLoan(values);

        const LoanDisplay d = currentLoanDisplay(f.session);
        QVERIFY(d.hasName);
        QCOMPARE(d.name, QStringLiteral("张三"));
        QCOMPARE(d.address, QStringLiteral("河东村三组"));
        QCOMPARE(d.account, QStringLiteral("101001000123"));
        // The balance is grouped by thousands, while the original amount is written without
        // separators.
        QCOMPARE(d.balance, QStringLiteral("12,345.67 元 原贷金额 1500000 元"));
        QCOMPARE(d.loanDate, QStringLiteral("2010年3月5日"));
        QCOMPARE(d.dueDate, QStringLiteral("2012年3月1日"));
        // The stored value is 10:30 on that day, but this text gives the date alone, unlike the
        // guarantee limit, which keeps its time.
        QCOMPARE(d.limitation, QStringLiteral("2014年2月2日"));
        QCOMPARE(d.interestPaid, QStringLiteral("2,345.6元"));
        QCOMPARE(d.loanClass, QStringLiteral("关注  (原四级: 逾期)"));
        QCOMPARE(d.method, QStringLiteral("信用"));
        QCOMPARE(d.guaranteeLimit, QString());
        // From midnight on 1 March to 9:00 on 5 March is 4 days and 9 hours, so 4.
        QCOMPARE(d.overdueDays, QStringLiteral("4天"));
        // 30 days (4 February settled, 5 February to 4 March) × 12345.67 × 6.5 ÷ 30000 = 80.2469
        QCOMPARE(f.session.AccruedInterest, 80.25f);
        QCOMPARE(d.interestLine, QStringLiteral("2012年2月4日    表外应收利息80.25"));
        QCOMPARE(d.rateLine, QStringLiteral("利率6.5‰执行利率表1"));
        QCOMPARE(d.borrowerPhoto, QByteArray("borrower"));
        QCOMPARE(d.guarantorPhoto, QByteArray("guarantor"));
        // Building the display must leave the store positioned on the loan shown.
        QCOMPARE(f.store.recordNumber(), f.session.currentRecord);
    }

    void interestAndRateLines_data()
    {
        QTest::addColumn<QString>("mortgage");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("interestLine");
        QTest::addColumn<QString>("rateLine");

        QTest::newRow("no rate table")
            << QStringLiteral("否") << QString()
            << QStringLiteral("2012年2月4日    未设定执行利率表") << QStringLiteral("利率6.5‰");
        // A missing table file is no error for the display: interest comes out as 0 and the rate
        // line still names the table.
        QTest::newRow("rate table file missing")
            << QStringLiteral("否") << QStringLiteral("利率表9")
            << QStringLiteral("2012年2月4日    表外应收利息0")
            << QStringLiteral("利率6.5‰执行利率表9");
        // For a mortgage the repayment method and the text of 第几期 take the place of interest, and
        // the table is left out although sjy names one.
        QTest::newRow("mortgage names no table")
            << QStringLiteral("是") << QStringLiteral("利率表9")
            << QStringLiteral("按揭还款方式 等额本息 已还款至2012年2月20日")
            << QStringLiteral("利率6.5‰");
    }

    void interestAndRateLines()
    {
        QFETCH(QString, mortgage);
        QFETCH(QString, table);
        LedgerFixture f;
        auto values = ordinaryLoan();
        values.push_back({ledger::按揭, mortgage});
        values.push_back({ledger::sjy, table});
        // Set for every row, so the rows that are not mortgages also show that these two fields
        // stay out of their lines.
        values.push_back({ledger::还款方式, QStringLiteral("等额本息")});
        values.push_back({ledger::第几期, QStringLiteral("2012年2月20日")});
        f.addLoan(values);

        const LoanDisplay d = currentLoanDisplay(f.session);
        QTEST(d.interestLine, "interestLine");
        QTEST(d.rateLine, "rateLine");
    }

    void mortgageLeavesTheInterestFigureAlone()
    {
        LedgerFixture f;
        auto values = ordinaryLoan();
        values.push_back({ledger::按揭, QStringLiteral("是")});
        f.addLoan(values);
        // A value no calculation here would give, so that an overwritten figure is noticed. For an
        // ordinary loan the display does replace it.
        f.session.AccruedInterest = 12.5f;
        currentLoanDisplay(f.session);
        QCOMPARE(f.session.AccruedInterest, 12.5f);
    }

    void guaranteeDateAndTimesOfDay()
    {
        LedgerFixture f;
        auto values = ordinaryLoan();
        // The zero minutes are left out of the text, while the hour and the 5 seconds are shown.
        values.push_back({ledger::保, naiveTime(2013, 6, 1, 8, 0, 5)});
        // Two days after the due date of 1 March, so it replaces it: 2 full days overdue, where
        // the due date would give 4.
        values.push_back({ledger::展期, naiveTime(2012, 3, 3)});
        f.addLoan(values);

        const LoanDisplay d = currentLoanDisplay(f.session);
        QCOMPARE(d.guaranteeLimit, QStringLiteral("2013年6月1日8时5秒"));
        QCOMPARE(d.extension, QStringLiteral("2012年3月3日"));
        QCOMPARE(d.overdueDays, QStringLiteral("2天"));

        // Writes straight to the store's current record, which is still the loan just added.
        f.store.write(ledger::保, emptyDate());
        QCOMPARE(currentLoanDisplay(f.session).guaranteeLimit, QString());
    }

    void datesWithoutValueAreShownEmpty_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("shown");

        // The interest line never becomes empty here: without a settled-to date only the date part
        // goes, and this tail with its leading spaces stays.
        const QString noTable = QStringLiteral("    未设定执行利率表");
        const struct
        {
            const char* name;
            int field;
            QString shownEmpty;
        } rows[] = {
            {"借款日期", ledger::借, QString()}, {"到期日期", ledger::到, QString()},
            {"诉讼时效", ledger::时, QString()}, {"息结止日", ledger::止, noTable},
            {"担保时效", ledger::保, QString()}, {"展期日期", ledger::展期, QString()},
        };
        // Two rows for each field, as a date never set and one left empty are different stored
        // values that must look the same.
        for (const auto& row : rows) {
            QTest::addRow("%s never set", row.name)
                << row.field << neverSetDate() << row.shownEmpty;
            QTest::addRow("%s left empty in the form", row.name)
                << row.field << emptyDate() << row.shownEmpty;
        }
        // The cast makes the streamed value an int, the type the column was declared with; QtTest
        // rejects a row whose type differs.
        QTest::newRow("展期日期 set")
            << int(ledger::展期) << naiveTime(2012, 3, 3) << QStringLiteral("2012年3月3日");
        QTest::newRow("息结止日 at a time of day") << int(ledger::止) << naiveTime(2012, 2, 4, 8)
                                                   << QStringLiteral("2012年2月4日8时") + noTable;
    }

    void datesWithoutValueAreShownEmpty()
    {
        QFETCH(int, field);
        QFETCH(QDateTime, value);
        LedgerFixture f;
        auto values = ordinaryLoan();
        values.push_back({field, value});
        f.addLoan(values);

        const LoanDisplay d = currentLoanDisplay(f.session);
        // Maps each field to the text that shows it, so one body serves every row. A field added
        // to the table needs an entry here too, since value() gives an empty string for an unknown
        // key.
        const QHash<int, QString> shown = {
            {ledger::借, d.loanDate},       {ledger::到, d.dueDate},
            {ledger::时, d.limitation},     {ledger::止, d.interestLine},
            {ledger::保, d.guaranteeLimit}, {ledger::展期, d.extension},
        };
        QTEST(shown.value(field), "shown");
        // Only the display changes: the ledger keeps what it holds.
        QCOMPARE(f.store.dateTime(field), value);
    }

    void recordWithoutNameShowsNothing_data()
    {
        QTest::addColumn<int>("record");
        // The header is record 1, the named loan 2 and the nameless one 3, so 9 lies past the end.
        QTest::newRow("header record") << 1;
        QTest::newRow("empty slot") << 3;
        QTest::newRow("beyond the ledger") << 9;
    }

    void recordWithoutNameShowsNothing()
    {
        QFETCH(int, record);
        LedgerFixture f;
        f.addLoan(ordinaryLoan());
        // Has an address and a photo but no name: the missing name alone must keep both out of the
        // display.
        f.addLoan({{ledger::址, QStringLiteral("河东村")}, {ledger::相片1, QByteArray("x")}});
        // Has to follow the addLoan() calls, since each of them moves currentRecord.
        f.session.currentRecord = record;

        const LoanDisplay d = currentLoanDisplay(f.session);
        QVERIFY(!d.hasName);
        QVERIFY(d.address.isEmpty());
        QVERIFY(d.borrowerPhoto.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCurrentLoan)
#include "test_current_loan.moc"
