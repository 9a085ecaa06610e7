/*
 * Checks the way from a file on disk to a sheet: formatOf tells the kind from the leading bytes,
 * listSheets names the sheets, and readSheet delivers one of them by its zero-based index. Other
 * tests cover the failures, where each kind of unreadable file must give its own message to the
 * user, and the conversion of spreadsheet day numbers to dates. Damaged and encrypted samples are
 * put together here from bytes, with small helpers for zip packages and workbooks.
 */
#include "platform/gbk.h"
#include "platform/sheet.h"
#include "tests/platform/sheet_rows.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

const QByteArray kCompoundFileSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// Spells ASCII text as UTF-16 with the low byte first, the form in which a compound file stores
// its entry names: "En" becomes 45 00 6E 00.
QByteArray utf16le(const char* text)
{
    QByteArray out;
    for (const char* c = text; *c; ++c)
        out.append(*c).append('\0');
    return out;
}

// A zip package of one part, optionally encrypted with a password.
bool writeZip(const QString& path, const char* part, const QByteArray& content,
              const char* password = nullptr)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    // Encryption needs the checksum of the content before the content is written, so it is
    // computed up front when a password is given and passed as 0 otherwise. The negative window
    // size asks for raw deflate data without a zlib header, as zip entries hold it.
    const bool ok =
        zipOpenNewFileInZip3_64(
            zip, part, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
            0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, password,
            password ? crc32(0, reinterpret_cast<const Bytef*>(content.constData()),
                             uInt(content.size()))
                     : 0,
            0) == ZIP_OK &&
        zipWriteInFileInZip(zip, content.constData(), unsigned(content.size())) == ZIP_OK &&
        zipCloseFileInZip(zip) == ZIP_OK;
    // zipClose stands first in the condition so that it runs after a failed step too; with ok in
    // front, the short circuit would leave the archive open.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

QByteArray smallWorkbook(const QString& path)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    worksheet_write_string(sheet, 0, 0, "客户名称", nullptr);
    worksheet_write_number(sheet, 1, 0, 1, nullptr);
    // The library writes the file on closing and frees the workbook with its sheets, so the bytes
    // can be read only after this call.
    workbook_close(workbook);
    return readBytes(path);
}

} // namespace

class TestSheetFiles : public QObject
{
    Q_OBJECT

private slots:
    void tellsTheKindByTheFirstBytes_data();
    void tellsTheKindByTheFirstBytes();
    void readsAnOldWorkbook();
    void readsATextFileByItsEncoding();
    void namesTheProblem_data();
    void namesTheProblem();
    void countsDaysAsSpreadsheetsDo_data();
    void countsDaysAsSpreadsheetsDo();
};

void TestSheetFiles::tellsTheKindByTheFirstBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<sheet::Format>("format");
    // The four leading bytes decide; what follows is no real zip, and formatOf isn't expected to
    // notice.
    QTest::newRow("zip") << QByteArray("PK\x03\x04rest") << sheet::Format::Xlsx;
    QTest::newRow("compound file")
        << kCompoundFileSignature + QByteArray(8, '\0') << sheet::Format::Xls;
    QTest::newRow("html after BOM and blanks, any case")
        << QByteArray("\xEF\xBB\xBF \r\n<HTML xmlns:o=") << sheet::Format::HtmlTable;
    QTest::newRow("bare table") << QByteArray("<Table><tr>") << sheet::Format::HtmlTable;
    QTest::newRow("doctype") << QByteArray("<!DOCTYPE html>") << sheet::Format::HtmlTable;
    QTest::newRow("csv") << QByteArray("名,额\r\n") << sheet::Format::DelimitedText;
    QTest::newRow("GBK text") << gbk::encode(QStringLiteral("客户名称\t金额"))
                              << sheet::Format::DelimitedText;
    // The literal is split because the "a" would otherwise be taken as a further digit of the
    // escape \xFE. The explicit length 4 keeps the zero byte, which in a file without this mark
    // speaks against text.
    QTest::newRow("UTF-16 text") << QByteArray("\xFF\xFE"
                                               "a\0",
                                               4)
                                 << sheet::Format::DelimitedText;
    QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << sheet::Format::Unknown;
    // The length of 10 includes the final zero; without it these bytes would look like plain text.
    QTest::newRow("PDF-like with a zero byte")
        << QByteArray("%PDF-1.4\n\0", 10) << sheet::Format::Unknown;
    QTest::newRow("nothing") << QByteArray() << sheet::Format::Unknown;
}

void TestSheetFiles::tellsTheKindByTheFirstBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(sheet::Format, format);
    QCOMPARE(sheet::formatOf(bytes), format);
}

// Made from a CSV with the converter of an office suite, saved in the old binary form.
void TestSheetFiles::readsAnOldWorkbook()
{
    const QString path = QDir(qEnvironmentVariable("TALIBORN_TEST_SOURCE_DIR"))
                             .filePath(QStringLiteral("tests/platform/fixtures/loan_book_old.xls"));
    sheet::Workbook workbook;
    QString error;
    QVERIFY2(sheet::listSheets(path, &workbook, &error), qPrintable(error));
    QCOMPARE(workbook.format, sheet::Format::Xls);
    QCOMPARE(workbook.sheetNames.size(), 1);
    sheet::Sheet out;
    QVERIFY2(sheet::readSheet(path, 0, &out, &error), qPrintable(error));
    QCOMPARE(out.name, workbook.sheetNames.first());
    // In these lines '#' precedes a number and '@' a date, while text stands bare. The 李四 row has
    // no remark and ends after its third cell.
    QCOMPARE(sheetLines(out.rows),
             (QStringList{QStringLiteral("客户名称|借款金额|借款日期|备注"),
                          QStringLiteral("张三|#12345.5|@2026-08-08|种植"),
                          QStringLiteral("李四|#800|@2012-03-05"),
                          QStringLiteral("Wang Wu|#1000000|@1999-12-31|养殖 二期")}));
    // Indexes count from 0 but the message counts from 1, so index 1 is reported as the second
    // sheet.
    QVERIFY(!sheet::readSheet(path, 1, &out, &error));
    QCOMPARE(error, QStringLiteral("文件“loan_book_old.xls”中没有第2个工作表。"));
}

void TestSheetFiles::readsATextFileByItsEncoding()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("旧台账.csv"));
    writeBytes(path, gbk::encode(QStringLiteral("客户名称,借款金额\r\n\"张,三\",\"1,000\"\r\n")));
    sheet::Workbook workbook;
    QString error;
    QVERIFY2(sheet::listSheets(path, &workbook, &error), qPrintable(error));
    QCOMPARE(workbook.format, sheet::Format::DelimitedText);
    // A text file has no sheet names, so the file name without its suffix serves as one.
    QCOMPARE(workbook.sheetNames, QStringList{QStringLiteral("旧台账")});
    sheet::Sheet out;
    QVERIFY2(sheet::readSheet(path, 0, &out, &error), qPrintable(error));
    QCOMPARE(out.name, QStringLiteral("旧台账"));
    QCOMPARE(sheetLines(out.rows),
             (QStringList{QStringLiteral("客户名称|借款金额"), QStringLiteral("张,三|1,000")}));

    // With the file gone readSheet must fail even after an earlier success, so it has to go back
    // to the file on each call.
    QVERIFY(QFile::remove(path));
    QVERIFY(!sheet::readSheet(path, 0, &out, &error));
    // Only the beginning is compared, since the reason after the colon isn't fixed by this test.
    QVERIFY2(error.startsWith(QStringLiteral("无法打开文件“旧台账.csv”：")), qPrintable(error));
}

void TestSheetFiles::namesTheProblem_data()
{
    // This folder is deleted when the function returns, so the rows carry the bytes of the files
    // and not their paths.
    QTemporaryDir scratch;
    const QByteArray workbook = smallWorkbook(scratch.filePath(QStringLiteral("w.xlsx")));
    QVERIFY(writeZip(scratch.filePath(QStringLiteral("foreign.zip")), "readme.txt", "hello"));
    QVERIFY(writeZip(scratch.filePath(QStringLiteral("locked.zip")), "xl/workbook.xml",
                     "<workbook/>", "secret"));

    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // The messages name the file "f", the name under which namesTheProblem stores the bytes. It
    // has no suffix, so nothing but the content can tell the kind.
    const QString notASpreadsheet =
        QStringLiteral("文件“f”不是电子表格或文本表格（.xlsx、.xls、.csv），无法读取。");
    const QString damaged = QStringLiteral("文件“f”已损坏或不完整，无法读取。");
    const QString encrypted =
        QStringLiteral("文件“f”是加了密码的工作簿，请先在电子表格程序中取消密码另存，再读取。");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("文件“f”是空的，没有可以读取的内容。");
    QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << notASpreadsheet;
    // A zip keeps its directory at the end, so the first half has lost it.
    QTest::newRow("workbook cut in half") << workbook.left(workbook.size() / 2) << damaged;
    // Zip entries store their names uncompressed, so the search finds the part's header. The name
    // is 24 bytes long, and offset 40 lands 16 bytes past its end, within the compressed data.
    // replace changes the array it is called on, hence the copy.
    QTest::newRow("workbook with a flipped byte")
        << QByteArray(workbook).replace(workbook.indexOf("xl/worksheets/sheet1.xml") + 40, 1,
                                        "\x7F")
        << damaged;
    // The leading bytes look like a workbook; only the list of parts shows that it isn't one, and
    // the message is then that of a foreign file, not of a damaged one.
    QTest::newRow("zip that is no workbook")
        << readBytes(scratch.filePath(QStringLiteral("foreign.zip"))) << notASpreadsheet;
    QTest::newRow("zip with encrypted parts")
        << readBytes(scratch.filePath(QStringLiteral("locked.zip"))) << encrypted;
    // The 8 signature bytes and 504 zeros fill the first 512 bytes, the header, so the entry name
    // starts at offset 512. The name is what sets this row apart from the next, which has none and
    // counts as damaged.
    QTest::newRow("compound file holding an encrypted package")
        << kCompoundFileSignature + QByteArray(504, '\0') + utf16le("EncryptedPackage") +
               QByteArray(1024, '\0')
        << encrypted;
    QTest::newRow("compound file of nothing")
        << kCompoundFileSignature + QByteArray(1024, '\0') << damaged;
    QTest::newRow("web page without a table")
        << QByteArray("<html><body>无</body></html>") << notASpreadsheet;
}

void TestSheetFiles::namesTheProblem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    writeBytes(path, bytes);
    sheet::Workbook workbook;
    sheet::Sheet out;
    // Two separate strings, so that a message left by listing can't pass for one from reading.
    QString listError;
    QString readError;
    const bool listed = sheet::listSheets(path, &workbook, &listError);
    QVERIFY(!sheet::readSheet(path, 0, &out, &readError));
    QCOMPARE(readError, message);
    // Listing looks no further than the names: a damaged sheet part shows only when read.
    if (!listed)
        QCOMPARE(listError, message);
}

void TestSheetFiles::countsDaysAsSpreadsheetsDo_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<QDate>("day");
    QTest::newRow("first day") << 1.0 << QDate(1900, 1, 1);
    QTest::newRow("last real February day") << 59.0 << QDate(1900, 2, 28);
    // Spreadsheets count a 29 February 1900 that never existed, as number 60. Mapped to 1 March it
    // shares its date with 61; up to 59 the days count from 31 December 1899, from 61 on from the
    // day before that.
    QTest::newRow("the fictitious leap day") << 60.0 << QDate(1900, 3, 1);
    QTest::newRow("first day after it") << 61.0 << QDate(1900, 3, 1);
    // The fraction .75 stands for 18:00 and is cut off, not rounded up to the next day.
    QTest::newRow("a recent day, time of day dropped") << 45000.75 << QDate(2023, 3, 15);
    QTest::newRow("last day") << 2958465.0 << QDate(9999, 12, 31);
    // An invalid date is the answer for numbers outside 1 to 2958465 and for NaN.
    QTest::newRow("zero") << 0.0 << QDate();
    QTest::newRow("beyond the last day") << 2958466.0 << QDate();
    QTest::newRow("not a number") << double(NAN) << QDate();
}

void TestSheetFiles::countsDaysAsSpreadsheetsDo()
{
    QFETCH(double, serial);
    QFETCH(QDate, day);
    QCOMPARE(sheet::dateOfSerial(serial), day);
}

QTEST_GUILESS_MAIN(TestSheetFiles)
#include "test_sheet_files.moc"
