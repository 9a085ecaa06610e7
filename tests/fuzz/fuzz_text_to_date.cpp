// Typed date texts: any bytes must give either the empty date or a real naive date-time, and a
// date that was read must read back the same from both of its texts.
#include "data/values.h"
#include "platform/gbk.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        gbk::decode(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QDateTime value = textToDate(text);
    if (!value.isValid() || value.timeSpec() != Qt::UTC)
        std::abort();
    if (value.date().year() < 100 || value.date().year() > 9999)
        std::abort();
    if (value == emptyDate())
        return 0;
    if (textToDate(dateToText(value)) != value)
        std::abort();
    if (textToDate(dateOnlyText(value)) != QDateTime(value.date(), QTime(0, 0), Qt::UTC))
        std::abort();
    return 0;
}
