#include "data/ledger.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "lists/list_table.h"
#include "lists/spreadsheet_export.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTest>

namespace {

// A list table, keyed as every list table is, of two records: a whole number, a text with the
// characters that HTML must escape, a real, a date with and without a time of day, and an empty
// and a filled text. Between them lies a record marked deleted, which no export may show.
bool makeSmallList(const QString& path, const Clock& clock)
{
    RecordStore store(&clock);
    const QVector<FieldDef> fields = {
        {QStringLiteral("贷款科目"), FieldType::Int64, 0},
        {QStringLiteral("客户名称"), FieldType::Text, 20},
        {QStringLiteral("借款金额"), FieldType::Double, 0},
        {QStringLiteral("借款日期"), FieldType::DateTime, 0},
        {QStringLiteral("用途"), FieldType::Text, 20},
    };
    const QString password = tablekeys::ledgerPassword();
    if (!store.create(path, fields, password) || !store.open(path, QStringLiteral("t"), password))
        return false;
    return store.addRecord(
               {qint64(101), QStringLiteral("张三"), 1234.5, naiveTime(2012, 3, 5), QString()}) &&
           store.addRecord({qint64(103), QStringLiteral("王五"), 9.0, naiveTime(2012, 1, 1),
                            QStringLiteral("删除")}) &&
           store.deleteRecord() &&
           store.addRecord({qint64(102), QStringLiteral("李四&<b>"), 0.1 + 0.2,
                            naiveTime(2012, 3, 5, 8, 30, 15), QStringLiteral("种植")});
}

QString fixture(const QString& name)
{
    return QDir(qEnvironmentVariable("TALIBORN_TEST_SOURCE_DIR"))
        .filePath(QStringLiteral("tests/lists/fixtures/") + name);
}

QByteArray unzipped(const QString& archive, const QString& member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

} // namespace

class TestSpreadsheetExport : public QObject
{
    Q_OBJECT

private slots:
    void htmlSheetMatchesTheFormatByteForByte();
    void outputPathFollowsTheEnteredName_data();
    void outputPathFollowsTheEnteredName();
    void workbookHoldsTheSameCells();
    void exportGivesLedgerNamesDisplayNames();
    void cancelledNameWritesNothing();
    void failedExportLeavesAnEarlierFileAsItWas_data();
    void failedExportLeavesAnEarlierFileAsItWas();
};

void TestSpreadsheetExport::htmlSheetMatchesTheFormatByteForByte()
{
    SessionFixture f;
    const QString table = f.path(QStringLiteral("xdqd.qmv"));
    QVERIFY(makeSmallList(table, f.clock));
    const QString out = f.path(QStringLiteral("清单.xls"));
    QString error;
    QVERIFY2(spreadsheet::writeListTable(table, out, &error), qPrintable(error));
    QCOMPARE(readBytes(out), readBytes(fixture(QStringLiteral("list_export.xls"))));
}

void TestSpreadsheetExport::outputPathFollowsTheEnteredName_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain name") << QStringLiteral("/d/电子表格1")
                                << QStringLiteral("/d/电子表格1.xls");
    QTest::newRow("xls kept") << QStringLiteral("/d/a.xls") << QStringLiteral("/d/a.xls");
    QTest::newRow("xls in capitals kept")
        << QStringLiteral("/d/A.XLS") << QStringLiteral("/d/A.XLS");
    QTest::newRow("xls inside the name")
        << QStringLiteral("/d/a.xls.bak") << QStringLiteral("/d/a.xls.bak.xls");
    QTest::newRow("xlsx kept") << QStringLiteral("/d/a.xlsx") << QStringLiteral("/d/a.xlsx");
    QTest::newRow("xlsx in capitals kept")
        << QStringLiteral("/d/A.XLSX") << QStringLiteral("/d/A.XLSX");
}

void TestSpreadsheetExport::outputPathFollowsTheEnteredName()
{
    QFETCH(QString, entered);
    QFETCH(QString, written);
    QCOMPARE(spreadsheet::outputPath(entered), written);
}

void TestSpreadsheetExport::workbookHoldsTheSameCells()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed");
    SessionFixture f;
    const QString table = f.path(QStringLiteral("xdqd.qmv"));
    QVERIFY(makeSmallList(table, f.clock));
    const QString out = f.path(QStringLiteral("清单.xlsx"));
    QString error;
    QVERIFY2(spreadsheet::writeListTable(table, out, &error), qPrintable(error));

    const QString sheet =
        QString::fromUtf8(unzipped(out, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QString strings =
        QString::fromUtf8(unzipped(out, QStringLiteral("xl/sharedStrings.xml")));
    const QString cells = sheet + strings;
    for (const QString& text : {QStringLiteral("贷款科目"), QStringLiteral("用途"),
                                QStringLiteral("张三"), QStringLiteral("李四&amp;&lt;b&gt;"),
                                QStringLiteral("2012年3月5日8时30分15秒"), QStringLiteral("种植")})
        QVERIFY2(cells.contains(text), qPrintable(text));
    QVERIFY(!cells.contains(QStringLiteral("王五")));
    QVERIFY(!sheet.contains(QStringLiteral("<v>103</v>")));
    // Numbers are numbers: A2 and C2 carry values, not strings.
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"A2\"><v>101</v></c>")));
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"C2\"><v>1234.5</v></c>")));
    // The empty text of row 2 is a blank cell.
    QVERIFY(!sheet.contains(QStringLiteral("r=\"E2\"")));
    QVERIFY(sheet.contains(QStringLiteral("r=\"E3\"")));
}

void TestSpreadsheetExport::exportGivesLedgerNamesDisplayNames()
{
    // A list that kept the ledger names (the guarantee sort's).
    SessionFixture f;
    QVERIFY(ledger::openOrCreate(f.store, f.session.dataDir().root()));
    QVERIFY(f.store.addBlankRecord() &&
            f.store.modify({{ledger::名, QStringLiteral("王五")}, {ledger::金, 5.0}}));
    QVERIFY(listtable::copyToListTable(f.session, listtable::hasName,
                                       {QStringLiteral("名"), QStringLiteral("金"),
                                        QStringLiteral("用途"), QStringLiteral("保")}));
    QVERIFY(listtable::prepareListTable(f.session)); // 名 and 金 get list names, 用途 and 保 not

    const QString entered = f.path(QStringLiteral("导出"));
    f.prompts.answerText(entered);
    spreadsheet::exportList(f.session, f.dir.path());

    QCOMPARE(f.prompts.shown().size(), 2);
    const auto& input = f.prompts.shown().at(0);
    QCOMPARE(input.title, QStringLiteral("请输入:欲保存的电子表格名称"));
    QCOMPARE(input.text,
             QStringLiteral("注意:请记清文件的全路径如果已存在相同名称的电子表格将会被覆盖"));
    QCOMPARE(input.detail, QDir::toNativeSeparators(f.dir.path() + QStringLiteral("/电子表格1")));
    QCOMPARE(f.prompts.shown().at(1).text, QStringLiteral("已转换"));
    QCOMPARE(f.store.current(), ledger::kAlias);

    const QString html =
        QStringDecoder("GB18030").decode(readBytes(entered + QStringLiteral(".xls")));
    QVERIFY(html.contains(QStringLiteral(">客户名称</td>")));
    QVERIFY(html.contains(QStringLiteral(">贷款用途</td>")));
    QVERIFY(html.contains(QStringLiteral(">担保时效</td>")));
    QVERIFY(html.contains(QStringLiteral("style='height:15.75pt'>王五</td>")));
}

void TestSpreadsheetExport::cancelledNameWritesNothing()
{
    SessionFixture f;
    QVERIFY(makeSmallList(f.path(QStringLiteral("xdqd.qmv")), f.clock));
    QVERIFY(ledger::openOrCreate(f.store, f.session.dataDir().root()));
    f.prompts.answerText(std::nullopt);
    spreadsheet::exportList(f.session, f.dir.path());
    QCOMPARE(f.prompts.shown().size(), 1);
    QVERIFY(QDir(f.dir.path()).entryList({QStringLiteral("*.xls*")}).isEmpty());
}

void TestSpreadsheetExport::failedExportLeavesAnEarlierFileAsItWas_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("written");
    QTest::newRow("spreadsheet") << QStringLiteral("旧表") << QStringLiteral("旧表.xls");
    QTest::newRow("workbook") << QStringLiteral("旧表.xlsx") << QStringLiteral("旧表.xlsx");
}

void TestSpreadsheetExport::failedExportLeavesAnEarlierFileAsItWas()
{
    QFETCH(QString, entered);
    QFETCH(QString, written);
    // There is no list table to export.
    SessionFixture f;
    QVERIFY(ledger::openOrCreate(f.store, f.session.dataDir().root()));
    writeBytes(f.path(written), "earlier");
    f.prompts.answerText(f.path(entered));
    spreadsheet::exportList(f.session, f.dir.path());
    QCOMPARE(f.prompts.shownTexts().last(), QStringLiteral("转换失败"));
    QCOMPARE(readBytes(f.path(written)), QByteArray("earlier"));
    QCOMPARE(QDir(f.dir.path()).entryList({QStringLiteral("旧表*")}), QStringList{written});
    QCOMPARE(f.store.current(), ledger::kAlias);
}

QTEST_GUILESS_MAIN(TestSpreadsheetExport)
#include "test_spreadsheet_export.moc"
