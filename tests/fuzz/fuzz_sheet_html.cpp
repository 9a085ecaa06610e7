// An HTML table as outside bytes (a ".xls" exported by this program or saved by another): any
// bytes must read without harm, and every cell read is either Empty or a trimmed, non-empty Text.
#include "platform/sheet_html.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const sheet::Row& row : sheet::readHtmlTable(bytes)) {
        for (const sheet::Cell& cell : row) {
            if (cell.kind == sheet::Cell::Kind::Empty)
                continue;
            if (cell.kind != sheet::Cell::Kind::Text || cell.text.isEmpty() ||
                cell.text.front().isSpace() || cell.text.back().isSpace())
                std::abort();
        }
    }
    return 0;
}
