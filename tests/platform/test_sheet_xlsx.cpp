/*
 * Checks the reading of .xlsx workbooks on two levels. Whole files made with libxlsxwriter go
 * through listSheets and readSheet; hand-written sheet XML goes straight to readSheetXml, where
 * cell placement, size limits, markup and malformed input can be tried one by one. Accepted XML is
 * compared as '|'-joined lines, with '#' before numbers and booleans and '@' before dates; refused
 * XML has to return the right status and an error text.
 */
#include "platform/sheet.h"
#include "platform/sheet_xlsx.h"
#include "tests/platform/sheet_rows.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <xlsxwriter.h>

namespace {

// A workbook as an office suite writes one: shared strings (or, with constant memory, inline
// strings), a date under a built-in and under a custom date format, a number under a format that
// is no date, a boolean, a gap in a row and a skipped row, and a second sheet.
bool writeWorkbook(const QString& path, bool constantMemory)
{
    lxw_workbook_options options = {};
    // Constant memory makes the library write each row out once the next begins, so the cells
    // below are written in ascending row order. Strings then go into the sheet itself instead of a
    // shared table.
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!workbook)
        return false;
    lxw_format* isoDate = workbook_add_format(workbook);
    format_set_num_format(isoDate, "yyyy-mm-dd");
    lxw_format* chineseDate = workbook_add_format(workbook);
    format_set_num_format(chineseDate, "yyyy\"年\"m\"月\"d\"日\"");
    lxw_format* builtInDate = workbook_add_format(workbook);
    // Format 14 is known by its number alone and brings no format code along, so the reader can't
    // tell this date by looking at a code.
    format_set_num_format_index(builtInDate, 14);
    lxw_format* amount = workbook_add_format(workbook);
    // The cell under this format must come out as the number 12345.5, without the grouping or the
    // 元 sign.
    format_set_num_format(amount, "#,##0.00\"元\"");

    lxw_worksheet* first = workbook_add_worksheet(workbook, "贷款");
    worksheet_write_string(first, 0, 0, "客户名称", nullptr);
    worksheet_write_string(first, 0, 1, "借款金额", nullptr);
    worksheet_write_string(first, 0, 2, "借款日期", nullptr);
    worksheet_write_string(first, 0, 3, "到期日期", nullptr);
    worksheet_write_string(first, 0, 4, "按揭", nullptr);
    worksheet_write_string(first, 1, 0, "张三", nullptr);
    worksheet_write_number(first, 1, 1, 12345.5, amount);
    worksheet_write_number(first, 1, 2, 45000, isoDate);
    worksheet_write_number(first, 1, 3, 45366, chineseDate);
    worksheet_write_boolean(first, 1, 4, 1, nullptr);
    // Row 3 is left out; row 4 has a gap in its second column.
    worksheet_write_string(first, 3, 0, "张三", nullptr);
    worksheet_write_number(first, 3, 2, 61, builtInDate);
    // A small number without a format, next to a date: the value alone must not turn it into one.
    worksheet_write_number(first, 3, 3, 7, nullptr);

    lxw_worksheet* second = workbook_add_worksheet(workbook, "说明");
    worksheet_write_string(second, 0, 0, "第二页", nullptr);
    // The file is written at this point, so a failure to write shows in this result and not in the
    // calls above.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

// What both variants of writeWorkbook must read back as. The skipped row stays as an empty line
// and the gap as "||". 45000 is 2023-03-15, and 45366 lies 366 days later, on 2024-03-15, because
// a 29 February falls in between.
const QStringList kFirstSheet = {
    QStringLiteral("客户名称|借款金额|借款日期|到期日期|按揭"),
    QStringLiteral("张三|#12345.5|@2023-03-15|@2024-03-15|#1"),
    QString(),
    QStringLiteral("张三||@1900-03-01|#7"),
};

} // namespace

class TestSheetXlsx : public QObject
{
    Q_OBJECT

private slots:
    void readsAWorkbook_data();
    void readsAWorkbook();
    void tellsDateFormats_data();
    void tellsDateFormats();
    void placesCellsByReference_data();
    void placesCellsByReference();
    void boundsWhatAHostileSheetAllocates_data();
    void boundsWhatAHostileSheetAllocates();
    void readsTheMarkupOfAPart_data();
    void readsTheMarkupOfAPart();
    void refusesAMalformedPart_data();
    void refusesAMalformedPart();
};

void TestSheetXlsx::readsAWorkbook_data()
{
    QTest::addColumn<bool>("constantMemory");
    QTest::newRow("shared strings") << false;
    QTest::newRow("inline strings") << true;
}

// Runs once for each way of storing strings and expects the same result, so a reader of the file
// can't tell which one was used.
void TestSheetXlsx::readsAWorkbook()
{
    QFETCH(bool, constantMemory);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("台账.xlsx"));
    QVERIFY(writeWorkbook(path, constantMemory));

    sheet::Workbook workbook;
    QString error;
    QVERIFY2(sheet::listSheets(path, &workbook, &error), qPrintable(error));
    QCOMPARE(workbook.format, sheet::Format::Xlsx);
    QCOMPARE(workbook.sheetNames, (QStringList{QStringLiteral("贷款"), QStringLiteral("说明")}));

    sheet::Sheet first;
    QVERIFY2(sheet::readSheet(path, 0, &first, &error), qPrintable(error));
    QCOMPARE(first.name, QStringLiteral("贷款"));
    QCOMPARE(sheetLines(first.rows), kFirstSheet);
    // The cell's text gives the bare value, and for the boolean in the next line the word TRUE,
    // although sheetLines shows that cell as #1.
    QCOMPARE(first.rows[1][1].text, QStringLiteral("12345.5"));
    QCOMPARE(first.rows[1][4].text, QStringLiteral("TRUE"));

    sheet::Sheet second;
    QVERIFY2(sheet::readSheet(path, 1, &second, &error), qPrintable(error));
    QCOMPARE(sheetLines(second.rows), QStringList{QStringLiteral("第二页")});

    // Index 2 is one past the second sheet; the message counts from 1 and so speaks of the third.
    QVERIFY(!sheet::readSheet(path, 2, &second, &error));
    QCOMPARE(error, QStringLiteral("文件“台账.xlsx”中没有第3个工作表。"));
}

void TestSheetXlsx::tellsDateFormats_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("date");
    QTest::newRow("plain date") << QStringLiteral("yyyy/m/d") << true;
    // The bracketed part, the quoted characters and the ";@" section have to be passed over, while
    // the y, m and d outside them make it a date.
    QTest::newRow("Chinese date") << QStringLiteral("[$-804]yyyy\"年\"m\"月\"d\"日\";@") << true;
    QTest::newRow("month and day") << QStringLiteral("mm-dd") << true;
    QTest::newRow("amount") << QStringLiteral("#,##0.00") << false;
    // The d, y and s are quoted text. In the next rows d and M occur within brackets and d after a
    // backslash; none of these may count as date letters.
    QTest::newRow("quoted letters") << QStringLiteral("0.00\"days\"") << false;
    QTest::newRow("colour in brackets") << QStringLiteral("[Red]0.00;[Magenta]-0.00") << false;
    QTest::newRow("escaped letter") << QStringLiteral("0\\d") << false;
    QTest::newRow("general") << QStringLiteral("General") << false;
}

void TestSheetXlsx::tellsDateFormats()
{
    QFETCH(QString, code);
    QFETCH(bool, date);
    QCOMPARE(sheet::isDateFormatCode(code), date);
}

void TestSheetXlsx::placesCellsByReference_data()
{
    QTest::addColumn<QByteArray>("cells");
    QTest::addColumn<QStringList>("lines");
    // AA is column 1 x 26 + 1 = 27, so 26 separators precede it: one before #3 and 25 after. The
    // cells come in reverse order and must still land by their references, and r="2" leaves an
    // empty first row. Type s with value 0 picks the first shared string.
    QTest::newRow("double letters and a gap")
        << QByteArray(
               "<row r=\"2\"><c r=\"AA2\" t=\"s\"><v>0</v></c><c r=\"B2\"><v>3</v></c></row>")
        << QStringList{QString(), QStringLiteral("|#3") + QString(25, QLatin1Char('|')) +
                                      QStringLiteral("王五")};
    // A missing reference means the next column, a missing row number the next row. The two runs
    // of the inline string join into one text.
    QTest::newRow("cells without references follow each other")
        << QByteArray("<row><c><v>1</v></c><c t=\"inlineStr\"><is><r><t>甲</t></r><r><t>乙</t>"
                      "</r></is></c></row><row><c t=\"b\"><v>0</v></c></row>")
        << QStringList{QStringLiteral("#1|甲乙"), QStringLiteral("#0")};
    // XFD1048576 is the last cell a sheet can have; since it is empty, no rows or columns may be
    // created to reach it.
    QTest::newRow("an empty cell far out adds nothing")
        << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"XFD1048576\"/></row>")
        << QStringList{QStringLiteral("#1")};
    // For a formula the stored result x counts, not the formula A2; an error cell keeps its error
    // code as text.
    QTest::newRow("formula string and error")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"str\"><f>A2</f><v>x</v></c>"
                      "<c r=\"B1\" t=\"e\"><v>#N/A</v></c></row>")
        << QStringList{QStringLiteral("x|#N/A")};
}

void TestSheetXlsx::placesCellsByReference()
{
    QFETCH(QByteArray, cells);
    QFETCH(QStringList, lines);
    const QByteArray xml = "<worksheet><sheetData>" + cells + "</sheetData></worksheet>";
    sheet::Sheet out;
    QString error;
    // The list passed second is the shared string table, here with 王五 as entry 0.
    QCOMPARE(sheet::readSheetXml(xml, {QStringLiteral("王五")}, {}, &out, &error),
             sheet::XlsxStatus::Ok);
    QCOMPARE(sheetLines(out.rows), lines);
}

void TestSheetXlsx::boundsWhatAHostileSheetAllocates_data()
{
    QTest::addColumn<QByteArray>("cells");
    QTest::addColumn<int>("status");
    // XFD is column 24 x 676 + 6 x 26 + 4 = 16384, the last one allowed, so XFE is one too many.
    QTest::newRow("column beyond XFD")
        << QByteArray("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")
        << int(sheet::XlsxStatus::Damaged);
    // The last row is 1048576, so this one is just beyond the limit.
    QTest::newRow("row beyond the limit") << QByteArray("<row r=\"1048577\"><c><v>1</v></c></row>")
                                          << int(sheet::XlsxStatus::Damaged);
    // The row number is too long for a 64-bit integer, so the digits need a check while they are
    // read; a value that wrapped around might look like a valid row.
    QTest::newRow("reference that overflows")
        << QByteArray("<row><c r=\"A99999999999999999999\"><v>1</v></c></row>")
        << int(sheet::XlsxStatus::Damaged);
    // The test passes an empty string table, so index 5 points nowhere.
    QTest::newRow("shared string that is not there")
        << QByteArray("<row><c t=\"s\"><v>5</v></c></row>") << int(sheet::XlsxStatus::Damaged);
    QTest::newRow("unclosed element")
        << QByteArray("<row><c><v>1</v></row>") << int(sheet::XlsxStatus::Damaged);
    // Each row is within the limits but has its one value in the last column. Filled up from
    // column A, 500 rows would need 500 x 16384 = 8,192,000 cells from a few kilobytes of XML. The
    // status is TooLarge and not Damaged, since every single reference is valid.
    QByteArray wide;
    for (int row = 1; row <= 500; ++row)
        wide += "<row><c r=\"XFD" + QByteArray::number(row) + "\"><v>1</v></c></row>";
    QTest::newRow("rows of the widest cells") << wide << int(sheet::XlsxStatus::TooLarge);
}

void TestSheetXlsx::boundsWhatAHostileSheetAllocates()
{
    QFETCH(QByteArray, cells);
    QFETCH(int, status);
    const QByteArray xml = "<worksheet><sheetData>" + cells + "</sheetData></worksheet>";
    sheet::Sheet out;
    QString error;
    QCOMPARE(int(sheet::readSheetXml(xml, {}, {}, &out, &error)), status);
    // A refusal without a text would leave the user with no reason.
    QVERIFY(!error.isEmpty());
}

void TestSheetXlsx::readsTheMarkupOfAPart_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("lines");
    // Wraps cells in the smallest sheet around them; the row has no number and so becomes the
    // first.
    const auto sheetOf = [](const QByteArray& cells) {
        return "<worksheet><sheetData><row>" + cells + "</row></sheetData></worksheet>";
    };
    // References count in attributes too: &#67;1 is C1, so the second cell goes to column 2 and
    // leaves B empty, which gives the "||".
    QTest::newRow("entities and character references")
        << sheetOf("<c t=\"str\"><v>a&amp;b&lt;&#x4E2D;&#22269;&quot;</v></c>"
                   "<c r=\"&#67;1\"><v>2</v></c>")
        << QStringList{QStringLiteral("a&b<中国\"||#2")};
    // In CDATA the characters <b>&amp; are literal, so nothing is decoded there. The processing
    // instruction vanishes, and the text on both sides of it joins into one value.
    QTest::newRow("CDATA, comments and processing instructions")
        << sheetOf("<!-- c --><c t=\"str\"><v><![CDATA[<b>&amp;]]><?pi x?>!</v></c>")
        << QStringList{QStringLiteral("<b>&amp;!")};
    // XML turns CR LF as well as a lone CR into a single LF.
    QTest::newRow("line ends in a text")
        << sheetOf("<c t=\"str\"><v>a\r\nb\rc</v></c>") << QStringList{QStringLiteral("a\nb\nc")};
    // The prefix x is declared on the root; elements are recognised by namespace or local name,
    // not by the spelling x:row.
    QTest::newRow("prefixed names")
        << QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?>\n<x:worksheet xmlns:x=\"urn:s\">"
                      "<x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>7</x:v></x:c></x:row>"
                      "</x:sheetData></x:worksheet>")
        << QStringList{QStringLiteral("#7")};
    // An underscore written as _x005F_ keeps the escape after it as text.
    QTest::newRow("inline string escapes undone once")
        << sheetOf("<c t=\"inlineStr\"><is><t>_x005F_x0041_</t></is></c>"
                   "<c t=\"str\"><v>_x0041_</v></c>")
        << QStringList{QStringLiteral("_x0041_|A")};
    const QString utf16 = QStringLiteral(
        "<worksheet><sheetData><row><c t=\"str\"><v>张三</v></c></row></sheetData></worksheet>");
    // No declaration names the encoding here; the two leading bytes have to show it.
    QTest::newRow("a part in UTF-16")
        << QByteArray("\xFF\xFE") +
               QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2)
        << QStringList{QStringLiteral("张三")};
    // The byte E9 is é in ISO-8859-1 but not valid UTF-8 in this place, so the cell can be read
    // only by following the declaration.
    QTest::newRow("a part in the encoding its declaration names")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") +
               sheetOf("<c t=\"str\"><v>caf\xE9</v></c>")
        << QStringList{QStringLiteral("café")};
}

void TestSheetXlsx::readsTheMarkupOfAPart()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, lines);
    sheet::Sheet out;
    QString error;
    QCOMPARE(sheet::readSheetXml(xml, {}, {}, &out, &error), sheet::XlsxStatus::Ok);
    QCOMPARE(sheetLines(out.rows), lines);
}

// Every row breaks a rule of XML or of sheet parts, and the whole part must be refused instead of
// giving back the cells that could be made out.
void TestSheetXlsx::refusesAMalformedPart_data()
{
    QTest::addColumn<QByteArray>("xml");
    const auto sheetOf = [](const QByteArray& cells) {
        return "<worksheet><sheetData><row>" + cells + "</row></sheetData></worksheet>";
    };
    QTest::newRow("no bytes") << QByteArray();
    QTest::newRow("tags crossed") << sheetOf("<c><v>1</c></v>");
    QTest::newRow("cut off in a tag") << QByteArray("<worksheet><sheetData><row><c r=\"A1");
    // XML itself knows only amp, lt, gt, quot and apos. The HTML reader leaves an unknown name as
    // text, but here it is an error.
    QTest::newRow("unknown entity") << sheetOf("<c t=\"str\"><v>a&nbsp;b</v></c>");
    QTest::newRow("reference to no character") << sheetOf("<c t=\"str\"><v>&#0;</v></c>");
    // A value may hold text only, so 1 must not be taken as the number with <b/> ignored.
    QTest::newRow("element in a value") << sheetOf("<c><v>1<b/></v></c>");
    // With neither a mark nor a declaration the part counts as UTF-8, where FF can't occur.
    QTest::newRow("no UTF-8") << sheetOf("<c t=\"str\"><v>\xFF</v></c>");
    QTest::newRow("control character") << sheetOf("<c t=\"str\"><v>a\x01</v></c>");
    QTest::newRow("attribute twice") << sheetOf("<c r=\"A1\" r=\"B1\"><v>1</v></c>");
    QTest::newRow("attribute without quotes") << sheetOf("<c r=A1><v>1</v></c>");
    QTest::newRow("undeclared prefix") << sheetOf("<x:c><v>1</v></x:c>");
    QTest::newRow("text after the root") << sheetOf("<c><v>1</v></c>") + "x";
    QTest::newRow("second root") << sheetOf("<c><v>1</v></c>") + "<worksheet/>";
    // A single blank before the declaration is enough to make it illegal.
    QTest::newRow("declaration not first") << " <?xml version=\"1.0\"?>" + sheetOf("");
    QTest::newRow("unknown encoding")
        << "<?xml version=\"1.0\" encoding=\"no-such\"?>" + sheetOf("");
    // Package parts may not carry one; skipping it would leave its entities unknown.
    QTest::newRow("document type declaration") << "<!DOCTYPE worksheet>" + sheetOf("");
}

void TestSheetXlsx::refusesAMalformedPart()
{
    QFETCH(QByteArray, xml);
    sheet::Sheet out;
    QString error;
    // The status must be Damaged, not merely something other than Ok, so that it can be told from
    // TooLarge.
    QCOMPARE(sheet::readSheetXml(xml, {}, {}, &out, &error), sheet::XlsxStatus::Damaged);
    QVERIFY(!error.isEmpty());
}

// Supplies main() with a core application and no GUI. The moc output is included after it because
// the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSheetXlsx)
#include "test_sheet_xlsx.moc"
