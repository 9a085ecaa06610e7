// The data side of "fill the lookups and show", run after every change of the ledger: one pass
// reading the lookup entries, the village list from "pz.ini", the village tree and the current
// loan's display (with its interest owed), on synthetic ledgers of 1,000, 10,000 and 100,000
// loans with 200 villages. The ledger is opened (and its key derived) before timing.
//
// - BM_FillLookupsAndShow: the whole step; per_loan is the time per loan.
// - BM_ReadLookupEntries, BM_BuildVillageTree, BM_CurrentLoanDisplay: its parts, to show where
//   the time goes.

#include "app/current_loan.h"
#include "app/lookup_entries.h"
#include "bench/synthetic_portfolio.h"
#include "data/data_dir.h"
#include "data/session.h"
#include "data/villages.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {

Session* preparedSession(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = SyntheticPortfolio::onMiddleLoan(state);
    return portfolio ? portfolio->session.get() : nullptr;
}

void reportPerLoan(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_loan"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_FillLookupsAndShow(benchmark::State& state)
{
    Session* session = preparedSession(state);
    if (!session)
        return;
    const QString villageFile = session->dataDir().path(filenames::Villages);
    int villages = 0;
    for (auto _ : state) {
        const LookupEntries entries = readLookupEntries(session->store());
        const QStringList names = readVillages(villageFile);
        const QVector<VillageNode> tree = buildVillageTree(entries, entries.addresses, names);
        const LoanDisplay display = currentLoanDisplay(*session);
        benchmark::DoNotOptimize(tree.size() + display.name.size());
        villages = names.size();
    }
    reportPerLoan(state);
    state.counters["villages"] = villages;
}

void BM_ReadLookupEntries(benchmark::State& state)
{
    Session* session = preparedSession(state);
    if (!session)
        return;
    for (auto _ : state) {
        const LookupEntries entries = readLookupEntries(session->store());
        benchmark::DoNotOptimize(entries.records.size());
    }
    reportPerLoan(state);
}

void BM_BuildVillageTree(benchmark::State& state)
{
    Session* session = preparedSession(state);
    if (!session)
        return;
    const LookupEntries entries = readLookupEntries(session->store());
    const QStringList names = readVillages(session->dataDir().path(filenames::Villages));
    int placed = 0;
    for (auto _ : state) {
        const QVector<VillageNode> tree = buildVillageTree(entries, entries.addresses, names);
        placed = 0;
        for (const VillageNode& node : tree)
            placed += node.loanEntries.size();
    }
    reportPerLoan(state);
    state.counters["placed"] = placed;
}

void BM_CurrentLoanDisplay(benchmark::State& state)
{
    Session* session = preparedSession(state);
    if (!session)
        return;
    for (auto _ : state) {
        const LoanDisplay display = currentLoanDisplay(*session);
        benchmark::DoNotOptimize(display.name.size());
    }
}

} // namespace

BENCHMARK(BM_FillLookupsAndShow)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLookupEntries)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildVillageTree)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurrentLoanDisplay)->Arg(10000)->Unit(benchmark::kMicrosecond);
