/*
 * Reads old binary workbooks through FreeXL and turns its cell values into Cells. Both readers
 * first open the file with one helper, which reports damage or a password and gives the sheet
 * count, and then work on the handle it filled. The handle closes itself when the reader returns,
 * on error paths too, and texts are copied into QStrings before that.
 */
#include "platform/sheet_xls.h"

#include <QFile>
#include <freexl.h>

namespace sheet {

// Searches all the bytes for the name instead of walking the directory. A zero byte follows each
// ASCII letter ("E", 0, "n", 0 and so on), 32 bytes in all.
bool holdsEncryptedPackage(const QByteArray& compoundFile)
{
    // Directory entries name their streams in UTF-16LE.
    static const QByteArray name = [] {
        QByteArray utf16;
        for (const char c : QByteArrayLiteral("EncryptedPackage")) {
            utf16.append(c);
            utf16.append('\0');
        }
        return utf16;
    }();
    return compoundFile.contains(name);
}

namespace {

class Handle
{
public:
    ~Handle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    // Meant for one call per Handle: a second would overwrite m_handle and leave the first
    // workbook open.
    int open(const QString& path)
    {
        return freexl_open(QFile::encodeName(path).constData(), &m_handle);
    }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

// A code other than these two counts as Damaged, that of a file that cannot be opened included.
// Encrypted comes only from open().
XlsStatus statusOf(int code)
{
    switch (code) {
    case FREEXL_OK:
        return XlsStatus::Ok;
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return XlsStatus::NotAWorkbook;
    default:
        return XlsStatus::Damaged;
    }
}

XlsStatus open(const QString& path, Handle* handle, unsigned* sheetCount)
{
    XlsStatus status = statusOf(handle->open(path));
    if (status != XlsStatus::Ok)
        return status;
    unsigned info = 0;
    if (freexl_get_info(handle->get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED)
        return XlsStatus::Encrypted;
    return statusOf(freexl_get_info(handle->get(), FREEXL_BIFF_SHEET_COUNT, sheetCount));
}

Cell cellOf(const FreeXL_CellValue& value)
{
    Cell cell;
    switch (value.type) {
    case FREEXL_CELL_INT:
        cell.kind = Cell::Kind::Number;
        cell.number = value.value.int_value;
        cell.text = QString::number(value.value.int_value);
        break;
    case FREEXL_CELL_DOUBLE:
        cell.kind = Cell::Kind::Number;
        cell.number = value.value.double_value;
        // Fifteen significant digits hide the rounding of binary fractions: 0.1 + 0.2 shows as
        // "0.3", while number keeps the full value.
        cell.text = QString::number(value.value.double_value, 'g', 15);
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
        cell.text = QString::fromUtf8(value.value.text_value);
        if (!cell.text.isEmpty())
            cell.kind = Cell::Kind::Text;
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
        cell.text = QString::fromUtf8(value.value.text_value);
        // The first ten characters hold the day: "2024-03-05 08:30:00" gives 2024-03-05. A text
        // that is no valid day stays Text.
        cell.date = QDate::fromString(cell.text.left(10), Qt::ISODate);
        cell.kind = cell.date.isValid() ? Cell::Kind::Date : Cell::Kind::Text;
        break;
    default:
        break;
    }
    return cell;
}

} // namespace

XlsStatus listXlsSheets(const QString& path, QStringList* names)
{
    names->clear();
    Handle handle;
    unsigned count = 0;
    const XlsStatus status = open(path, &handle, &count);
    if (status != XlsStatus::Ok)
        return status;
    for (unsigned i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle.get(), static_cast<unsigned short>(i), &name) !=
            FREEXL_OK)
            return XlsStatus::Damaged;
        names->append(QString::fromUtf8(name));
    }
    return XlsStatus::Ok;
}

XlsStatus readXls(const QString& path, int index, Sheet* sheet)
{
    sheet->rows.clear();
    Handle handle;
    unsigned count = 0;
    XlsStatus status = open(path, &handle, &count);
    if (status != XlsStatus::Ok)
        return status;
    if (index < 0 || unsigned(index) >= count)
        return XlsStatus::NoSuchSheet;
    const auto sheetIndex = static_cast<unsigned short>(index);
    const char* name = nullptr;
    unsigned rows = 0;
    unsigned short columns = 0;
    // The sheet has to be made active first, as the dimensions and cell values asked for are those
    // of the active sheet.
    if (freexl_get_worksheet_name(handle.get(), sheetIndex, &name) != FREEXL_OK ||
        freexl_select_active_worksheet(handle.get(), sheetIndex) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle.get(), &rows, &columns) != FREEXL_OK)
        return XlsStatus::Damaged;
    sheet->name = QString::fromUtf8(name);
    for (unsigned r = 0; r < rows; ++r) {
        Row row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle.get(), r, c, &value) != FREEXL_OK)
                return XlsStatus::Damaged;
            Cell cell = cellOf(value);
            if (cell.kind == Cell::Kind::Empty)
                continue;
            // Only a non-empty cell lengthens the row: values in columns 0 and 3 leave a row of 4
            // with two empty cells between them.
            row.resize(size_t(c) + 1);
            row[c] = std::move(cell);
        }
        if (!row.empty()) {
            // Rows grow the same way: after row 0, a value in row 2 makes the size 3 and leaves
            // row 1 empty.
            sheet->rows.resize(size_t(r) + 1);
            sheet->rows[r] = std::move(row);
        }
    }
    return XlsStatus::Ok;
}

} // namespace sheet
