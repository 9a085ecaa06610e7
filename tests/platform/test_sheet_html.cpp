/*
 * Checks how a table is taken out of an HTML page, the form in which some programs save a sheet
 * under an .xls name. One test goes through listSheets and readSheet with a stored export; the
 * others give readHtmlTable short pages and compare the rows as '|'-joined lines. The pages cover
 * sloppy markup, white space, misleading table tags and the choice of encoding.
 */
#include "platform/gbk.h"
#include "platform/sheet.h"
#include "platform/sheet_html.h"
#include "tests/platform/sheet_rows.h"

#include <QDir>
#include <QTest>

class TestSheetHtml : public QObject
{
    Q_OBJECT

private slots:
    void readsTheListExport();
    void readsTheFirstTable_data();
    void readsTheFirstTable();
};

// The file the list export writes for a small list (its own test holds it to the byte): a GBK
// Office HTML sheet whose header carries "<!--table" in a style comment before the real table.
void TestSheetHtml::readsTheListExport()
{
    const QString path = QDir(qEnvironmentVariable("TALIBORN_TEST_SOURCE_DIR"))
                             .filePath(QStringLiteral("tests/lists/fixtures/list_export.xls"));
    sheet::Workbook workbook;
    QString error;
    QVERIFY2(sheet::listSheets(path, &workbook, &error), qPrintable(error));
    // The suffix is .xls, yet the content decides on the format.
    QCOMPARE(workbook.format, sheet::Format::HtmlTable);
    QCOMPARE(workbook.sheetNames, QStringList{QStringLiteral("list_export")});
    sheet::Sheet out;
    QVERIFY2(sheet::readSheet(path, 0, &out, &error), qPrintable(error));
    // Cells from HTML are plain text, so amounts and dates carry no '#' or '@' mark, and the empty
    // last cell of the second line still counts.
    QCOMPARE(sheetLines(out.rows),
             (QStringList{QStringLiteral("贷款科目|客户名称|借款金额|借款日期|用途"),
                          QStringLiteral("101|张三|1234.5|2012年3月5日|"),
                          QStringLiteral("102|李四&<b>|0.3|2012年3月5日8时30分15秒|种植")}));
}

void TestSheetHtml::readsTheFirstTable_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QStringList>("lines");
    // Numeric references work in decimal and in hex: &#24352; is 张 and &#x4E09; is 三. An unknown
    // name or a bare ampersand stays as typed.
    QTest::newRow("character references and line breaks")
        << QByteArray("<table><tr><td>A&amp;B &#24352;&#x4E09; &lt;x&gt; &bogus; a&b</td>"
                      "<td>一<br>二<BR/>三</td></tr></table>")
        << QStringList{QStringLiteral("A&B 张三 <x> &bogus; a&b|一\n二\n三")};
    // A new cell or row ends the one before it, and </table> ends both, so missing end tags cost
    // no cell.
    QTest::newRow("header cells, markup inside cells, unclosed cells")
        << QByteArray(
               "<TABLE border=1><TR><TH>名</TH><Th>额</Th>\n<tr><td><b>张</b>三<td>1</table>")
        << QStringList{QStringLiteral("名|额"), QStringLiteral("张三|1")};
    // A run of blanks with a line break in it shrinks to one blank and the cell's ends are
    // trimmed, but the two spaces in 王  五 survive.
    QTest::newRow("source line breaks count as one blank, typed spaces stay")
        << QByteArray("<table><tr><td>\n  村东\n  二组  </td><td>王  五</td></tr></table>")
        << QStringList{QStringLiteral("村东 二组|王  五")};
    QTest::newRow("tables in comments, styles and scripts are not the table")
        << QByteArray("<html><style>td{}<table></style><script>\"<table>\"</script>"
                      "<!-- <table><tr><td>x</td></tr></table> --><table><tr><td>真</td></tr>"
                      "</table><table><tr><td>第二张</td></tr></table></html>")
        << QStringList{QStringLiteral("真")};
    // The cell spanning two columns fills column 0 and leaves column 1 empty, so c stays in column
    // 2. The rows and cells of the inner table must not end the outer cell.
    QTest::newRow("colspan keeps the columns in place, a nested table stays in its cell")
        << QByteArray("<table><tr><td colspan=\"2\">合</td><td>c</td></tr><tr><td>"
                      "<table><tr><td>内</td></tr></table></td><td>b</td></tr></table>")
        << QStringList{QStringLiteral("合||c"), QStringLiteral("内|b")};
    QTest::newRow("charset named by the meta tag")
        << QByteArray("<html><meta charset=\"utf-8\"><table><tr><td>") +
               QStringLiteral("客户").toUtf8() + QByteArray("</td></tr></table>")
        << QStringList{QStringLiteral("客户")};
    // Rows above hold UTF-8 text without naming a charset and must be read correctly as well, so
    // GBK can't simply be assumed whenever no charset is given.
    QTest::newRow("GBK when no charset is named")
        << QByteArray("<table><tr><td>") + gbk::encode(QStringLiteral("客户")) +
               QByteArray("</td></tr></table>")
        << QStringList{QStringLiteral("客户")};
    QTest::newRow("no table") << QByteArray("<html><body>无</body></html>") << QStringList();
    // The tag that breaks off already opened a second cell, which appears as an empty one after 甲.
    QTest::newRow("cut short") << QByteArray("<table><tr><td>甲</td><td a='")
                               << QStringList{QStringLiteral("甲|")};
}

void TestSheetHtml::readsTheFirstTable()
{
    QFETCH(QByteArray, html);
    QFETCH(QStringList, lines);
    QCOMPARE(sheetLines(sheet::readHtmlTable(html)), lines);
}

QTEST_GUILESS_MAIN(TestSheetHtml)
#include "test_sheet_html.moc"
