#pragma once

#include <QString>
#include <QStringList>

namespace notices {

// The text of the large text box cut into the sheets it is printed on, so that every copy of a
// notice and every certificate starts a sheet of its own. A copy starts at its title, a line
// that reads "催收通知书" or "还款证明" (spaces aside), with the blank lines above it and the line
// break that ends the last line of text before them: each copy then keeps its own top margin,
// as the copy composed alone has it. What comes before the first title stays on the first
// sheet; a text without a title is one sheet. Lines end with LF or CR LF, as the box gives them.
QStringList printSheets(const QString& text);

} // namespace notices
