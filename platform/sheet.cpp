#include "platform/sheet.h"

#include <cmath>

namespace sheet {

QDate dateOfSerial(double serial)
{
    if (!std::isfinite(serial) || serial < 1 || serial >= 2958466)
        return {};
    const qint64 day = qint64(std::floor(serial));
    // Serials from 61 on count one day too many: the 1900 system believes 1900 was a leap year.
    return day < 61 ? QDate(1899, 12, 31).addDays(day) : QDate(1899, 12, 30).addDays(day);
}

} // namespace sheet
