// The main window's creation steps after its geometry (ledger opened or upgraded, snapshot folders
// filed, journal checked, blacklist read) on a synthetic ledger of 10,000 loans.

#include "app/main_window_lifecycle.h"
#include "data/data_dir.h"
#include "data/record_store.h"
#include "data/session.h"
#include "platform/clock.h"
#include "platform/scripted_prompts.h"
#include "synthetic/synthetic_ledger.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_PrepareMainWindow)->Arg(10000)->Unit(benchmark::kMillisecond);
