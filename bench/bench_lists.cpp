// The default list on synthetic ledgers of 10,000 and 100,000 loans: filling the list table (copy
// and prepare) against the same copy done by the sqlcipher command line with CREATE TABLE … AS
// SELECT on the same file and key; building the result grid from the filled table; and sorting
// the ledger by 名 into the sorted table, the core of every sort menu item, against the command
// line's CREATE TABLE … AS SELECT … ORDER BY of every column.
//
// Every case is timed by the wall clock (manual time). Each command-line case carries the ratio
// "vs_cli" (program time ÷ command-line time) of the program's case of the same size that ran
// before it in this process.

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
#include <map>

namespace {

// The synthetic ledger of state.range(0) loans, made once per process, open again as the current
// table.
struct Bench
{
    explicit Bench(int loans) : portfolio(SyntheticPortfolio::of(loans)) {}
    SyntheticPortfolio& portfolio;
    RecordStore& store = portfolio.store;

    static Bench& get(const benchmark::State& state)
    {
        static std::map<int, Bench> benches;
        const int loans = int(state.range(0));
        return benches.try_emplace(loans, loans).first->second;
    }

    Session* ready(benchmark::State& state) { return portfolio.withLedgerOpen(state); }

    bool fill()
    {
        Session& session = *portfolio.session;
        return listtable::copyToListTable(session, listtable::named(),
                                          listtable::standardFields()) &&
               listtable::prepareListTable(session);
    }
};

// Mean seconds of the program's cases by loans, for the ratios of the command-line cases.
std::map<int, double> g_fillSeconds;
std::map<int, double> g_sortSeconds;

// Times the shell running the statement on a copy of the ledger; sets vs_cli from program.
void timeCli(benchmark::State& state, const QByteArray& statement, double program)
{
    Bench& bench = Bench::get(state);
    if (!bench.ready(state))
        return;
    bench.store.closeAll();
    const QString file =
        QDir(bench.portfolio.session->dataDir().root()).filePath(ledger::kFileName);
    const QString work =
        QDir(bench.portfolio.session->dataDir().root()).filePath(QStringLiteral("cli_copy.qmv"));
    const double cli =
        timeSqlcipherShellOnCopies(state, file, work, sqlcipherKeyStatement() + statement);
    if (program > 0 && cli > 0)
        state.counters["vs_cli"] = program / cli;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DefaultListFill(benchmark::State& state)
{
    Bench& bench = Bench::get(state);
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
    g_fillSeconds[int(state.range(0))] = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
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
    timeCli(state,
            "CREATE TABLE t AS SELECT " + standardColumns() +
                " FROM tb_records WHERE del = 0 AND coalesce(c1, '') <> '';\n",
            g_fillSeconds[int(state.range(0))]);
}

void BM_ListGridBuild(benchmark::State& state)
{
    Bench& bench = Bench::get(state);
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
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortByName(benchmark::State& state)
{
    Bench& bench = Bench::get(state);
    if (!bench.ready(state))
        return;
    const QString target = bench.portfolio.session->dataDir().path(filenames::SortedLedger);
    double total = 0;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        if (!bench.store.sort(target, QStringLiteral("名"))) {
            state.SkipWithError(bench.store.lastError().toStdString().c_str());
            return;
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    QFile::remove(target);
    g_sortSeconds[int(state.range(0))] = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every column of the records table, as a sort copies them.
QByteArray allColumns()
{
    QByteArray columns;
    for (int i = 1; i <= ledger::fieldDefs().size(); ++i)
        columns += (columns.isEmpty() ? "c" : ", c") + QByteArray::number(i);
    return columns;
}

void BM_CliSortByName(benchmark::State& state)
{
    timeCli(state,
            "CREATE TABLE t AS SELECT " + allColumns() +
                " FROM tb_records WHERE del = 0 ORDER BY c1;\n",
            g_sortSeconds[int(state.range(0))]);
}

} // namespace

#define LIST_BENCHMARK(name)                                                                       \
    BENCHMARK(name)                                                                                \
        ->Arg(10000)                                                                               \
        ->Arg(100000)                                                                              \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(3)

LIST_BENCHMARK(BM_DefaultListFill);
LIST_BENCHMARK(BM_CliCreateTableAsSelect);
LIST_BENCHMARK(BM_ListGridBuild);
LIST_BENCHMARK(BM_SortByName);
LIST_BENCHMARK(BM_CliSortByName);
