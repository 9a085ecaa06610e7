/*
 * Reads the sheet names or one sheet from a zip package of XML parts. The workbook part and its
 * relationships come first, as they tell where the other parts lie; styles and shared strings
 * follow, because cells refer to both by index; the sheet part comes last. That part goes through
 * XmlScanner, with plain numbers parsed straight from its UTF-8 bytes, and the others through Qt's
 * XML reader. Failures travel up as an XlsxStatus, with a message only for what is found in the
 * sheet part.
 */
#include "platform/sheet_xlsx.h"

#include "platform/xml_scanner.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <charconv>
#include <unzip.h>

namespace sheet {

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// Control characters are stored as _xHHHH_ in the string parts.
QString unescaped(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape takes seven characters, so i + 6 must lie inside the text: "_x000D_" becomes
        // one carriage return. If the four in the middle are no hex number, the underscore is
        // plain text.
        if (text.at(i) == QLatin1Char('_') && i + 6 < text.size() &&
            text.at(i + 1) == QLatin1Char('x') && text.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out.append(QChar(char16_t(code)));
                // Goes on after the closing underscore, so "_x005F_x000D_" gives the literal text
                // "_x000D_". Unescaping twice would turn that into a control character.
                i += 6;
                continue;
            }
        }
        out.append(text.at(i));
    }
    return out;
}

// The text of a shared-string entry or an inline string, at its start element: the runs joined,
// phonetic guides left out.
QString readRichText(QXmlStreamReader& xml)
{
    QString text;
    // Counts the open elements, the entry itself being the first, so the loop ends with its end
    // tag consumed and the caller can go on to the next entry. A t or rPh is consumed whole and
    // leaves the count alone; text outside a t is dropped.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == QLatin1String("t"))
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.name() == QLatin1String("rPh"))
                xml.skipCurrentElement();
            else
                ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return unescaped(text);
}

// "AA10" → row 9, column 26 (both from 0); false for a malformed or out-of-limits reference.
bool parseReference(QByteArrayView ref, int* row, int* column)
{
    qsizetype i = 0;
    int col = 0;
    for (; i < ref.size(); ++i) {
        const char c = ref.at(i);
        const char upper = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        if (upper < 'A' || upper > 'Z')
            break;
        // Letters are digits 1 to 26 in base 26: "XFD" gives 24, then 24 * 26 + 6 = 630, then 630
        // * 26 + 4 = 16384, the last column allowed. Testing at each letter keeps col from
        // overflowing.
        col = col * 26 + (upper - 'A' + 1);
        if (col > kMaxColumns)
            return false;
    }
    if (i == 0 || i == ref.size())
        return false;
    int r = 0;
    for (; i < ref.size(); ++i) {
        const char c = ref.at(i);
        if (c < '0' || c > '9')
            return false;
        r = r * 10 + (c - '0');
        if (r > kMaxRows)
            return false;
    }
    // Rows count from 1, so "A0" is refused. The results are written only once the whole reference
    // has passed.
    if (r < 1)
        return false;
    *row = r - 1;
    *column = col - 1;
    return true;
}

bool isTrue(QStringView value)
{
    return value == QLatin1String("1") || value == QLatin1String("true");
}

} // namespace

// A format is a date when a y, m or d is left after literals and bracketed parts are passed over:
// "yyyy-mm-dd" is one, "[Red]0.00" is not, as its d stands in brackets. The m of minutes counts
// too, so "h:mm" gives true.
bool isDateFormatCode(const QString& code)
{
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
        } else if (bracket) {
            bracket = c != QLatin1Char(']');
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('[')) {
            bracket = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown as itself (or is padding)
        } else {
            const char16_t lower = c.toLower().unicode();
            if (lower == 'y' || lower == 'm' || lower == 'd')
                return true;
        }
    }
    return false;
}

// The result has one entry per xf of cellXfs, in file order, because a cell's s attribute is an
// index into that list. The numFmt elements come before cellXfs in a style sheet, so customDate is
// filled by the time it is asked.
std::vector<bool> readDateStyles(const QByteArray& stylesXml)
{
    QHash<int, bool> customDate;
    std::vector<bool> dateStyle;
    QXmlStreamReader xml(stylesXml);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            const auto attributes = xml.attributes();
            if (name == QLatin1String("numFmt")) {
                customDate.insert(
                    attributes.value(QLatin1String("numFmtId")).toInt(),
                    isDateFormatCode(attributes.value(QLatin1String("formatCode")).toString()));
            } else if (name == QLatin1String("cellXfs")) {
                // The flag keeps out the xf elements of cellStyleXfs, which would shift the
                // indexes.
                inCellXfs = true;
            } else if (inCellXfs && name == QLatin1String("xf")) {
                const int id = attributes.value(QLatin1String("numFmtId")).toInt();
                const bool builtInDate = (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
                // A numFmt in the file wins over the built-in meaning of its id: 14 alone is a
                // date, but with the code "0.00" it is not.
                dateStyle.push_back(customDate.contains(id) ? customDate.value(id) : builtInDate);
            }
        } else if (token == QXmlStreamReader::EndElement &&
                   xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return dateStyle;
}

bool readSharedStrings(const QByteArray& bytes, QStringList* strings)
{
    strings->clear();
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        // An empty entry is appended too, since cells name strings by position and a gap would
        // shift those after it.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings->append(readRichText(xml));
    }
    return !xml.hasError();
}

namespace {

// Grows the rows on demand and counts what that costs. m_cells starts at 0, so the vector handed
// in has to be empty; it is held by reference and must outlive the builder.
class SheetBuilder
{
public:
    explicit SheetBuilder(std::vector<Row>& rows) : m_rows(rows) {}

    // Places a non-empty cell; false once the sheet would hold more cells than allowed.
    bool place(int row, int column, Cell&& cell)
    {
        if (size_t(row) >= m_rows.size()) {
            // A new row counts as one even if it stays empty, and the limit is tested before the
            // resize, so a far reference cannot claim memory first. A first cell at row 9, column
            // 26 adds 10 for the rows and 27 for the columns, 37 in all.
            m_cells += qint64(row) + 1 - qint64(m_rows.size());
            if (m_cells > kMaxSheetCells)
                return false;
            m_rows.resize(size_t(row) + 1);
        }
        Row& target = m_rows[size_t(row)];
        if (size_t(column) >= target.size()) {
            m_cells += qint64(column) + 1 - qint64(target.size());
            if (m_cells > kMaxSheetCells)
                return false;
            target.resize(size_t(column) + 1);
        }
        // A second cell at the same place replaces the first and is not counted again.
        target[size_t(column)] = std::move(cell);
        return true;
    }

private:
    std::vector<Row>& m_rows;
    qint64 m_cells = 0;
};

} // namespace

namespace {

// Small numbers the way QString::toInt reads them, without making a QString for plain digits.
int toInt(QByteArrayView bytes, bool* ok)
{
    // With nine digits at most the value cannot pass 999999999 and fits an int. Empty, signed and
    // longer input goes to QString, which then sets ok.
    if (!bytes.isEmpty() && bytes.size() <= 9) {
        int value = 0;
        qsizetype digits = 0;
        for (; digits < bytes.size() && bytes[digits] >= '0' && bytes[digits] <= '9'; ++digits)
            value = value * 10 + (bytes[digits] - '0');
        if (digits == bytes.size()) {
            *ok = true;
            return value;
        }
    }
    return QString::fromUtf8(bytes).toInt(ok);
}

// A number the way QString::toDouble reads it, without its locale machinery for the plain
// decimal forms a sheet stores ("-12.5", "4.5E-3").
double toDouble(QByteArrayView bytes, bool* ok)
{
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    // The form is checked before std::from_chars is asked, as that would also take "inf" and
    // "nan". The scan starts after the minus sign, but the conversion starts at p to include it.
    const char* digits = p < end && *p == '-' ? p + 1 : p;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const char* q = digits;
    while (q < end && isDigit(*q))
        ++q;
    // Each part that is opened must hold a digit: "5." and "1E" are not plain and go to QString,
    // as do ".5" and "+5".
    bool plain = q > digits;
    if (plain && q < end && *q == '.') {
        const char* fraction = ++q;
        while (q < end && isDigit(*q))
            ++q;
        plain = q > fraction;
    }
    if (plain && q < end && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        const char* exponent = q;
        while (q < end && isDigit(*q))
            ++q;
        plain = q > exponent;
    }
    if (plain && q == end) {
        double value = 0;
        const auto [stop, failure] = std::from_chars(p, end, value);
        if (failure == std::errc() && stop == end) {
            *ok = true;
            return value;
        }
    }
    return QString::fromUtf8(bytes).toDouble(ok);
}

// A day as yyyy-MM-dd, for the years of the 1900 date system.
QString isoDay(const QDate& day)
{
    char text[10];
    int parts[3] = {};
    day.getDate(&parts[0], &parts[1], &parts[2]);
    const int widths[] = {4, 2, 2};
    int at = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            text[at++] = '-';
        // Writes the digits from the right, so leading zeros come by themselves: month 3 puts "3"
        // in the second place, then "0" in the first. The widths and two dashes fill exactly the
        // 10 characters.
        for (int digit = widths[i] - 1, value = parts[i]; digit >= 0; --digit, value /= 10)
            text[at + digit] = char('0' + value % 10);
        at += widths[i];
    }
    return QString::fromLatin1(text, 10);
}

// The characters of the element whose start was just read, which may hold no elements.
bool readElementText(XmlScanner& xml, QByteArray* utf8)
{
    // Text is appended piece by piece until the end tag, so the caller clears the buffer first. A
    // child element fails here without an error in the scanner, which is why readSheetXml has a
    // message of its own for an empty errorString.
    for (;;) {
        switch (xml.next()) {
        case XmlScanner::Token::Text:
            xml.appendText(utf8);
            break;
        case XmlScanner::Token::EndElement:
            return true;
        case XmlScanner::Token::StartElement:
        case XmlScanner::Token::EndOfDocument:
        case XmlScanner::Token::Error:
            return false;
        }
    }
}

// All characters inside the element whose start was just read, its children's included.
bool readAllText(XmlScanner& xml, QByteArray* utf8)
{
    for (int depth = 1; depth > 0;) {
        switch (xml.next()) {
        case XmlScanner::Token::Text:
            xml.appendText(utf8);
            break;
        case XmlScanner::Token::StartElement:
            ++depth;
            break;
        case XmlScanner::Token::EndElement:
            --depth;
            break;
        case XmlScanner::Token::EndOfDocument:
        case XmlScanner::Token::Error:
            return false;
        }
    }
    return true;
}

// An inline string at its start element: the runs joined, phonetic guides left out.
bool readRichText(XmlScanner& xml, QByteArray* utf8)
{
    // Works like the Qt version above but leaves escapes as they are; readSheetXml undoes them
    // once the bytes are a QString.
    for (int depth = 1; depth > 0;) {
        switch (xml.next()) {
        case XmlScanner::Token::StartElement:
            if (isLiteral(xml.name(), "t")) {
                if (!readAllText(xml, utf8))
                    return false;
            } else if (isLiteral(xml.name(), "rPh")) {
                if (!xml.skipElement())
                    return false;
            } else {
                ++depth;
            }
            break;
        case XmlScanner::Token::EndElement:
            --depth;
            break;
        case XmlScanner::Token::Text:
            break;
        case XmlScanner::Token::EndOfDocument:
        case XmlScanner::Token::Error:
            return false;
        }
    }
    return true;
}

// An attribute's value, decoded only when it holds an entity or a blank.
QByteArrayView attributeValue(const XmlScanner& xml, QByteArrayView name, QByteArray* decoded)
{
    // A missing attribute and an empty one both give an empty view. The result may point into
    // *decoded, so it lasts only until that buffer is used again.
    QByteArrayView raw;
    if (!xml.attribute(name, &raw))
        return {};
    for (const char c : raw) {
        if (c == '&' || c == '\t' || c == '\n' || c == '\r') {
            *decoded = XmlScanner::attributeValue(raw);
            return *decoded;
        }
    }
    return raw;
}

} // namespace

XlsxStatus readSheetXml(const QByteArray& sheetXml, const QStringList& sharedStrings,
                        const XlsxStyles& styles, Sheet* sheet, QString* error)
{
    sheet->rows.clear();
    SheetBuilder builder(sheet->rows);
    XmlScanner xml(sheetXml);
    int row = -1;
    int column = -1;
    // The reference, type and style of a cell are held at the same time and may each be a view
    // into its buffer, so they cannot share one.
    QByteArray decodedRef;
    QByteArray decodedType;
    QByteArray decodedStyle;
    QByteArray bytes;
    for (;;) {
        const XmlScanner::Token token = xml.next();
        if (token == XmlScanner::Token::EndOfDocument || token == XmlScanner::Token::Error)
            break;
        if (token != XmlScanner::Token::StartElement)
            continue;
        if (isLiteral(xml.name(), "row")) {
            const QByteArrayView r = attributeValue(xml, "r", &decodedRef);
            bool ok = true;
            // A row without a number follows the last one. As row counts from 0 and number from 1,
            // the first gets -1 + 2 = 1, and the one after number 5 gets 4 + 2 = 6.
            const int number = r.isEmpty() ? row + 2 : toInt(r, &ok);
            if (!ok || number < 1 || number > kMaxRows) {
                *error = QStringLiteral("行号“%1”无效").arg(QString::fromUtf8(r));
                return XlsxStatus::Damaged;
            }
            row = number - 1;
            column = -1;
            continue;
        }
        if (!isLiteral(xml.name(), "c"))
            continue;
        const QByteArrayView ref = attributeValue(xml, "r", &decodedRef);
        // A cell without a reference goes right of the last one, so after "C5" it is column 3 of
        // the same row. A reference sets both row and column, whatever the row element said.
        if (ref.isEmpty()) {
            if (row < 0)
                row = 0;
            if (++column >= kMaxColumns) {
                *error = QStringLiteral("一行的单元格超过%1个").arg(kMaxColumns);
                return XlsxStatus::Damaged;
            }
        } else if (!parseReference(ref, &row, &column)) {
            *error = QStringLiteral("单元格位置“%1”无效").arg(QString::fromUtf8(ref));
            return XlsxStatus::Damaged;
        }
        const QByteArrayView type = attributeValue(xml, "t", &decodedType);
        const QByteArrayView styleValue = attributeValue(xml, "s", &decodedStyle);
        bool styleOk = false;
        const int parsedStyle = toInt(styleValue, &styleOk);
        // A missing or unreadable style falls back to 0, the first entry of dateStyle. A negative
        // one is kept here and ruled out where dateStyle is indexed.
        const int style = styleOk ? parsedStyle : 0;

        bool hasValue = false;
        bool inlineString = false;
        bool cellRead = false;
        // Reads the children up to the cell's own end tag. Elements other than v and is are
        // skipped, so a formula cell gives its stored value; leaving the loop in another way means
        // damage.
        while (!cellRead) {
            const XmlScanner::Token child = xml.next();
            if (child == XmlScanner::Token::EndElement) {
                cellRead = true;
            } else if (child == XmlScanner::Token::StartElement) {
                const bool isValue = isLiteral(xml.name(), "v");
                const bool isInline = isLiteral(xml.name(), "is");
                if (isValue || isInline) {
                    bytes.clear();
                    hasValue = true;
                    inlineString = isInline;
                }
                const bool read = isValue    ? readElementText(xml, &bytes)
                                  : isInline ? readRichText(xml, &bytes)
                                             : xml.skipElement();
                if (!read)
                    break;
            } else if (child != XmlScanner::Token::Text) {
                break;
            }
        }
        if (!cellRead) {
            *error = xml.errorString().isEmpty() ? QStringLiteral("单元格的值中不应有元素")
                                                 : xml.errorString();
            return XlsxStatus::Damaged;
        }
        // A cell with a style but no value has still moved the position, which the next cell
        // without a reference counts from.
        if (!hasValue)
            continue;

        // An inline string's runs are unescaped once as they are read, a value once here.
        const auto valueText = [&] {
            const QString text = QString::fromUtf8(bytes);
            return inlineString ? unescaped(text) : text;
        };
        Cell cell;
        if (isLiteral(type, "s")) {
            bool ok = false;
            const int index = inlineString ? valueText().toInt(&ok) : toInt(bytes, &ok);
            if (!ok || index < 0 || index >= sharedStrings.size()) {
                *error = QStringLiteral("单元格%1引用了不存在的字符串").arg(QString::fromUtf8(ref));
                return XlsxStatus::Damaged;
            }
            cell.text = sharedStrings.at(index);
        } else if (isLiteral(type, "inlineStr") || isLiteral(type, "str") || isLiteral(type, "e")) {
            // valueText has already unescaped an inline string, so either way the text is
            // unescaped exactly once. Error values such as "#N/A" stay as their text.
            cell.text = inlineString ? valueText() : unescaped(valueText());
        } else if (isLiteral(type, "b")) {
            const bool yes = isTrue(valueText());
            cell.kind = Cell::Kind::Number;
            cell.number = yes ? 1 : 0;
            cell.text = yes ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (isLiteral(type, "d")) {
            cell.text = valueText();
            cell.date = QDate::fromString(cell.text.left(10), Qt::ISODate);
            if (cell.date.isValid())
                cell.kind = Cell::Kind::Date;
        } else {
            // Without a type the value is a number; what does not parse as one keeps its text and
            // becomes Text below.
            cell.text = valueText();
            bool ok = false;
            const double number = inlineString ? cell.text.toDouble(&ok) : toDouble(bytes, &ok);
            if (ok) {
                cell.kind = Cell::Kind::Number;
                cell.number = number;
                if (style >= 0 && size_t(style) < styles.dateStyle.size() &&
                    styles.dateStyle[size_t(style)]) {
                    // Serials of the 1904 system are 1462 lower: 0 there is 1 January 1904, which
                    // is 1462 in the 1900 system. number takes the shifted serial, so Date cells
                    // agree whichever system the file uses.
                    const double serial = styles.date1904 ? number + 1462 : number;
                    const QDate day = dateOfSerial(serial);
                    // A serial that gives no valid day leaves the cell the Number it already is.
                    if (day.isValid()) {
                        cell.kind = Cell::Kind::Date;
                        cell.number = serial;
                        cell.date = day;
                        cell.text = isoDay(day);
                    }
                }
            }
        }
        if (cell.kind == Cell::Kind::Empty && !cell.text.isEmpty())
            cell.kind = Cell::Kind::Text;
        if (cell.kind == Cell::Kind::Empty)
            continue;
        if (!builder.place(row, column, std::move(cell))) {
            *error = QStringLiteral("单元格超过%1个").arg(kMaxSheetCells);
            return XlsxStatus::TooLarge;
        }
    }
    // The loop ends alike at the end of the document and on an error, and the message tells them
    // apart. Rows placed before an error remain in the sheet.
    if (!xml.errorString().isEmpty()) {
        *error = xml.errorString();
        return XlsxStatus::Damaged;
    }
    return XlsxStatus::Ok;
}

namespace {

// The parts of an opened package, read whole but never beyond kMaxXlsxPartBytes.
class Package
{
public:
    // unzOpen64 gives null on failure, so isOpen has to be asked before has or read.
    explicit Package(const QString& path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Package()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    bool has(const QString& part)
    {
        constexpr int kCaseInsensitive = 2;
        // Finding the part also makes it the archive's current file, which read relies on for the
        // calls that follow.
        return unzLocateFile(m_zip, part.toUtf8().constData(), kCaseInsensitive) == UNZ_OK;
    }

    XlsxStatus read(const QString& part, QByteArray* bytes)
    {
        bytes->clear();
        if (!has(part))
            return XlsxStatus::Damaged;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return XlsxStatus::Damaged;
        if (info.flag & 1u)
            return XlsxStatus::Encrypted;
        // Tested before the reserve below, so a large stated size claims no memory.
        if (info.uncompressed_size > quint64(kMaxXlsxPartBytes))
            return XlsxStatus::TooLarge;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return XlsxStatus::Damaged;
        bytes->reserve(qsizetype(info.uncompressed_size));
        // Holds the first failure. The loop is left by break, not return, so that the part is
        // closed in either case, and a failed close replaces only an Ok.
        XlsxStatus status = XlsxStatus::Ok;
        char buffer[64 * 1024];
        for (;;) {
            const int got = unzReadCurrentFile(m_zip, buffer, sizeof buffer);
            if (got < 0) {
                status = XlsxStatus::Damaged;
                break;
            }
            if (got == 0)
                break;
            // The size in the directory may lie; the bytes decide.
            if (bytes->size() + got > kMaxXlsxPartBytes) {
                status = XlsxStatus::TooLarge;
                break;
            }
            bytes->append(buffer, got);
        }
        // Closing checks the part's checksum once it was read to the end.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK && status == XlsxStatus::Ok)
            status = XlsxStatus::Damaged;
        return status;
    }

private:
    unzFile m_zip;
};

struct SheetEntry
{
    QString name;
    QString part;
};

struct WorkbookParts
{
    // In the workbook's order, which the index given to readXlsx counts from 0. An entry's part
    // stays empty if no relationship has the sheet's id.
    std::vector<SheetEntry> sheets;
    QString sharedStrings;
    QString styles;
    bool date1904 = false;
};

// A relationship target, relative to the workbook's folder unless it starts at the root.
QString partPath(const QString& target)
{
    // Names in the archive have no leading slash: "/xl/styles.xml" becomes "xl/styles.xml",
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and "../a.xml" is cleaned to
    // "a.xml".
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

XlsxStatus readWorkbookParts(Package& package, WorkbookParts* parts)
{
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (!package.has(workbookPart))
        return XlsxStatus::NotAWorkbook;
    QByteArray workbook;
    QByteArray rels;
    XlsxStatus status = package.read(workbookPart, &workbook);
    if (status == XlsxStatus::Ok)
        status = package.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels);
    if (status != XlsxStatus::Ok)
        return status;

    // The relationships are read before the workbook so that the sheets' ids can be looked up. The
    // usual paths stand until a relationship names others.
    QHash<QString, QString> targets;
    parts->sharedStrings = QStringLiteral("xl/sharedStrings.xml");
    parts->styles = QStringLiteral("xl/styles.xml");
    QXmlStreamReader relsXml(rels);
    while (!relsXml.atEnd()) {
        if (relsXml.readNext() != QXmlStreamReader::StartElement ||
            relsXml.name() != QLatin1String("Relationship"))
            continue;
        const auto attributes = relsXml.attributes();
        const QString target = partPath(attributes.value(QLatin1String("Target")).toString());
        const auto type = attributes.value(QLatin1String("Type"));
        targets.insert(attributes.value(QLatin1String("Id")).toString(), target);
        // Only the end of the type is compared, as its beginning differs between the two variants
        // of the format.
        if (type.endsWith(QLatin1String("/sharedStrings")))
            parts->sharedStrings = target;
        else if (type.endsWith(QLatin1String("/styles")))
            parts->styles = target;
    }
    if (relsXml.hasError())
        return XlsxStatus::Damaged;

    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("workbookPr")) {
            parts->date1904 = isTrue(attributes.value(QLatin1String("date1904")));
        } else if (xml.name() == QLatin1String("sheet")) {
            SheetEntry entry;
            entry.name = attributes.value(QLatin1String("name")).toString();
            // The name is compared without its prefix, so r:id matches whatever prefix the file
            // uses, while sheetId is a different name and does not.
            for (const auto& attribute : attributes) {
                if (attribute.name() == QLatin1String("id"))
                    entry.part = targets.value(attribute.value().toString());
            }
            parts->sheets.push_back(entry);
        }
    }
    return xml.hasError() ? XlsxStatus::Damaged : XlsxStatus::Ok;
}

} // namespace

XlsxStatus listXlsxSheets(const QString& path, QStringList* names)
{
    Package package(path);
    if (!package.isOpen())
        return XlsxStatus::Damaged;
    WorkbookParts parts;
    const XlsxStatus status = readWorkbookParts(package, &parts);
    names->clear();
    // Names found before a failure are handed over too; the status tells whether the list is
    // whole.
    for (const SheetEntry& entry : parts.sheets)
        names->append(entry.name);
    return status;
}

XlsxStatus readXlsx(const QString& path, int index, Sheet* sheet, QString* detail)
{
    Package package(path);
    if (!package.isOpen())
        return XlsxStatus::Damaged;
    WorkbookParts parts;
    XlsxStatus status = readWorkbookParts(package, &parts);
    if (status != XlsxStatus::Ok)
        return status;
    if (index < 0 || size_t(index) >= parts.sheets.size())
        return XlsxStatus::NoSuchSheet;
    const SheetEntry& entry = parts.sheets[size_t(index)];

    XlsxStyles styles;
    styles.date1904 = parts.date1904;
    QByteArray bytes;
    // Both this part and the shared strings may be absent. Without styles no number becomes a
    // date; without shared strings a cell that refers to one is reported as Damaged.
    if (package.has(parts.styles)) {
        if ((status = package.read(parts.styles, &bytes)) != XlsxStatus::Ok)
            return status;
        styles.dateStyle = readDateStyles(bytes);
    }
    QStringList strings;
    if (package.has(parts.sharedStrings)) {
        if ((status = package.read(parts.sharedStrings, &bytes)) != XlsxStatus::Ok)
            return status;
        if (!readSharedStrings(bytes, &strings))
            return XlsxStatus::Damaged;
    }
    // bytes can be reused for each part, as styles and strings hold their own data by now. Up to
    // here sheet is untouched, so an earlier failure leaves it as it was.
    if ((status = package.read(entry.part, &bytes)) != XlsxStatus::Ok)
        return status;
    sheet->name = entry.name;
    return readSheetXml(bytes, strings, styles, sheet, detail);
}

} // namespace sheet
