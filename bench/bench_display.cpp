// The data side of "fill the lookups and show", run after every change of the ledger: one pass
// reading the lookup entries, the village list from "pz.ini", the village tree and the current
// loan's display (with its interest owed), on synthetic ledgers of 1,000, 10,000 and 100,000
// loans with 200 villages. The ledger is opened (and its key derived) before timing.
//
// - BM_FillLookupsAndShow: the whole step read from scratch; per_loan is the time per loan.
// - BM_ReadLookupEntries, BM_BuildVillageTree, BM_CurrentLoanDisplay: its parts, to show where
//   the time goes.
// - BM_PostingAndWindowRefresh: a posting on the loan in the middle followed by the main window's
//   "刷新显示" (F1) on an offscreen window, widgets included: what the officer waits for after
//   each repayment. The window is made before timing.
// - BM_WindowRefreshAfterModify: the same refresh after the name and address of one loan were
//   changed, so that one entry of each list and two nodes of the tree change in place.
// - BM_WindowRefreshAfterInsert: the same refresh after a loan was inserted before record 3 and
//   named: a row goes into each list, and the tree's nodes wait to be made until it drops down.

#include "app/current_loan.h"
#include "app/lookup_entries.h"
#include "app/ui/main_window.h"
#include "bench/synthetic_portfolio.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/session.h"
#include "data/villages.h"
#include "interest/posting.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <memory>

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
        auto entries = std::make_unique<LookupEntries>(readLookupEntries(session->store()));
        benchmark::DoNotOptimize(entries->records.size());
        // The start reads the entries and keeps them: freeing them is not part of it.
        state.PauseTiming();
        entries.reset();
        state.ResumeTiming();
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

// The main window made over the portfolio, standing on the loan in the middle.
std::unique_ptr<MainWindow> windowOn(benchmark::State& state, SyntheticPortfolio** portfolio)
{
    *portfolio = SyntheticPortfolio::onMiddleLoan(state);
    if (!*portfolio)
        return nullptr;
    Session& session = *(*portfolio)->session;
    auto window = std::make_unique<MainWindow>(session, nullptr);
    if (window->hasEnded()) {
        state.SkipWithError("the main window could not be made");
        return nullptr;
    }
    session.currentRecord = ledger::kFirstLoan + int(state.range(0)) / 2;
    window->refresh();
    return window;
}

void BM_PostingAndWindowRefresh(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = nullptr;
    const std::unique_ptr<MainWindow> window = windowOn(state, &portfolio);
    if (!window)
        return;
    Session& session = *portfolio->session;
    const RepaymentBoxes boxes{QStringLiteral("1"), QStringLiteral("2.5"), QString(),
                               QStringLiteral("20250630")};
    for (auto _ : state) {
        session.FormMode = 88;
        session.store().goTo(session.currentRecord);
        const bool flag = limitationFlag(session.store(), portfolio->clock.now());
        if (postRepayment(session, boxes, flag, nullptr) != PostingOutcome::MoneyPosted) {
            state.SkipWithError("posting failed");
            return;
        }
        window->refresh();
        state.PauseTiming();
        portfolio->prompts.clearShown();
        state.ResumeTiming();
    }
}

void BM_WindowRefreshAfterModify(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = nullptr;
    const std::unique_ptr<MainWindow> window = windowOn(state, &portfolio);
    if (!window)
        return;
    RecordStore& store = portfolio->store;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.goTo(ledger::kFirstLoan + 7);
        const QString address = store.text(ledger::址);
        store.modify({{ledger::名, QStringLiteral("改名%1").arg(++round)},
                      {ledger::址, address.mid(1) + address.left(1)}});
        state.ResumeTiming();
        window->refresh();
    }
}

void BM_WindowRefreshAfterInsert(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = nullptr;
    const std::unique_ptr<MainWindow> window = windowOn(state, &portfolio);
    if (!window)
        return;
    RecordStore& store = portfolio->store;
    for (auto _ : state) {
        state.PauseTiming();
        store.insertRecord(ledger::kFirstLoan + 1, {});
        store.write(ledger::名, QStringLiteral("插入"));
        state.ResumeTiming();
        window->refresh();
    }
}

} // namespace

BENCHMARK(BM_PostingAndWindowRefresh)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowRefreshAfterModify)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowRefreshAfterInsert)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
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
