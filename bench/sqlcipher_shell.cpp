/*
 * Times an external sqlcipher process working on a table file. The script goes in through standard
 * input, and a failure comes back as a negative time with a text, which the timing loop turns into
 * a skipped benchmark.
 */
#include "bench/sqlcipher_shell.h"

#include "data/sqlite_util.h"
#include "data/table_keys.h"

#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <chrono>

QByteArray fromSecondRecord()
{
    // The unary plus keeps SQLite from using an index for this term. OFFSET 1 passes over the
    // lowest ord; with fewer than two records the subquery is NULL and no row matches.
    return "+ord >= (SELECT ord FROM tb_records ORDER BY ord LIMIT 1 OFFSET 1)";
}

QByteArray sqlcipherKeyStatement()
{
    QString password = tablekeys::ledgerPassword();
    // A quote inside the SQL literal must be doubled, or it would end the password early: ab'c
    // becomes ab''c.
    password.replace(QLatin1Char('\''), QStringLiteral("''"));
    return "PRAGMA key = '" + password.toUtf8() +
           "';\nPRAGMA cipher_page_size = " + QByteArray::number(sqlite_util::kCipherPageSize) +
           ";\n";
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
    // Closing the channel gives the shell its end of input; without it the shell would wait for
    // more and the unlimited wait below would not return.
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

double timeSqlcipherShellOnCopies(benchmark::State& state, const QString& file, const QString& work,
                                  const QByteArray& script)
{
    double total = 0;
    for (auto _ : state) {
        // QFile::copy refuses to overwrite, so a leftover work file has to go first.
        QFile::remove(work);
        if (!QFile::copy(file, work)) {
            state.SkipWithError("cannot copy the ledger for the command line");
            return -1;
        }
        QString error;
        const double seconds = runSqlcipherShell(work, script, &error);
        if (seconds < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return -1;
        }
        // Google Benchmark uses this figure only for benchmarks registered with UseManualTime.
        state.SetIterationTime(seconds);
        total += seconds;
    }
    QFile::remove(work);
    return total / double(state.iterations());
}
