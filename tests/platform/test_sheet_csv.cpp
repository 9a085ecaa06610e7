/*
 * Checks how delimited text becomes rows of cells: choice of separator, quoting, line ends and
 * encoding. Each row feeds bytes to readDelimitedText, and sheetLines joins the cells of a record
 * with '|' so that a whole table compares as a list of strings.
 */
#include "platform/gbk.h"
#include "platform/sheet_csv.h"
#include "tests/platform/sheet_rows.h"

#include <QTest>

class TestSheetCsv : public QObject
{
    Q_OBJECT

private slots:
    void readsRecordsAndFields_data();
    void readsRecordsAndFields();
    void tellsTheEncoding_data();
    void tellsTheEncoding();
};

void TestSheetCsv::readsRecordsAndFields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // The final line break ends the second record and doesn't start an empty third; the next row
    // shows that a last record without a break still counts.
    QTest::newRow("comma, LF") << QByteArray("名,金额\n张三,100\n")
                               << QStringList{QStringLiteral("名|金额"),
                                              QStringLiteral("张三|100")};
    QTest::newRow("CR LF, no final break")
        << QByteArray("a,b\r\nc,d") << QStringList{QStringLiteral("a|b"), QStringLiteral("c|d")};
    // Every line has one tab, while the commas occur only within amounts; splitting at commas
    // would break 1,234.50 in two.
    QTest::newRow("tab, commas inside amounts")
        << QByteArray("名\t金额\n张三\t1,234.50\n李四\t20,000\n")
        << QStringList{QStringLiteral("名|金额"), QStringLiteral("张三|1,234.50"),
                       QStringLiteral("李四|20,000")};
    QTest::newRow("semicolon") << QByteArray("a;b;c\n1;2,5;3\n")
                               << QStringList{QStringLiteral("a|b|c"), QStringLiteral("1|2,5|3")};
    // Inside quotes the comma and the line break are content, a doubled quote gives one quote, and
    // CR LF is kept as it is.
    QTest::newRow("quoted separator, doubled quote, line break")
        << QByteArray("名,地址\n\"张,三\",\"村\"\"东\"\"头\r\n二组\"\n")
        << QStringList{QStringLiteral("名|地址"), QStringLiteral("张,三|村\"东\"头\r\n二组")};
    // A quote opens a quoted field only at the field's start, so 5"3 passes through unchanged.
    QTest::newRow("quotes inside an unquoted field stay")
        << QByteArray("a,b\n5\"3,x\n")
        << QStringList{QStringLiteral("a|b"), QStringLiteral("5\"3|x")};
    // The blank line becomes a row of its own, and ",b," gives three fields with the outer two
    // empty, so later cells and rows don't shift.
    QTest::newRow("empty fields and a blank line keep their places")
        << QByteArray("a,,c\n\n,b,\n")
        << QStringList{QStringLiteral("a||c"), QString(), QStringLiteral("|b|")};
    QTest::newRow("unclosed quote runs to the end")
        << QByteArray("a,\"b\nc") << QStringList{QStringLiteral("a|b\nc")};
    QTest::newRow("one column") << QByteArray("张三\n李四\n")
                                << QStringList{QStringLiteral("张三"), QStringLiteral("李四")};
}

void TestSheetCsv::readsRecordsAndFields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(sheetLines(sheet::readDelimitedText(bytes)), lines);
}

void TestSheetCsv::tellsTheEncoding_data()
{
    // One text in four encodings; each has to give the same two rows.
    const QString text = QStringLiteral("客户名称,借款金额\n王小二,5000\n");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("GBK") << gbk::encode(text);
    QByteArray utf16("\xFF\xFE");
    // The mark FF FE announces the low byte first, which is how utf16() lies in memory on a
    // little-endian host; append counts bytes, hence two for each code unit.
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16 with BOM") << utf16;
}

void TestSheetCsv::tellsTheEncoding()
{
    QFETCH(QByteArray, bytes);
    const auto rows = sheet::readDelimitedText(bytes);
    // The first cell shows a BOM left in, the rest a wrong decoding.
    QCOMPARE(sheetLines(rows),
             (QStringList{QStringLiteral("客户名称|借款金额"), QStringLiteral("王小二|5000")}));
}

QTEST_GUILESS_MAIN(TestSheetCsv)
#include "test_sheet_csv.moc"
