#include "bench/sqlcipher_shell.h"

#include "data/table_keys.h"

#include <QProcess>
#include <chrono>

QByteArray sqlcipherKeyStatement()
{
    QString password = tablekeys::ledgerPassword();
    password.replace(QLatin1Char('\''), QStringLiteral("''"));
    return "PRAGMA key = '" + password.toUtf8() + "';\n";
}

double runSqlcipherShell(const QString& file, const QByteArray& script, QString* error)
{
    using SteadyClock = std::chrono::steady_clock;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    const SteadyClock::time_point start = SteadyClock::now();
    process.start(QStringLiteral("sqlcipher"),
                  {QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-init"),
                   QStringLiteral("/dev/null"), file});
    if (!process.waitForStarted(-1)) {
        *error = process.errorString();
        return -1;
    }
    process.write(script);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const QByteArray errors = process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !errors.isEmpty()) {
        *error = QStringLiteral("sqlcipher: ") + QString::fromUtf8(errors.trimmed());
        return -1;
    }
    return seconds;
}
