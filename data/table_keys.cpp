/*
 * Takes each key from its environment variable when that holds text, and otherwise writes a
 * built-in number in decimal, padded with leading zeros to a fixed length.
 */
#include "data/table_keys.h"

#include <QtGlobal>

namespace tablekeys {

namespace {

QString fromEnvironment(const char* name, qint64 builtIn, int digits)
{
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty())
        return value;
    return QStringLiteral("%1").arg(builtIn, digits, 10, QLatin1Char('0'));
}

} // namespace

QString ledgerPassword()
{
    return fromEnvironment("TALIBORN_LEDGER_PASSWORD", 5823719, 7);
}

QString backupKey()
{
    return fromEnvironment("TALIBORN_BACKUP_KEY", 4682, 4);
}

} // namespace tablekeys
