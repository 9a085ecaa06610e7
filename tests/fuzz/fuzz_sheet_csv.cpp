// Delimited text as outside bytes: any bytes must read without harm, no Text cell is empty, and
// the rows written back as fully quoted UTF-8 CSV must read back as the same rows, so quoting,
// line breaks and empty fields never shift or merge cells.
#include "platform/sheet_csv.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray quotedCsv(const std::vector<sheet::Row>& rows)
{
    QString text;
    for (const sheet::Row& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(',');
            if (row[i].kind == sheet::Cell::Kind::Text) {
                QString field = row[i].text;
                field.replace(QLatin1Char('"'), QLatin1String("\"\""));
                text += QLatin1Char('"') + field + QLatin1Char('"');
            }
        }
        text += QLatin1Char('\n');
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool sameRows(const std::vector<sheet::Row>& a, const std::vector<sheet::Row>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return false;
        for (size_t c = 0; c < a[r].size(); ++c) {
            if (a[r][c].kind != b[r][c].kind || a[r][c].text != b[r][c].text)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<sheet::Row> rows = sheet::readDelimitedText(bytes);
    for (const sheet::Row& row : rows) {
        for (const sheet::Cell& cell : row) {
            if ((cell.kind == sheet::Cell::Kind::Text) == cell.text.isEmpty() ||
                (cell.kind != sheet::Cell::Kind::Text && cell.kind != sheet::Cell::Kind::Empty))
                std::abort();
        }
    }
    if (!sameRows(sheet::readDelimitedText(quotedCsv(rows)), rows))
        std::abort();
    return 0;
}
