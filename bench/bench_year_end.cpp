// The year-end carry-over on a synthetic ledger of 100,000 loans of which 10% are settled: the
// store's transaction (settled loans removed, records renumbered, the year's collected principal
// and interest set to 0) against the sqlcipher command line running the same statements in one
// transaction on the same file and key; and, apart, the copy of the ledger kept before it.
//
// Every iteration works on a fresh copy of the prepared ledger, made outside the timed span. The
// command-line case carries the ratio "vs_cli" (carry-over time ÷ command-line time) of the
// carry-over case that ran before it in this process.

#include "bench/sqlcipher_shell.h"
#include "bench/synthetic_portfolio.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/table_keys.h"
#include "maintenance/year_end.h"
#include "platform/file_ops.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLoans = 100000;

QByteArray column(int field)
{
    return "c" + QByteArray::number(field);
}

// The portfolio's ledger with every tenth record settled and every other loan outstanding, made
// once per run beside the portfolio's ledger; empty after skipping state when it failed.
QString preparedLedger(benchmark::State& state)
{
    static QString prepared;
    if (!prepared.isEmpty())
        return prepared;
    SyntheticPortfolio& portfolio = SyntheticPortfolio::of(kLoans);
    if (!portfolio.session) {
        state.SkipWithError(portfolio.error.toStdString().c_str());
        return {};
    }
    portfolio.store.closeAll();
    const QDir root(portfolio.root.path());
    const QString file = root.filePath(QStringLiteral("year_end_source.qmv"));
    QString error;
    const QByteArray balance = column(ledger::金);
    const QByteArray script = sqlcipherKeyStatement() + "UPDATE tb_records SET " + balance +
                              " = CASE WHEN id % 10 = 0 THEN 0 ELSE max(abs(coalesce(" + balance +
                              ", 0)), 1) END WHERE " + fromSecondRecord() + ";\n";
    if (!QFile::copy(root.filePath(ledger::kFileName), file) ||
        runSqlcipherShell(file, script, &error) < 0) {
        state.SkipWithError(
            (QStringLiteral("cannot prepare the ledger: ") + error).toStdString().c_str());
        return {};
    }
    prepared = file;
    return prepared;
}

// A fresh copy of the prepared ledger as the ledger of its own data directory.
bool freshLedger(const QString& source, const QDir& work)
{
    QFile::remove(work.filePath(ledger::kFileName));
    return QFile::copy(source, work.filePath(ledger::kFileName));
}

double g_carryOverSeconds = 0;

void BM_YearEndCarryOver(benchmark::State& state)
{
    const QString source = preparedLedger(state);
    if (source.isEmpty())
        return;
    const QDir work(QFileInfo(source).path() + QStringLiteral("/year_end_work"));
    QDir().mkpath(work.path());
    SyntheticPortfolio& portfolio = SyntheticPortfolio::of(kLoans);
    RecordStore store(&portfolio.clock);
    store.watchProgress(&portfolio.progress);
    double total = 0;
    for (auto _ : state) {
        if (!freshLedger(source, work) || !ledger::open(store, work.path())) {
            state.SkipWithError("cannot open a copy of the ledger");
            return;
        }
        const SteadyClock::time_point start = SteadyClock::now();
        if (!yearend::carryOverLedger(store, QDateTime(QDate(2013, 1, 1), QTime(8, 0), Qt::UTC),
                                      QStringLiteral("结转前"))) {
            state.SkipWithError(store.lastError().toStdString().c_str());
            return;
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        if (store.recordCount() != 1 + kLoans - kLoans / 10) {
            state.SkipWithError("the carry-over left another number of loans");
            return;
        }
        store.closeAll();
    }
    g_carryOverSeconds = total / double(state.iterations());
    QDir(work.path()).removeRecursively();
    state.SetItemsProcessed(state.iterations() * kLoans);
}

// The copy of the ledger and the journal kept in the data directory before the carry-over.
void BM_YearEndKeptCopy(benchmark::State& state)
{
    const QString source = preparedLedger(state);
    if (source.isEmpty())
        return;
    const QDir work(QFileInfo(source).path() + QStringLiteral("/year_end_kept"));
    QDir().mkpath(work.path());
    SyntheticPortfolio& portfolio = SyntheticPortfolio::of(kLoans);
    RecordStore store(&portfolio.clock);
    store.watchProgress(&portfolio.progress);
    if (!freshLedger(source, work) || !ledger::open(store, work.path())) {
        state.SkipWithError("cannot open a copy of the ledger");
        return;
    }
    const DataDir dir(work.path());
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        QString error;
        const QString kept =
            yearend::keepStateBeforeCarryOver(store, dir, portfolio.clock.now(), &error);
        if (kept.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(secondsSince(start));
        files::removeDir(kept);
    }
    state.counters["ledger_MB"] = double(QFileInfo(source).size()) / 1e6;
    store.closeAll();
    QDir(work.path()).removeRecursively();
}

void BM_CliYearEndCarryOver(benchmark::State& state)
{
    const QString source = preparedLedger(state);
    if (source.isEmpty())
        return;
    // The store's work: the settled loans removed (the others keep their order keys, so nothing
    // is renumbered), then the two fields of every loan set.
    const QByteArray script =
        sqlcipherKeyStatement() + "BEGIN IMMEDIATE;\n" + "DELETE FROM tb_records WHERE " +
        fromSecondRecord() + " AND abs(coalesce(" + column(ledger::金) +
        ", 0)) <= 1e-7;\n"
        "UPDATE tb_records SET " +
        column(ledger::b) + " = 0, " + column(ledger::x) + " = 0 WHERE " + fromSecondRecord() +
        ";\n"
        "COMMIT;\n";
    const double cli = timeSqlcipherShellOnCopies(
        state, source, QFileInfo(source).path() + QStringLiteral("/year_end_cli.qmv"), script);
    if (g_carryOverSeconds > 0 && cli > 0)
        state.counters["vs_cli"] = g_carryOverSeconds / cli;
    state.SetItemsProcessed(state.iterations() * kLoans);
}

} // namespace

BENCHMARK(BM_YearEndCarryOver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_YearEndKeptCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CliYearEndCarryOver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
