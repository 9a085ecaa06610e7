// A workbook's sheet, shared-string and styles parts as outside bytes (the input split at its
// first two zero bytes, in that order): any bytes must parse without harm, and a sheet read whole
// must keep to what the reader promises: rows end at their last non-empty cell, the last row holds
// one, dates are valid days, and no more cells than the limit are made.
#include "platform/sheet_xlsx.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = bytes.split('\0');
    QStringList strings;
    sheet::readSharedStrings(parts.value(1), &strings);
    sheet::XlsxStyles styles;
    styles.dateStyle = sheet::readDateStyles(parts.value(2));
    styles.date1904 = parts.size() > 3;

    sheet::Sheet out;
    QString error;
    const sheet::XlsxStatus status =
        sheet::readSheetXml(parts.value(0), strings, styles, &out, &error);
    if ((status == sheet::XlsxStatus::Ok) != error.isEmpty())
        std::abort();
    if (status != sheet::XlsxStatus::Ok)
        return 0;
    qint64 cells = 0;
    for (const sheet::Row& row : out.rows) {
        cells += qint64(row.size());
        if (!row.empty() && row.back().kind == sheet::Cell::Kind::Empty)
            std::abort();
        for (const sheet::Cell& cell : row) {
            if (cell.kind == sheet::Cell::Kind::Date && !cell.date.isValid())
                std::abort();
        }
    }
    if (cells > sheet::kMaxSheetCells || (!out.rows.empty() && out.rows.back().empty()))
        std::abort();
    return 0;
}
