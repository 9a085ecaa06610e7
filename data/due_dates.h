#pragma once

#include <QDateTime>
#include <QtGlobal>
#include <optional>

// When a loan falls due and how long it has been overdue, as the main window shows it.

// The day a loan falls due: the extension date when that lies at or after the due date, else the
// due date. An unset extension date lies before any due date.
QDateTime effectiveDueDate(const QDateTime& due, const QDateTime& extension);

// The whole days (fraction dropped) from the effective due date up to now; nullopt while that
// moment is still ahead. The day a loan falls due counts 0, so a loan is overdue from 1 on.
std::optional<qint64> overdueDays(const QDateTime& due, const QDateTime& extension,
                                  const QDateTime& now);
