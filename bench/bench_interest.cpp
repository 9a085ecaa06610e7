// The interest forecast's hot path: the accrued interest of every loan of a synthetic ledger of
// 100,000 loans in one pass, each loan bound round-robin to one of five rate tables.
//
// - BM_InterestAllLoans: one walk over the ledger computing every loan's interest with one
//   RateTableCache in a pass (each table file is looked at and parsed once). per_loan is the
//   time per loan.
// - BM_ReadLoanTermsAllLoans: the same walk reading only the five fields the engine reads
//   (性, 金, 止, 利率, sjy) through the typed readers: the floor the pass cannot go below.
// - BM_InterestPerCallRead: the first 1,000 loans with the convenience form that reads the
//   table file for every loan, to show what the cache saves.
// The ledger is opened (and its key derived) before timing.

#include "bench/synthetic_portfolio.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "interest/interest_engine.h"
#include "interest/rate_table.h"
#include "platform/clock.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLoans = 100000;
constexpr int kTables = 5;
constexpr int kPerCallLoans = 1000;

// The synthetic portfolio with every loan bound to one of five rate tables, made once per run.
Session* preparedSession(benchmark::State& state)
{
    static QString error;
    static const bool bound = [] {
        SyntheticPortfolio& portfolio = SyntheticPortfolio::of(kLoans);
        if (!portfolio.session) {
            error = portfolio.error;
            return false;
        }
        return bindToRateTables(portfolio, kTables, &error);
    }();
    if (!bound) {
        state.SkipWithError(error.toStdString().c_str());
        return nullptr;
    }
    return SyntheticPortfolio::of(kLoans).session.get();
}

void reportPerLoan(benchmark::State& state, int loans)
{
    state.SetItemsProcessed(state.iterations() * loans);
    state.counters["per_loan"] = benchmark::Counter(
        loans, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_InterestAllLoans(benchmark::State& state)
{
    Session* session = preparedSession(state);
    if (!session)
        return;
    int loans = 0;
    int tableLoads = 0;
    for (auto _ : state) {
        RateTableCache cache;
        cache.beginPass();
        const QDate today = session->clock().today();
        double total = 0.0;
        loans = 0;
        ledger::forEachLoan(session->store(), [&] {
            ComputeAccruedInterest(*session, cache, today);
            total += double(session->AccruedInterest);
            ++loans;
            return true;
        });
        benchmark::DoNotOptimize(total);
        tableLoads = cache.loadCount();
    }
    reportPerLoan(state, loans);
    state.counters["table_loads"] = tableLoads;
}

void BM_ReadLoanTermsAllLoans(benchmark::State& state)
{
    Session* session = preparedSession(state);
    if (!session)
        return;
    RecordStore& store = session->store();
    int loans = 0;
    for (auto _ : state) {
        double total = 0.0;
        loans = 0;
        ledger::forEachLoan(store, [&] {
            const QString nature = store.text(ledger::性);
            const QDateTime settledTo = store.dateTime(ledger::止);
            const QString table = store.text(ledger::sjy);
            total += store.number(ledger::金) + store.number(ledger::利率) + nature.size() +
                     table.size() + settledTo.date().day();
            ++loans;
            return true;
        });
        benchmark::DoNotOptimize(total);
    }
    reportPerLoan(state, loans);
}

void BM_InterestPerCallRead(benchmark::State& state)
{
    Session* session = preparedSession(state);
    if (!session)
        return;
    for (auto _ : state) {
        double total = 0.0;
        int loans = 0;
        ledger::forEachLoan(session->store(), [&] {
            ComputeAccruedInterest(*session);
            total += double(session->AccruedInterest);
            return ++loans < kPerCallLoans;
        });
        benchmark::DoNotOptimize(total);
    }
    reportPerLoan(state, kPerCallLoans);
}

} // namespace

BENCHMARK(BM_InterestAllLoans)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLoanTermsAllLoans)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterestPerCallRead)->Iterations(3)->Unit(benchmark::kMillisecond);
