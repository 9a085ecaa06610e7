/*
 * Turns typed cell text into the text its column format stores. Text passes through untouched and
 * blanks become empty; the other formats parse the input through the shared value readers and
 * print the result again, so differently typed forms of one value end up alike.
 */
#include "data/cell_input.h"

#include "data/values.h"

#include <algorithm>
#include <limits>

namespace {

QString wholeText(const QString& typed, qint64 low, qint64 high)
{
    // Truncation comes before clamping: as a Byte, "300.9" becomes 300 and then 255, and "-3.7"
    // becomes -3 and then 0.
    return intText(std::clamp(truncateToInteger(textToNumber(typed)), low, high));
}

bool isTrue(const QString& typed)
{
    static const QStringList yes = {
        QStringLiteral("1"),    QStringLiteral("是"),  QStringLiteral("真"), QStringLiteral("对"),
        QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("y"),  QStringLiteral("t"),
    };
    const QString text = typed.trimmed().toLower();
    // The word list is tried first because such words hold no number; "2" misses the list but
    // counts as true by its value.
    return yes.contains(text) || textToNumber(text) != 0;
}

} // namespace

QString normalizeCellInput(CellFormat format, const QString& typed)
{
    if (format == CellFormat::Text)
        return typed;
    // This must precede the switch, because a blank would read as 0 and fill the cell with "0".
    if (typed.trimmed().isEmpty())
        return {};
    switch (format) {
    case CellFormat::Text:
        return typed;
    case CellFormat::Byte:
        return wholeText(typed, 0, 255);
    case CellFormat::Short:
        return wholeText(typed, std::numeric_limits<qint16>::min(),
                         std::numeric_limits<qint16>::max());
    case CellFormat::Int:
        return wholeText(typed, std::numeric_limits<qint32>::min(),
                         std::numeric_limits<qint32>::max());
    case CellFormat::Int64:
        return intText(truncateToInteger(textToNumber(typed)));
    case CellFormat::Float:
        return floatText(float(textToNumber(typed)));
    case CellFormat::Double:
        return numberText(textToNumber(typed));
    case CellFormat::Bool:
        return isTrue(typed) ? QStringLiteral("1") : QStringLiteral("0");
    case CellFormat::DateTime: {
        const QDateTime date = textToDate(typed);
        return isNoDate(date) ? QString() : dateText(date.date());
    }
    }
    return typed;
}
