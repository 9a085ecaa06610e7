#pragma once

#include "platform/sheet.h"

#include <QByteArray>
#include <vector>

// A sheet saved as an HTML table, as the program's own list export writes its ".xls" files.
namespace sheet {

// The rows of the document's first table (its tr elements, their td and th cells, a colspan
// adding empty cells after its cell), every non-empty cell Text. Character references are
// decoded, <br> is a line break, other markup inside a cell is dropped and line breaks of the
// source between words become one blank; a cell's text is trimmed. The charset is the one a meta
// tag names, else UTF-8 when the bytes are valid UTF-8, else GBK. Comments, styles and scripts
// are skipped; no table gives no rows.
std::vector<Row> readHtmlTable(const QByteArray& bytes);

} // namespace sheet
