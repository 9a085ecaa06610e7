/*
 * Opens spreadsheet and text table files by content and turns failures into messages for the
 * officer. Both entry points first have detect read the head of the file and let formatOf pick a
 * format, then branch to the reader for it. Workbook readers take the path and return a status,
 * which is translated into a message here; text and HTML files are loaded whole and parsed from
 * memory as a single sheet. The file is opened again after detection, so the two steps do not
 * share a handle.
 */
#include "platform/sheet.h"
#include "platform/sheet_csv.h"
#include "platform/sheet_html.h"
#include "platform/sheet_xls.h"
#include "platform/sheet_xlsx.h"

#include <QFile>
#include <QFileInfo>

namespace sheet {

namespace {

// The largest text or HTML file read: some hundred thousand loans take a few tens of megabytes.
constexpr qint64 kMaxTextFileBytes = 256LL * 1024 * 1024;

// prefix must be given in lower case, as only the file's bytes are lowered. When fewer bytes
// remain than prefix has, mid returns a shorter piece and the comparison fails.
bool startsWithNoCase(const QByteArray& bytes, qsizetype at, const char* prefix)
{
    const QByteArray wanted(prefix);
    return bytes.mid(at, wanted.size()).toLower() == wanted;
}

QString fileName(const QString& path)
{
    // Messages show the name without its folders: "loans.csv" for "in/loans.csv".
    return QFileInfo(path).fileName();
}

QString notASpreadsheet(const QString& path)
{
    return QStringLiteral("文件“%1”不是电子表格或文本表格（.xlsx、.xls、.csv），无法读取。")
        .arg(fileName(path));
}

QString damaged(const QString& path)
{
    return QStringLiteral("文件“%1”已损坏或不完整，无法读取。").arg(fileName(path));
}

QString encrypted(const QString& path)
{
    return QStringLiteral("文件“%1”是加了密码的工作簿，请先在电子表格程序中取消密码另存，再读取。")
        .arg(fileName(path));
}

QString tooLarge(const QString& path)
{
    return QStringLiteral("文件“%1”太大，无法读取。").arg(fileName(path));
}

QString noSuchSheet(const QString& path, int index)
{
    // index counts from 0 but the officer counts from 1, so index 2 is reported as sheet 3.
    return QStringLiteral("文件“%1”中没有第%2个工作表。").arg(fileName(path)).arg(index + 1);
}

bool readHead(const QString& path, QByteArray* head, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件“%1”：%2").arg(fileName(path), file.errorString());
        return false;
    }
    *head = file.read(kFormatSniffBytes);
    return true;
}

bool readWhole(const QString& path, QByteArray* bytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件“%1”：%2").arg(fileName(path), file.errorString());
        return false;
    }
    // Tested before reading, so an oversized file is refused without taking memory for it. A file
    // of exactly the limit is still read.
    if (file.size() > kMaxTextFileBytes) {
        *error = tooLarge(path);
        return false;
    }
    *bytes = file.readAll();
    // readAll returns whatever it got and signals failure only through error(), so without this
    // check a partly read file would pass as complete.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("无法读取文件“%1”：%2").arg(fileName(path), file.errorString());
        return false;
    }
    return true;
}

// The kind of the file, or false with the officer's message.
bool detect(const QString& path, Format* format, QString* error)
{
    QByteArray head;
    if (!readHead(path, &head, error))
        return false;
    // Caught before formatOf, which would return Unknown for no bytes and lead to the less helpful
    // message that this is no spreadsheet.
    if (head.isEmpty()) {
        *error = QStringLiteral("文件“%1”是空的，没有可以读取的内容。").arg(fileName(path));
        return false;
    }
    *format = formatOf(head);
    if (*format == Format::Unknown) {
        *error = notASpreadsheet(path);
        return false;
    }
    return true;
}

QString xlsxMessage(XlsxStatus status, const QString& path, int index)
{
    // Ok is listed only to make the switch complete; callers come here after a failure. Without a
    // default label, a compiler can point out a status added later.
    switch (status) {
    case XlsxStatus::NotAWorkbook:
        return notASpreadsheet(path);
    case XlsxStatus::Encrypted:
        return encrypted(path);
    case XlsxStatus::TooLarge:
        return tooLarge(path);
    case XlsxStatus::NoSuchSheet:
        return noSuchSheet(path, index);
    case XlsxStatus::Ok:
    case XlsxStatus::Damaged:
        break;
    }
    return damaged(path);
}

// A compound file that FreeXL cannot read as a workbook may be a password-protected current
// workbook, which keeps its zip package encrypted inside such a file.
QString xlsMessage(XlsStatus status, const QString& path, int index)
{
    switch (status) {
    case XlsStatus::Encrypted:
        return encrypted(path);
    case XlsStatus::NoSuchSheet:
        return noSuchSheet(path, index);
    case XlsStatus::Ok:
    case XlsStatus::NotAWorkbook:
    case XlsStatus::Damaged:
        break;
    }
    QByteArray bytes;
    QString ignored;
    // This second look only refines the message. If the file cannot be read here, that error is
    // dropped and the reader's own status decides what is reported.
    if (readWhole(path, &bytes, &ignored) && holdsEncryptedPackage(bytes))
        return encrypted(path);
    return status == XlsStatus::NotAWorkbook ? notASpreadsheet(path) : damaged(path);
}

} // namespace

Format formatOf(const QByteArray& firstBytes)
{
    if (firstBytes.isEmpty())
        return Format::Unknown;
    // A zip package normally starts with a local file header; the second signature is the end
    // record, which comes first when the archive has no entries.
    if (firstBytes.startsWith("PK\x03\x04") || firstBytes.startsWith("PK\x05\x06"))
        return Format::Xlsx;
    if (firstBytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return Format::Xls;
    // Must come before the control character check: UTF-16 stores "A" as 41 and 00, and the zero
    // byte would make the file Unknown.
    if (firstBytes.startsWith("\xFF\xFE") || firstBytes.startsWith("\xFE\xFF"))
        return Format::DelimitedText;
    // Skips the three bytes of a UTF-8 mark and any blanks, so that markup is recognised behind
    // them.
    qsizetype at = firstBytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < firstBytes.size() && QByteArrayView(" \t\r\n\f").contains(firstBytes.at(at)))
        ++at;
    // Tested ahead of the plain text check, which markup would pass as well.
    if (startsWithNoCase(firstBytes, at, "<html") || startsWithNoCase(firstBytes, at, "<table") ||
        startsWithNoCase(firstBytes, at, "<!doctype html"))
        return Format::HtmlTable;
    // Bytes from 0x80 up are accepted, because UTF-8 and GBK text both use them; decodeText later
    // settles which it is.
    for (const char c : firstBytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
            return Format::Unknown;
    }
    return Format::DelimitedText;
}

bool listSheets(const QString& path, Workbook* workbook, QString* error)
{
    // Cleared first, so that names from an earlier file do not remain if detection fails.
    workbook->sheetNames.clear();
    if (!detect(path, &workbook->format, error))
        return false;
    switch (workbook->format) {
    case Format::Xlsx: {
        const XlsxStatus status = listXlsxSheets(path, &workbook->sheetNames);
        if (status == XlsxStatus::Ok)
            return true;
        *error = xlsxMessage(status, path, 0);
        return false;
    }
    case Format::Xls: {
        const XlsStatus status = listXlsSheets(path, &workbook->sheetNames);
        if (status == XlsStatus::Ok)
            return true;
        *error = xlsMessage(status, path, 0);
        return false;
    }
    case Format::HtmlTable:
    case Format::DelimitedText:
        // Only the last suffix is dropped: "loans.2.csv" gives "loans.2". readSheet names the
        // sheet the same way, so the two agree.
        workbook->sheetNames.append(QFileInfo(path).completeBaseName());
        return true;
    case Format::Unknown:
        break;
    }
    *error = notASpreadsheet(path);
    return false;
}

bool readSheet(const QString& path, int index, Sheet* sheet, QString* error)
{
    // Rows of an earlier read are dropped even when this one fails during detection.
    sheet->rows.clear();
    Format format = Format::Unknown;
    if (!detect(path, &format, error))
        return false;
    switch (format) {
    case Format::Xlsx: {
        QString detail;
        const XlsxStatus status = readXlsx(path, index, sheet, &detail);
        if (status == XlsxStatus::Ok)
            return true;
        *error = xlsxMessage(status, path, index);
        return false;
    }
    case Format::Xls: {
        const XlsStatus status = readXls(path, index, sheet);
        if (status == XlsStatus::Ok)
            return true;
        *error = xlsMessage(status, path, index);
        return false;
    }
    case Format::HtmlTable:
    case Format::DelimitedText: {
        // These formats hold one sheet, so any index but 0 is refused before the file is loaded.
        if (index != 0) {
            *error = noSuchSheet(path, index);
            return false;
        }
        QByteArray bytes;
        if (!readWhole(path, &bytes, error))
            return false;
        sheet->name = QFileInfo(path).completeBaseName();
        if (format == Format::DelimitedText) {
            sheet->rows = readDelimitedText(bytes);
            return true;
        }
        sheet->rows = readHtmlTable(bytes);
        // Markup without any table rows is reported as no spreadsheet. Delimited text has no such
        // check: a file holding only a byte-order mark succeeds with no rows.
        if (!sheet->rows.empty())
            return true;
        *error = notASpreadsheet(path);
        return false;
    }
    case Format::Unknown:
        break;
    }
    *error = notASpreadsheet(path);
    return false;
}

} // namespace sheet
