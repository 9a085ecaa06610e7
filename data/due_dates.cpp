/*
 * Both functions work on day differences taken with the later date first.
 */
#include "data/due_dates.h"

#include "data/values.h"

QDateTime effectiveDueDate(const QDateTime& due, const QDateTime& extension)
{
    const bool extended = !isNoDate(extension) && !lessThan(daysBetween(extension, due), 0.0);
    return extended ? extension : due;
}

std::optional<qint64> overdueDays(const QDateTime& due, const QDateTime& extension,
                                  const QDateTime& now)
{
    // Due 1 March at midnight, now 4 March at noon: 3.5 days, reported as 3.
    const double days = daysBetween(now, effectiveDueDate(due, extension));
    if (lessThan(days, 0.0))
        return std::nullopt;
    return truncateToInteger(days);
}
