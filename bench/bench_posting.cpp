// One posting on the current loan of a synthetic ledger of 100,000 loans (and 10,000 for the
// trend): interest, principal and a settled-to date, as the repayment dialog posts them — the
// loan's fields and the header stamp in one transaction, then the journal entry appended and
// synced to the disk.
//
// - BM_Posting: the posting alone.
// - BM_PostingAndRefresh: the posting followed by the data side of the main window's refresh:
//   refreshLedger() (FormMode reset, ledger current, caption read) and the work of
//   MainWindow::fillLookupsAndShow() apart from its widgets (the kept lookup entries and village
//   tree brought up to date, the village list, the current-loan display with its interest owed).
//   The benchmarks run under a QCoreApplication, where no widget can be made, so the widgets' own
//   changes are not included; bench_display measures the whole refresh on a window.

#include "app/current_loan.h"
#include "app/lookup_entries.h"
#include "app/main_window_lifecycle.h"
#include "bench/synthetic_portfolio.h"
#include "data/data_dir.h"
#include "data/session.h"
#include "data/villages.h"
#include "interest/posting.h"

#include <benchmark/benchmark.h>

namespace {

SyntheticPortfolio* prepared(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = SyntheticPortfolio::onMiddleLoan(state);
    if (portfolio)
        portfolio->session->FormMode = 88;
    return portfolio;
}

const RepaymentBoxes kBoxes{QStringLiteral("1"), QStringLiteral("2.5"), QString(),
                            QStringLiteral("20250630")};

bool postOnce(SyntheticPortfolio& portfolio)
{
    Session& session = *portfolio.session;
    session.store().goTo(session.currentRecord);
    const bool flag = limitationFlag(session.store(), portfolio.clock.now());
    return postRepayment(session, kBoxes, flag, nullptr) == PostingOutcome::MoneyPosted;
}

void BM_Posting(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = prepared(state);
    if (!portfolio)
        return;
    for (auto _ : state) {
        if (!postOnce(*portfolio)) {
            state.SkipWithError("posting failed");
            return;
        }
        state.PauseTiming();
        portfolio->prompts.clearShown();
        state.ResumeTiming();
    }
}

void BM_PostingAndRefresh(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = prepared(state);
    if (!portfolio)
        return;
    Session& session = *portfolio->session;
    const QString villageFile = session.dataDir().path(filenames::Villages);
    // The window read every entry when it was shown.
    LookupCache lookups;
    lookups.refresh(session.store(), readVillages(villageFile));
    for (auto _ : state) {
        if (!postOnce(*portfolio) || !refreshLedger(session)) {
            state.SkipWithError("posting or refresh failed");
            return;
        }
        const LookupCache::Changes changes =
            lookups.refresh(session.store(), readVillages(villageFile));
        session.store().goTo(session.currentRecord);
        const LoanDisplay display = currentLoanDisplay(session);
        benchmark::DoNotOptimize(changes.entries.size() + display.name.size());
        state.PauseTiming();
        portfolio->prompts.clearShown();
        session.FormMode = 88;
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Posting)->Arg(10000)->Arg(100000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostingAndRefresh)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
