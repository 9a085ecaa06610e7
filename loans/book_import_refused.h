#pragma once

#include "loans/book_import_rows.h"
#include "platform/sheet.h"

#include <QByteArray>

class Session;

// The rows an import refused, as a file the officer corrects and imports again.
namespace bookimport {

// The heading row and every refused row as CSV in GB18030 (which GBK tools read, and which
// never loses a character), CR LF line ends: the sheet's cells as shown, followed by a column
// "问题" with the row's problems, "；" between them. Cells holding a comma, a quote or a line
// break are quoted, their quotes doubled.
QByteArray refusedRowsCsv(const sheet::Sheet& sheet, int headingRow, const RowCheck& check);

// Asks where to save them (a name ending in ".csv") and writes the file whole or not at all;
// says what came of it. False when nothing was written.
bool saveRefusedRows(Session& session, const sheet::Sheet& sheet, int headingRow,
                     const RowCheck& check);

} // namespace bookimport
