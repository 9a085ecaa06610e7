#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Tab-separated text, the form in which spreadsheets exchange cells through the clipboard:
// fields separated by tabs, rows by line ends. A field holding a tab, a line end or a double
// quote is wrapped in double quotes with its quotes doubled, so that any cell text survives a
// copy and paste.
QString toTabText(const QVector<QStringList>& rows);

// Reads CR LF, LF or CR line ends; a line end at the very end does not start another row, and an
// empty text gives no rows.
QVector<QStringList> fromTabText(const QString& text);
