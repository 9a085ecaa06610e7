// The default list on a synthetic ledger of 100,000 loans: filling the list table (copy and
// prepare) against the same copy done by the sqlcipher command line with CREATE TABLE … AS
// SELECT on the same file and key; building the result grid from the filled table; and sorting
// the ledger by 名 into the sorted table, the core of every sort menu item.
//
// Every case is timed by the wall clock (manual time). The command-line case carries the ratio
// "vs_cli" (fill time ÷ command-line time) of the fill case that ran before it in this process.

#include "bench/sqlcipher_shell.h"
#include "bench/synthetic_portfolio.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "lists/list_grid.h"
#include "lists/list_table.h"
#include "platform/grid_source.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLoans = 100000;

// The synthetic ledger, made once per process, open again as the current table.
struct Bench
{
    SyntheticPortfolio& portfolio = SyntheticPortfolio::of(kLoans);
    RecordStore& store = portfolio.store;

    static Bench& get()
    {
        static Bench bench;
        return bench;
    }

    Session* ready(benchmark::State& state) { return portfolio.withLedgerOpen(state); }

    bool fill()
    {
        Session& session = *portfolio.session;
        return listtable::copyToListTable(session, listtable::hasName,
                                          listtable::standardFields()) &&
               listtable::prepareListTable(session);
    }
};

double g_fillSeconds = 0;

void BM_DefaultListFill(benchmark::State& state)
{
    Bench& bench = Bench::get();
    if (!bench.ready(state))
        return;
    double total = 0;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        if (!bench.fill()) {
            state.SkipWithError(bench.store.lastError().toStdString().c_str());
            return;
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        QFile::remove(listtable::path(*bench.portfolio.session));
    }
    g_fillSeconds = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kLoans);
}

// Column N of the records table holds field N.
QByteArray standardColumns()
{
    QByteArray columns;
    for (const QString& name : listtable::standardFields()) {
        int number = 0;
        for (int i = 0; i < ledger::fieldDefs().size(); ++i) {
            if (ledger::fieldDefs().at(i).name == name)
                number = i + 1;
        }
        columns += (columns.isEmpty() ? "c" : ", c") + QByteArray::number(number);
    }
    return columns;
}

void BM_CliCreateTableAsSelect(benchmark::State& state)
{
    Bench& bench = Bench::get();
    if (!bench.ready(state))
        return;
    bench.store.closeAll();
    const QString file =
        QDir(bench.portfolio.session->dataDir().root()).filePath(ledger::kFileName);
    const QString work =
        QDir(bench.portfolio.session->dataDir().root()).filePath(QStringLiteral("cli_copy.qmv"));
    const QByteArray script = sqlcipherKeyStatement() + "CREATE TABLE t AS SELECT " +
                              standardColumns() +
                              " FROM tb_records WHERE del = 0 AND coalesce(c1, '') <> '';\n";
    const double cli = timeSqlcipherShellOnCopies(state, file, work, script);
    if (g_fillSeconds > 0 && cli > 0)
        state.counters["vs_cli"] = g_fillSeconds / cli;
    state.SetItemsProcessed(state.iterations() * kLoans);
}

void BM_ListGridBuild(benchmark::State& state)
{
    Bench& bench = Bench::get();
    if (!bench.ready(state) || !bench.fill()) {
        state.SkipWithError("cannot fill the list table");
        return;
    }
    for (auto _ : state) {
        GridSource source;
        const SteadyClock::time_point start = SteadyClock::now();
        if (!listgrid::build(*bench.portfolio.session, source)) {
            state.SkipWithError("cannot build the grid");
            return;
        }
        state.SetIterationTime(secondsSince(start));
        benchmark::DoNotOptimize(source.rowCount());
    }
    QFile::remove(listtable::path(*bench.portfolio.session));
    state.SetItemsProcessed(state.iterations() * kLoans);
}

void BM_SortByName(benchmark::State& state)
{
    Bench& bench = Bench::get();
    if (!bench.ready(state))
        return;
    const QString target = bench.portfolio.session->dataDir().path(filenames::SortedLedger);
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        if (!bench.store.sort(target, QStringLiteral("名"))) {
            state.SkipWithError(bench.store.lastError().toStdString().c_str());
            return;
        }
        state.SetIterationTime(secondsSince(start));
    }
    QFile::remove(target);
    state.SetItemsProcessed(state.iterations() * kLoans);
}

} // namespace

BENCHMARK(BM_DefaultListFill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CliCreateTableAsSelect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListGridBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortByName)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
