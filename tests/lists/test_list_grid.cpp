/*
 * Checks how listgrid::build turns the session's list table into a GridSource with a caption row,
 * the loans and a totals row. A test fills a ledger, copies it to the list table, sets session
 * fields such as ListMode, ListKind, FormMode or RemarksColumn, and then builds the grid and
 * compares texts, widths and styles. The session fields must be set before build, because captions
 * and widths follow them and build resets some of them. Grid rows and columns count from 1, so
 * loans start at row 2 and totals stand in the last row.
 */
#include "data/ledger.h"
#include "data/session.h"
#include "data/table_feed.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "lists/list_grid.h"
#include "lists/list_table.h"
#include "lists/standard_lists.h"
#include "platform/grid_source.h"
#include "tests/support/session_fixture.h"

#include <QTest>

namespace {

// One loan as makeList writes it to the ledger. In a standard list the balance becomes column 3,
// the loan date column 4, the principal column 13 and the interest column 14; columns 3, 13 and 14
// are the ones with totals.
struct TestLoan
{
    // Must not be empty, because makeList copies with listtable::hasName, which leaves nameless
    // records out of the list.
    QString name;
    double balance;
    double principal; // b
    double interest;  // x
    double extra;     // 息, the column-21 field of the forecast case
    QDateTime loanDate;
};

// A ledger of the given loans, listed with the fields into a prepared list table.
bool makeList(SessionFixture& f, const QVector<TestLoan>& loans, const QStringList& fields)
{
    // Failures go back to the caller as false, since QVERIFY returns without a value and cannot be
    // used in a function that returns bool.
    if (!ledger::openOrCreate(f.store, f.session.dataDir().root()))
        return false;
    // The loans are committed before copyToListTable reads the ledger. The && chain at the end
    // keeps the order commit, copy, prepare and stops at the first step that fails.
    Transaction adding(f.store);
    for (const TestLoan& loan : loans) {
        // modify writes to the record that addBlankRecord has just added, so the two calls must
        // stay paired for each loan.
        if (!f.store.addBlankRecord() || !f.store.modify({{ledger::名, loan.name},
                                                          {ledger::金, loan.balance},
                                                          {ledger::b, loan.principal},
                                                          {ledger::x, loan.interest},
                                                          {ledger::息, loan.extra},
                                                          {ledger::借, loan.loanDate}}))
            return false;
    }
    return adding.commit() && listtable::copyToListTable(f.session, listtable::hasName, fields) &&
           listtable::prepareListTable(f.session);
}

// The fractions are exact in binary, so the expected totals can be compared as text: 1000.5 +
// 2000.25 = 3000.75, 100 + 200 = 300, 10 + 20 = 30 and 1.25 + 2.5 = 3.75. Changing a value here
// changes the totals expected in several tests.
const QVector<TestLoan> kTwoLoans = {
    {QStringLiteral("张三"), 1000.5, 100, 10, 1.25, naiveTime(2012, 3, 5)},
    {QStringLiteral("李四"), 2000.25, 200, 20, 2.5, naiveTime(2013, 1, 1)},
};

QStringList customFields(int count)
{
    // 科 名 金, then the standard fields from 到 on with 借 put in as column 13.
    QStringList fields = {QStringLiteral("科"), QStringLiteral("名"), QStringLiteral("金")};
    // mid(4) skips 科 名 金 借. The next nine standard fields fill columns 4 to 12, so the principal
    // moves from column 13 to 12; 借 then takes column 13, and the interest keeps column 14.
    for (const QString& field : listtable::standardFields().mid(4)) {
        if (fields.size() == 12)
            fields << QStringLiteral("借");
        fields << field;
    }
    // Cutting at 12 ends the list just before 借, at 13 just after it, and at 14 after the
    // interest. Twenty is the longest list this can give.
    return fields.mid(0, count);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot of the same name, so the two names must be changed together.
class TestListGrid : public QObject
{
    Q_OBJECT

private slots:
    void emptyLedgerShowsCaptionsAndZeroTotals();
    void standardListHasCaptionsTotalsAndAlignment();
    void column21FollowsTheContext_data();
    void column21FollowsTheContext();
    void customListOfThreeColumns();
    void customListTotalsWhateverStandsInColumns13And14_data();
    void customListTotalsWhateverStandsInColumns13And14();
    void customColumnsShowWholeAccountsAndDates_data();
    void customColumnsShowWholeAccountsAndDates();
    void forecastTotalsColumn21();
    void guaranteeListIsReadKeyed();
    void rowsReadFromTheTableMatchAFullRead();
};

void TestListGrid::emptyLedgerShowsCaptionsAndZeroTotals()
{
    SessionFixture f;
    QVERIFY(makeList(f, {}, listtable::standardFields()));
    GridSource source;
    QVERIFY(listgrid::build(f.session, source));
    // With no loans, just the caption row and the totals row remain, which puts the totals in row
    // 2.
    QCOMPARE(source.rowCount(), 2);
    QCOMPARE(source.columnCount(), 20);
    QCOMPARE(source.cellText(1, 2), QStringLiteral("客户名称"));
    QCOMPARE(source.cellText(2, 1), QStringLiteral("合计"));
    QCOMPARE(source.cellText(2, 3), QStringLiteral("0"));
    QCOMPARE(source.cellText(2, 13), QStringLiteral("0"));
    QCOMPARE(source.cellText(2, 14), QStringLiteral("0"));
}

void TestListGrid::standardListHasCaptionsTotalsAndAlignment()
{
    SessionFixture f;
    QVERIFY(makeList(f, kTwoLoans, listtable::standardFields()));
    // Any text will do here: the last check of this test expects build to have emptied ListKind,
    // so that the kind does not carry over to the next list.
    f.session.ListKind = QStringLiteral("其他");
    GridSource source;
    QVERIFY(listgrid::build(f.session, source));

    // One caption row, two loans and one totals row.
    QCOMPARE(source.rowCount(), 4);
    QStringList captions;
    for (int column = 1; column <= source.columnCount(); ++column)
        captions << source.cellText(1, column);
    QCOMPARE(captions, QStringList({QStringLiteral("科目"),
                                    QStringLiteral("客户名称"),
                                    QStringLiteral("贷 款 金 额"),
                                    QStringLiteral("借  款  日  期"),
                                    QStringLiteral("到  期  日  期"),
                                    QStringLiteral("时  效  日  期"),
                                    QStringLiteral("息  止  日  期"),
                                    QStringLiteral("五级分类"),
                                    QStringLiteral("方式"),
                                    QStringLiteral("四级分类"),
                                    QStringLiteral("用途"),
                                    QStringLiteral("管户员"),
                                    QStringLiteral("本年还本"),
                                    QStringLiteral("本年付息"),
                                    QStringLiteral("所属行业"),
                                    QStringLiteral("贷款种类"),
                                    QStringLiteral("客户性质"),
                                    QStringLiteral("抵债资产"),
                                    QStringLiteral(" 地  址  电  话"),
                                    QStringLiteral("是否按揭")}));
    QCOMPARE(source.columnWidth(1), 270); // a whole account number fits
    for (int column = 4; column <= 7; ++column)
        QCOMPARE(source.columnWidth(column), 270); // a whole date fits
    QCOMPARE(source.columnWidth(19), 400);
    QCOMPARE(source.cellText(2, 2), QStringLiteral("张三"));
    // Row 3 is the second loan. Its date is shown without leading zeros in month and day.
    QCOMPARE(source.cellText(3, 4), QStringLiteral("2013年1月1日"));
    QCOMPARE(source.cellText(4, 1), QStringLiteral("合计"));
    QCOMPARE(source.cellText(4, 3), QStringLiteral("3000.75"));
    QCOMPARE(source.cellText(4, 13), QStringLiteral("300"));
    QCOMPARE(source.cellText(4, 14), QStringLiteral("30"));
    QCOMPARE(source.headerRows(), 1);
    QCOMPARE(source.headerColumns(), 3);
    // The totalled columns have the same alignment in the caption row and the totals row, while
    // the name cell checked below keeps 0.
    for (int column : {3, 13, 14}) {
        QCOMPARE(source.style(1, column).alignment, 6);
        QCOMPARE(source.style(4, column).alignment, 6);
    }
    QCOMPARE(source.style(2, 2).alignment, 0);
    // Column 5 is the due date, which makeList does not fill, so the text format is expected even
    // where the loan has no value.
    QCOMPARE(source.style(3, 5).format, CellFormat::Text);
    QVERIFY(f.session.ListKind.isEmpty());
}

void TestListGrid::column21FollowsTheContext_data()
{
    // The first four columns are session values set before build, and fieldCount chooses between
    // 20 and 21 fields. The rest is what column 21 and RemarksColumn should hold afterwards.
    QTest::addColumn<int>("listMode");
    QTest::addColumn<bool>("extension");
    QTest::addColumn<bool>("remarks");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("remarksAfter");

    const QString none;
    QTest::newRow("repayment year 6407 clears remarks")
        << 6407 << false << true << none << 21 << QStringLiteral("还  款  记  录") << 400 << false;
    QTest::newRow("repayment year 6409")
        << 6409 << false << false << none << 21 << QStringLiteral("还  款  记  录") << 400 << false;
    QTest::newRow("guarantee 1278 clears remarks")
        << 1278 << false << true << none << 21 << QStringLiteral("担  保  时  效") << 400 << false;
    QTest::newRow("extension clears remarks")
        << 0 << true << true << none << 21 << QStringLiteral("展  期  日  期") << 400 << false;
    QTest::newRow("remarks after an item search")
        << 0 << false << true << none << 21 << QStringLiteral("备       注") << 400 << true;
    // Two settings meet here: the caption comes from the kind 测息, but the width of 400 and the
    // remarks flag stay as in the remarks case above.
    QTest::newRow("forecast after an item search keeps the wide column")
        << 0 << false << true << QStringLiteral("测息") << 21 << QStringLiteral("应收未收利息")
        << 400 << true;
    // This kind changes the caption alone. The width stays 0, the same value the twenty-column
    // case below reads for a column that does not exist.
    QTest::newRow("instalments") << 0 << false << false << QStringLiteral("第几期") << 21
                                 << QStringLiteral("按揭还至日期") << 0 << false;
    // Every setting is switched on, yet column 21 must stay without caption or width. The last
    // value is not compared, because the test checks RemarksColumn for 21 fields only.
    QTest::newRow("twenty columns ignore the column-21 steps")
        << 6407 << true << true << QStringLiteral("测息") << 20 << QString() << 0 << false;
}

void TestListGrid::column21FollowsTheContext()
{
    QFETCH(int, listMode);
    QFETCH(bool, extension);
    QFETCH(bool, remarks);
    QFETCH(QString, kind);
    QFETCH(int, fieldCount);
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(bool, remarksAfter);

    SessionFixture f;
    // The extra field is 展期 in all 21-column cases, so the differing captions can come only from
    // the session values and not from the field itself.
    const QStringList fields = fieldCount == 21
                                   ? listtable::standardFieldsWith(QStringLiteral("展期"))
                                   : listtable::standardFields();
    QVERIFY(makeList(f, kTwoLoans, fields));
    f.session.ListMode = listMode;
    f.session.ExtensionColumn = extension;
    f.session.RemarksColumn = remarks;
    f.session.ListKind = kind;
    GridSource source;
    QVERIFY(listgrid::build(f.session, source));

    QCOMPARE(source.columnCount(), fieldCount);
    QCOMPARE(source.cellText(1, 21), caption);
    QCOMPARE(source.columnWidth(21), width);
    // Column 20 must keep its standard caption whatever happens to column 21.
    QCOMPARE(source.cellText(1, 20), QStringLiteral("是否按揭"));
    if (fieldCount == 21)
        QCOMPARE(f.session.RemarksColumn, remarksAfter);
}

void TestListGrid::customListOfThreeColumns()
{
    SessionFixture f;
    QVERIFY(makeList(f, kTwoLoans, customFields(3)));
    // Set after the list is made and before build. It selects the custom captions, which differ
    // from the standard ones even for the same field: 科 目 instead of 科目, and 借 款 金 额 instead of 贷
    // 款 金 额.
    f.session.FormMode = listgrid::kCustomColumns;
    GridSource source;
    QVERIFY(listgrid::build(f.session, source));

    QCOMPARE(source.columnCount(), 3);
    QCOMPARE(source.rowCount(), 4);
    QCOMPARE(source.cellText(1, 1), QStringLiteral("科 目"));
    QCOMPARE(source.cellText(1, 2), QStringLiteral("客户名称"));
    QCOMPARE(source.cellText(1, 3), QStringLiteral("借 款 金 额"));
    QCOMPARE(source.columnWidth(2), 180);
    QCOMPARE(source.cellText(4, 3), QStringLiteral("3000.75"));
}

void TestListGrid::customListTotalsWhateverStandsInColumns13And14_data()
{
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QString>("total13");
    QTest::addColumn<QString>("total14");

    // Column 13 holds the loan dates (2012 + 2013 as numbers), column 14 the interest collected.
    QTest::newRow("fourteen columns") << 14 << QStringLiteral("4025") << QStringLiteral("30");
    // The list ends with 借, so column 14 does not exist and its total reads back as empty text.
    QTest::newRow("thirteen columns") << 13 << QStringLiteral("4025") << QString();
    // The principal stands in column 12 here and gets no total, since totals go by column position
    // and not by field.
    QTest::newRow("twelve columns total only the balance") << 12 << QString() << QString();
}

void TestListGrid::customListTotalsWhateverStandsInColumns13And14()
{
    QFETCH(int, fieldCount);
    QFETCH(QString, total13);
    QFETCH(QString, total14);

    SessionFixture f;
    QVERIFY(makeList(f, kTwoLoans, customFields(fieldCount)));
    f.session.FormMode = listgrid::kCustomColumns;
    GridSource source;
    QVERIFY(listgrid::build(f.session, source));

    QCOMPARE(source.columnCount(), fieldCount);
    QCOMPARE(source.cellText(1, 13),
             fieldCount >= 13 ? QStringLiteral("借  款  日  期") : QString());
    QCOMPARE(source.cellText(4, 3), QStringLiteral("3000.75"));
    // A date counts as the number its text begins with: 2012年3月5日 gives 2012 and 2013年1月1日 gives
    // 2013, together 4025.
    QCOMPARE(source.cellText(4, 13), total13);
    QCOMPARE(source.cellText(4, 14), total14);
    if (fieldCount >= 13)
        QCOMPARE(source.style(4, 13).alignment, 6);
}

void TestListGrid::customColumnsShowWholeAccountsAndDates_data()
{
    QTest::addColumn<QStringList>("fields");
    // Column numbers, counted from 1, whose width must be enough for a whole date.
    QTest::addColumn<QList<int>>("dateColumns");

    standardlists::CustomChoice all;
    all.fill(true);
    // 借 到 时 止, then 保 and 展期 as columns 19 and 20.
    QTest::newRow("custom list of every box")
        << standardlists::customFields(all) << QList<int>{4, 5, 6, 7, 19, 20};
    // 约 in column 6 counts as a date column too; 笔记 in column 7 is left out of the expected
    // widths.
    QTest::newRow("reminder listing")
        << QStringList{QStringLiteral("科"),  QStringLiteral("名"), QStringLiteral("金"),
                       QStringLiteral("借"),  QStringLiteral("到"), QStringLiteral("约"),
                       QStringLiteral("笔记")}
        << QList<int>{4, 5, 6};
}

void TestListGrid::customColumnsShowWholeAccountsAndDates()
{
    QFETCH(QStringList, fields);
    QFETCH(QList<int>, dateColumns);

    SessionFixture f;
    QVERIFY(makeList(f, kTwoLoans, fields));
    f.session.FormMode = listgrid::kCustomColumns;
    GridSource source;
    QVERIFY(listgrid::build(f.session, source));
    QCOMPARE(source.columnWidth(1), 270);
    // The caption serves as the failure message, so a failing run names the column that is too
    // narrow.
    for (int column : dateColumns)
        QVERIFY2(source.columnWidth(column) == 270, qPrintable(source.cellText(1, column)));
}

void TestListGrid::forecastTotalsColumn21()
{
    SessionFixture f;
    // 息 becomes column 21 and receives the extra amounts, 1.25 and 2.5, which a list of the kind
    // 测息 adds up to 3.75.
    QVERIFY(makeList(f, kTwoLoans, listtable::standardFieldsWith(QStringLiteral("息"))));
    f.session.ListKind = QStringLiteral("测息");
    GridSource source;
    QVERIFY(listgrid::build(f.session, source));
    QCOMPARE(source.cellText(4, 21), QStringLiteral("3.75"));
    QCOMPARE(source.cellText(1, 21), QStringLiteral("应收未收利息"));
    QVERIFY(f.session.ListKind.isEmpty());
}

void TestListGrid::guaranteeListIsReadKeyed()
{
    // The guarantee sort lists without preparing: ledger names remain, and the table stays keyed
    // while the grid reads it.
    SessionFixture f;
    // makeList cannot be used here, as it would also run prepareListTable and rename the fields.
    QVERIFY(ledger::openOrCreate(f.store, f.session.dataDir().root()));
    QVERIFY(f.store.addBlankRecord() &&
            f.store.modify({{ledger::名, QStringLiteral("王五")}, {ledger::金, 5.0}}));
    QVERIFY(listtable::copyToListTable(f.session, listtable::hasName,
                                       listtable::standardFieldsWith(QStringLiteral("保"))));

    f.session.ListMode = 1278;
    GridSource source;
    QVERIFY(listgrid::build(f.session, source));
    // Checked after build, so it proves that reading did not leave a plain file behind. The next
    // check expects the ledger to be the current table again.
    QVERIFY(RecordStore::isEncrypted(listtable::path(f.session)));
    QCOMPARE(f.store.current(), ledger::kAlias);
    QCOMPARE(source.cellText(2, 2), QStringLiteral("王五"));
    QCOMPARE(source.cellText(1, 21), QStringLiteral("担  保  时  效"));
}

void TestListGrid::rowsReadFromTheTableMatchAFullRead()
{
    // Several blocks of rows, with odd amounts whose texts must total as shown, and one record
    // marked deleted in the list table, which no list shows.
    SessionFixture f;
    QVector<TestLoan> loans;
    // The thirds, sevenths and so on of 1.0 / (i + 2) have no finite decimal form, so a sum of the
    // stored numbers can differ from a sum of the shown texts. Days run from 1 to 28, which every
    // month has.
    for (int i = 1; i <= 300; ++i)
        loans.append({QStringLiteral("户%1").arg(i), i * 1000.37 + 0.1, i * 0.01, 1.0 / (i + 2), 0,
                      naiveTime(2010 + i % 7, 1 + i % 12, 1 + i % 28)});
    QVERIFY(makeList(f, loans, listtable::standardFields()));
    {
        // The inner block closes this store before the feed and the grid open the same file.
        RecordStore list;
        QVERIFY(
            list.open(listtable::path(f.session), listtable::kAlias, tablekeys::ledgerPassword()));
        QVERIFY(list.goTo(170) && list.deleteRecord());
    }
    QVector<QStringList> expected;
    {
        TableFeed feed(listtable::path(f.session), tablekeys::ledgerPassword());
        QStringList record;
        while (feed.next(&record))
            expected.append(record);
        // The loop ends when next returns false, so the error text is what tells a complete read
        // from a broken one.
        QVERIFY(feed.error().isEmpty());
    }
    QCOMPARE(expected.size(), 299);

    GridSource source;
    QVERIFY(listgrid::build(f.session, source));
    // 299 remaining records plus the caption row and the totals row.
    QCOMPARE(source.rowCount(), 301);
    QCOMPARE(source.columnCount(), 20);
    // Going from the last loan row back to the first means the grid must serve rows in any order,
    // not just rising. Row 2 belongs to expected.at(0) and row 300 to expected.at(298).
    for (int row = 300; row >= 2; --row) {
        QStringList cells;
        for (int column = 1; column <= 20; ++column)
            cells.append(source.cellText(row, column));
        QCOMPARE(cells, expected.at(row - 2));
    }
    for (int column : {3, 13, 14}) {
        // The total is taken from the texts in the order of the records, as rounding in a
        // floating-point sum depends on that order.
        double total = 0;
        for (const QStringList& record : expected)
            total += textToNumber(record.at(column - 1));
        QCOMPARE(source.cellText(301, column), numberText(total));
    }
    QCOMPARE(source.cellText(301, 1), QStringLiteral("合计"));
    QCOMPARE(source.cellText(301, 2), QString());
}

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included below it.
// No window is opened, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestListGrid)
#include "test_list_grid.moc"
