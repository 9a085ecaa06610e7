#pragma once

#include "platform/sheet.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <vector>

// Delimited text as another system exports it: comma-, tab- or semicolon-separated, quoted as
// such files usually are ("" for a quote inside a quoted field, which may hold separators and
// line breaks), CR LF or LF line ends.
namespace sheet {

// The bytes as text: UTF-16 when they begin with its byte-order mark, UTF-8 (with or without its
// mark) when they are valid UTF-8, otherwise GBK/GB18030.
QString decodeText(const QByteArray& bytes);

// The separator of the text: of tab, comma and semicolon, the one found outside quotes on the
// most of the first lines, then the most often; a comma when none is found.
QChar detectSeparator(const QString& text);

// The records of the text, one row each, every non-empty field a Text cell and every empty one
// Empty. A blank line is an empty row, so row numbers stay those of the file's records; the
// line break ending the last record adds none. An unclosed quote runs to the end of the text.
std::vector<Row> readDelimitedText(const QByteArray& bytes);

} // namespace sheet
