// The start of the program on synthetic ledgers:
//
// - BM_PrepareMainWindow: the main window's creation steps after its geometry (ledger opened or
//   upgraded, snapshot folders filed, journal checked, blacklist read) on 10,000 loans.
// - BM_MainWindow: the whole main window made on an offscreen screen (controls, geometry, those
//   steps, the lookups filled, the tree built and the current loan shown) on 10,000 and 100,000
//   loans: what the officer waits for after the login.

#include "app/main_window_lifecycle.h"
#include "app/ui/main_window.h"
#include "bench/synthetic_portfolio.h"
#include "data/data_dir.h"
#include "data/record_store.h"
#include "data/session.h"
#include "platform/clock.h"
#include "platform/scripted_prompts.h"
#include "synthetic/synthetic_ledger.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void BM_PrepareMainWindow(benchmark::State& state)
{
    QTemporaryDir root;
    QString error;
    if (!writeSyntheticLedger(root.path(), int(state.range(0)), 20250630, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    SystemClock clock;
    ScriptedPrompts prompts;
    RecordStore store(&clock);
    Session session(store, DataDir(root.path()), clock, prompts);
    for (auto _ : state) {
        QString caption;
        if (!prepareMainWindow(session, &caption)) {
            state.SkipWithError(store.lastError().toStdString().c_str());
            return;
        }
        store.closeAll();
    }
}

void BM_MainWindow(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = SyntheticPortfolio::onMiddleLoan(state);
    if (!portfolio)
        return;
    for (auto _ : state) {
        auto window = std::make_unique<MainWindow>(*portfolio->session, nullptr);
        if (window->hasEnded()) {
            state.SkipWithError(portfolio->store.lastError().toStdString().c_str());
            return;
        }
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_PrepareMainWindow)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainWindow)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
