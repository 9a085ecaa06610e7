#include "data/cell_input.h"
#include "data/record_store.h"
#include "data/table_feed.h"
#include "platform/clock.h"
#include "platform/grid_source.h"
#include "tests/support/session_fixture.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kPassword = QStringLiteral("7654321");

QVector<FieldDef> everyType()
{
    return {
        {QStringLiteral("名"), FieldType::Text, 10},
        {QStringLiteral("by"), FieldType::Byte, 0},
        {QStringLiteral("sh"), FieldType::Short, 0},
        {QStringLiteral("jl"), FieldType::Int, 0},
        {QStringLiteral("科"), FieldType::Int64, 0},
        {QStringLiteral("利率"), FieldType::Float, 0},
        {QStringLiteral("金"), FieldType::Double, 0},
        {QStringLiteral("ok"), FieldType::Bool, 0},
        {QStringLiteral("借"), FieldType::DateTime, 0},
        {QStringLiteral("备"), FieldType::Memo, 0},
        {QStringLiteral("相片"), FieldType::Bytes, 0},
    };
}

QStringList allFields(TableFeed& feed)
{
    QStringList fields;
    return feed.next(&fields) ? fields : QStringList{QStringLiteral("<end>")};
}

} // namespace

class TestTableFeed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void yieldsEveryTypeAsTheProgramWritesIt();
    void appendsToAGrid();
    void unopenableTables_data();
    void unopenableTables();
    void normalizeCellInput_data();
    void normalizeCellInput();

private:
    QString m_path;
    QTemporaryDir m_dir;
    FixedClock m_clock{naiveTime(2012, 3, 5, 9, 30)};
};

// Three loans: a full one, a deleted one, and a blank one.
void TestTableFeed::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("xdqd.qmv"));
    RecordStore store(&m_clock);
    QVERIFY(store.create(m_path, everyType(), kPassword));
    QVERIFY(store.open(m_path, QStringLiteral("xdqd"), kPassword));
    QVERIFY(store.addRecord({QStringLiteral("张三"), 200, -5, 123456, qint64(9007199254740993LL),
                             5.1f, 1234567.125, true, naiveTime(2012, 3, 5, 8, 30),
                             QStringLiteral("第一行\n第二行"), QByteArray("\x01\x02", 2)}));
    QVERIFY(store.addRecord({QStringLiteral("已删")}));
    QVERIFY(store.deleteRecord());
    QVERIFY(store.addBlankRecord());
    store.closeAll();
}

void TestTableFeed::yieldsEveryTypeAsTheProgramWritesIt()
{
    TableFeed feed(m_path, kPassword);
    QVERIFY2(feed.isOpen(), qPrintable(feed.error()));
    QCOMPARE(
        allFields(feed),
        (QStringList{QStringLiteral("张三"), QStringLiteral("200"), QStringLiteral("-5"),
                     QStringLiteral("123456"), QStringLiteral("9007199254740993"),
                     QStringLiteral("5.1"), QStringLiteral("1234567.125"), QStringLiteral("1"),
                     QStringLiteral("2012年3月5日"), QStringLiteral("第一行\n第二行"), QString()}));
    // The deleted record is skipped; the blank one shows each type's blank value.
    QCOMPARE(
        allFields(feed),
        (QStringList{QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                     QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                     QStringLiteral("0"), QStringLiteral("1899年12月30日"), QString(), QString()}));
    QCOMPARE(allFields(feed), QStringList{QStringLiteral("<end>")});
    QCOMPARE(allFields(feed), QStringList{QStringLiteral("<end>")});
    QCOMPARE(feed.error(), QString());
}

void TestTableFeed::appendsToAGrid()
{
    GridSource grid;
    grid.newTable(1, 3);
    grid.setCellText(1, 1, QStringLiteral("客户"));
    {
        TableFeed feed(m_path, kPassword);
        QCOMPARE(grid.appendFromFeed(feed), 2);
    }
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.columnCount(), everyType().size());
    QCOMPARE(grid.cellText(2, 1), QStringLiteral("张三"));
    QCOMPARE(grid.cellText(3, 9), QStringLiteral("1899年12月30日"));

    // With the feed gone the table is free again: another store can open it for writing.
    RecordStore store(&m_clock);
    QVERIFY(store.open(m_path, QStringLiteral("again"), kPassword));
    QVERIFY(store.write(1, QStringLiteral("张三")));
}

void TestTableFeed::unopenableTables_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::newRow("missing file") << QStringLiteral("nosuch.qmv") << kPassword;
    QTest::newRow("wrong password") << QStringLiteral("xdqd.qmv") << QStringLiteral("1234567");
}

void TestTableFeed::unopenableTables()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    TableFeed feed(m_dir.filePath(name), password);
    QVERIFY(!feed.isOpen());
    QVERIFY(!feed.error().isEmpty());
    QStringList fields{QStringLiteral("untouched")};
    QVERIFY(!feed.next(&fields));
    QCOMPARE(fields, QStringList{QStringLiteral("untouched")});
}

void TestTableFeed::normalizeCellInput_data()
{
    QTest::addColumn<CellFormat>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char* name, CellFormat format, const QString& typed,
                        const QString& expected) {
        QTest::newRow(name) << format << typed << expected;
    };
    row("text as typed", CellFormat::Text, QStringLiteral(" 备注 "), QStringLiteral(" 备注 "));
    row("text that looks like a date", CellFormat::Text, QStringLiteral("20080808"),
        QStringLiteral("20080808"));
    row("date from eight digits", CellFormat::DateTime, QStringLiteral("20080808"),
        QStringLiteral("2008年8月8日"));
    row("date with a time keeps the date", CellFormat::DateTime, QStringLiteral("2008-8-8 8:30"),
        QStringLiteral("2008年8月8日"));
    row("impossible date is empty", CellFormat::DateTime, QStringLiteral("2008年2月30日"),
        QString());
    row("no date is empty", CellFormat::DateTime, QStringLiteral("明天"), QString());
    row("never-set date is empty", CellFormat::DateTime, QStringLiteral("1899-12-30"), QString());
    row("empty date", CellFormat::DateTime, QString(), QString());
    row("float rate", CellFormat::Float, QStringLiteral("5.1"), QStringLiteral("5.1"));
    row("float to 6 digits", CellFormat::Float, QStringLiteral("5.123456789"),
        QStringLiteral("5.12346"));
    row("float loses the unit", CellFormat::Float, QStringLiteral("12.5‰"), QStringLiteral("12.5"));
    row("float of no number", CellFormat::Float, QStringLiteral("abc"), QStringLiteral("0"));
    row("blank float stays empty", CellFormat::Float, QStringLiteral("  "), QString());
    row("double to 13 digits", CellFormat::Double, QStringLiteral("1234567.123456789"),
        QStringLiteral("1234567.123457"));
    row("double of full-width digits", CellFormat::Double, QStringLiteral("１２３.５"),
        QStringLiteral("123.5"));
    row("byte clamped above", CellFormat::Byte, QStringLiteral("300"), QStringLiteral("255"));
    row("byte clamped below", CellFormat::Byte, QStringLiteral("-1"), QStringLiteral("0"));
    row("byte truncated", CellFormat::Byte, QStringLiteral("12.9"), QStringLiteral("12"));
    row("short clamped", CellFormat::Short, QStringLiteral("40000"), QStringLiteral("32767"));
    row("short clamped below", CellFormat::Short, QStringLiteral("-40000"),
        QStringLiteral("-32768"));
    row("int truncated toward zero", CellFormat::Int, QStringLiteral("-7.9"), QStringLiteral("-7"));
    row("int clamped", CellFormat::Int, QStringLiteral("-3000000000"),
        QStringLiteral("-2147483648"));
    row("int64 beyond 32 bits", CellFormat::Int64, QStringLiteral("12345678901234"),
        QStringLiteral("12345678901234"));
    row("empty int stays empty", CellFormat::Int, QString(), QString());
    row("bool from 是", CellFormat::Bool, QStringLiteral("是"), QStringLiteral("1"));
    row("bool from TRUE", CellFormat::Bool, QStringLiteral("TRUE"), QStringLiteral("1"));
    row("bool from 真", CellFormat::Bool, QStringLiteral("真"), QStringLiteral("1"));
    row("bool from a non-zero number", CellFormat::Bool, QStringLiteral("2"), QStringLiteral("1"));
    row("bool from 否", CellFormat::Bool, QStringLiteral("否"), QStringLiteral("0"));
    row("bool from false", CellFormat::Bool, QStringLiteral("false"), QStringLiteral("0"));
    row("bool from 0", CellFormat::Bool, QStringLiteral("0"), QStringLiteral("0"));
    row("empty bool stays empty", CellFormat::Bool, QString(), QString());
}

void TestTableFeed::normalizeCellInput()
{
    QFETCH(CellFormat, format);
    QFETCH(QString, typed);
    QTEST(::normalizeCellInput(format, typed), "expected");
}

QTEST_GUILESS_MAIN(TestTableFeed)
#include "test_table_feed.moc"
