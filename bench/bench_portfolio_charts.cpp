// The charts of the book on synthetic ledgers of 10,000 and 100,000 loans: reading the figures
// (one pass over the columns they need, villages matched in every address); the window of charts
// built from them and shown; and the list of the largest bar (the five-level class "正常", which
// holds most loans) against the default list of every loan, both filled into the list table the
// same way.
//
// Every case is timed by the wall clock (manual time). The bar's list carries the ratio
// "vs_default" (bar list time ÷ default list time) of the default list of the same size that ran
// before it in this process.

#include "bench/synthetic_portfolio.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "lists/list_table.h"
#include "lists/portfolio_figures.h"
#include "lists/ui/list_host.h"
#include "lists/ui/portfolio_chart_window.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <map>

namespace {

std::map<int, double> g_defaultSeconds;

Session* ready(benchmark::State& state)
{
    return SyntheticPortfolio::of(int(state.range(0))).withLedgerOpen(state);
}

// Times one step of each iteration; after reports whether it succeeded.
template <typename Step> double timeSteps(benchmark::State& state, Step step)
{
    double total = 0;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        const bool ok = step();
        const double seconds = secondsSince(start);
        if (!ok) {
            state.SkipWithError("the step failed");
            return 0;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    return total / double(state.iterations());
}

void BM_PortfolioFigures(benchmark::State& state)
{
    Session* session = ready(state);
    if (!session)
        return;
    portfolio::Figures figures;
    timeSteps(state, [&] { return portfolio::readFigures(*session, &figures); });
}

// The floor under the figures: the same query over the same columns with nothing done per loan.
void BM_ColumnsPass(benchmark::State& state)
{
    Session* session = ready(state);
    if (!session)
        return;
    const std::vector<int> fields = {
        ledger::名,   ledger::址, ledger::金, ledger::到, ledger::展期, ledger::时, ledger::类,
        ledger::旧类, ledger::b,  ledger::x,  ledger::b2, ledger::还时, ledger::x2, ledger::还息时};
    timeSteps(state, [&] {
        return session->store().readColumns(
            fields, [](int, const QVariantList&) { return true; }, ledger::kFirstLoan);
    });
}

void BM_ChartWindowOpen(benchmark::State& state)
{
    Session* session = ready(state);
    if (!session)
        return;
    ListHost host;
    timeSteps(state, [&] {
        portfolio::Figures figures;
        if (!portfolio::readFigures(*session, &figures))
            return false;
        PortfolioChartWindow window(*session, host, std::move(figures));
        window.show();
        QApplication::processEvents();
        return window.isVisible();
    });
}

void BM_DefaultListFill(benchmark::State& state)
{
    Session* session = ready(state);
    if (!session)
        return;
    g_defaultSeconds[int(state.range(0))] = timeSteps(state, [&] {
        const bool filled =
            listtable::copyToListTable(*session, listtable::named(), listtable::standardFields()) &&
            listtable::prepareListTable(*session);
        QFile::remove(listtable::path(*session));
        return filled;
    });
}

void BM_LargestBarList(benchmark::State& state)
{
    Session* session = ready(state);
    if (!session)
        return;
    portfolio::Figures figures;
    if (!portfolio::readFigures(*session, &figures)) {
        state.SkipWithError("the figures could not be read");
        return;
    }
    const portfolio::Bar& bar = figures.chart(portfolio::ChartKind::FiveLevel).bar(0, 0);
    state.counters["loans"] = double(bar.records.size());
    const double seconds = timeSteps(state, [&] {
        const bool filled = portfolio::fillList(*session, bar);
        QFile::remove(listtable::path(*session));
        return filled;
    });
    const double before = g_defaultSeconds[int(state.range(0))];
    if (before > 0 && seconds > 0)
        state.counters["vs_default"] = seconds / before;
}

} // namespace

#define CHART_BENCHMARK(name)                                                                      \
    BENCHMARK(name)                                                                                \
        ->Arg(10000)                                                                               \
        ->Arg(100000)                                                                              \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(5)

CHART_BENCHMARK(BM_PortfolioFigures);
CHART_BENCHMARK(BM_ColumnsPass);
CHART_BENCHMARK(BM_ChartWindowOpen);
CHART_BENCHMARK(BM_DefaultListFill);
CHART_BENCHMARK(BM_LargestBarList);
