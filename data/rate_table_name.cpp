/*
 * Takes the last 7 GBK bytes of a path's file name by adding up character widths backwards from
 * its end, so that the cut falls between whole characters.
 */
#include "data/rate_table_name.h"

#include "platform/gbk.h"

namespace {

constexpr int kNameBytes = 7;

} // namespace

QString rateTableName(const QString& path)
{
    const qsizetype separator =
        qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString fileName = path.mid(separator + 1);

    // Walk back from the end by whole characters (a surrogate pair is one character).
    qsizetype start = fileName.size();
    int bytes = 0;
    while (start > 0) {
        qsizetype next = start - 1;
        if (next > 0 && fileName.at(next).isLowSurrogate() &&
            fileName.at(next - 1).isHighSurrogate())
            --next;
        const int width = gbk::byteLength(fileName.mid(next, start - next));
        // For "个体利率表2" the widths add up to 1, 3, 5, 7; "体" would make 9, so the walk stops before
        // it.
        if (bytes + width > kNameBytes)
            break;
        bytes += width;
        start = next;
    }
    return fileName.mid(start);
}
