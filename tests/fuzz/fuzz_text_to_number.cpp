// Typed amounts: any bytes must read as a finite number, and its texts must read back as the
// same amount to the 13 significant digits they carry.
#include "data/values.h"
#include "platform/gbk.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        gbk::decode(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const double value = textToNumber(text);
    if (!std::isfinite(value))
        std::abort();

    const QString plain = numberText(value);
    if (!plain.contains(QLatin1Char('e'))) {
        const double back = textToNumber(plain);
        if (std::fabs(back - value) > std::fabs(value) * 1e-12)
            std::abort();
        if (withThousands(value).remove(QLatin1Char(',')) != plain)
            std::abort();
    }

    const double rounded = roundTo(value, 2);
    if (!std::isfinite(rounded) ||
        std::fabs(rounded - value) > 0.005 + 1e-12 + std::fabs(value) * 1e-14)
        std::abort();
    if (rounded != 0.0 && std::signbit(rounded) != std::signbit(value))
        std::abort();
    return 0;
}
