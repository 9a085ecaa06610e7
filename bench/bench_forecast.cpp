// "&7.应收利息预测" on synthetic ledgers of 10,000 and 100,000 loans, every loan bound to one of
// five rate-table files in the data directory. Timed by the wall clock:
//
// - BM_ForecastFieldReads/N: the pass over the loans reading the five fields the interest engine
//   reads (性, 金, 止, 利率, sjy), as the forecast reads them: the floor.
// - BM_ForecastFigures/N: the forecast's computing pass, the same walk with the engine and one
//   rate-table cache in a pass. engine_per_loan_us = (this − the reads) ÷ loans, the engine's own
//   cost per loan (the reads case must have run before it in the process), from the thread's CPU
//   time, since the wall clock of a shared machine varies by more than the difference.
// - BM_ForecastEngineOnly/N: the engine's work of the pass without the store: the five fields of
//   every loan read beforehand, then for each loan the table looked up in the pass's cache, the
//   interest computed and truncated. The direct measure of what the subtraction above estimates.
// - BM_ForecastWrite/N: the whole forecast: the computing pass and jl written in one
//   transaction. Each iteration runs a day later than the one before, so that the figures of
//   interest-bearing loans change as on the first forecast of a day (the forecast leaves a jl
//   that already holds its figure alone).
// - BM_ForecastCommand/N: the command from the menu to the list window's data, a day later each
//   time: the forecast, the list table filled (copy and rename), and the result grid built with
//   its 测息 column and totals.
//
// The ledger is opened (and its key derived) before timing; every case starts on the ledger.

#include "bench/synthetic_portfolio.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "interest/interest_engine.h"
#include "interest/rate_table.h"
#include "lists/interest_forecast.h"
#include "lists/list_grid.h"
#include "lists/list_table.h"
#include "platform/grid_source.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <ctime>
#include <map>
#include <vector>

namespace {

constexpr int kTables = 5;

// The portfolio of state.range(0) loans bound to the five tables (once per size), with the ledger
// current; null, with the case skipped, when it could not be made.
Session* prepared(benchmark::State& state)
{
    static std::map<int, QString> errors; // empty once bound
    const int loans = int(state.range(0));
    SyntheticPortfolio& portfolio = SyntheticPortfolio::of(loans);
    auto found = errors.find(loans);
    if (found == errors.end()) {
        QString error;
        if (!portfolio.session)
            error = portfolio.error;
        else if (!bindToRateTables(portfolio, kTables, &error) && error.isEmpty())
            error = QStringLiteral("cannot bind the loans to rate tables");
        found = errors.emplace(loans, error).first;
    }
    if (!found->second.isEmpty()) {
        state.SkipWithError(found->second.toStdString().c_str());
        return nullptr;
    }
    Session& session = *portfolio.session;
    if (!listtable::makeLedgerCurrent(session)) {
        state.SkipWithError(portfolio.store.lastError().toStdString().c_str());
        return nullptr;
    }
    session.currentRecord = ledger::kFirstLoan;
    return &session;
}

// The first forecast of the next day.
void moveToNextDay(benchmark::State& state)
{
    FixedClock& clock = SyntheticPortfolio::of(int(state.range(0))).clock;
    clock.set(clock.now().addDays(1));
}

void perLoan(benchmark::State& state, double secondsPerPass)
{
    const double loans = double(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_loan_us"] = secondsPerPass * 1e6 / loans;
}

std::map<int, double> g_readCpuSeconds; // by loan count

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_ForecastFieldReads(benchmark::State& state)
{
    Session* session = prepared(state);
    if (!session)
        return;
    RecordStore& store = session->store();
    double total = 0;
    double cpu = 0;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        const double cpuStart = threadCpuSeconds();
        double sum = 0;
        store.readRows(
            loanTermFields(),
            [&](int, const ColumnRow& row) {
                sum += double(row.text(0).size()) + row.number(1) + row.dateTime(2).date().day() +
                       row.number(3) + double(row.text(4).size());
                return true;
            },
            ledger::kFirstLoan);
        benchmark::DoNotOptimize(sum);
        cpu += threadCpuSeconds() - cpuStart;
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    g_readCpuSeconds[int(state.range(0))] = cpu / double(state.iterations());
    perLoan(state, total / double(state.iterations()));
}

void BM_ForecastFigures(benchmark::State& state)
{
    Session* session = prepared(state);
    if (!session)
        return;
    double total = 0;
    double cpu = 0;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        const double cpuStart = threadCpuSeconds();
        const std::vector<qint64> figures = interestforecast::computeFigures(*session);
        benchmark::DoNotOptimize(figures.data());
        cpu += threadCpuSeconds() - cpuStart;
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    perLoan(state, total / double(state.iterations()));
    const auto reads = g_readCpuSeconds.find(int(state.range(0)));
    if (reads != g_readCpuSeconds.end())
        state.counters["engine_per_loan_us"] =
            (cpu / double(state.iterations()) - reads->second) * 1e6 / double(state.range(0));
}

struct LoanTerms
{
    QString nature;
    double balance;
    QDate settledTo;
    float rate;
    QString table;
};

void BM_ForecastEngineOnly(benchmark::State& state)
{
    Session* session = prepared(state);
    if (!session)
        return;
    RecordStore& store = session->store();
    std::vector<LoanTerms> loans;
    for (int record = ledger::kFirstLoan; record <= store.recordCount(); ++record) {
        store.goTo(record);
        loans.push_back({store.text(ledger::性), store.number(ledger::金),
                         store.dateTime(ledger::止).date(), float(store.number(ledger::利率)),
                         store.text(ledger::sjy)});
    }
    const QString& dir = session->dataDir().root();
    double total = 0;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        RateTableCache cache;
        cache.beginPass();
        const QDate today = session->clock().today();
        qint64 sum = 0;
        for (const LoanTerms& loan : loans)
            sum += truncateToInteger(
                double(accruedInterest(loan.nature, loan.balance, loan.settledTo, loan.rate,
                                       cache.table(dir, loan.table), today)));
        benchmark::DoNotOptimize(sum);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    perLoan(state, total / double(state.iterations()));
}

void BM_ForecastWrite(benchmark::State& state)
{
    Session* session = prepared(state);
    if (!session)
        return;
    for (auto _ : state) {
        moveToNextDay(state);
        const SteadyClock::time_point start = SteadyClock::now();
        QString error;
        if (!interestforecast::writeForecast(*session, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(secondsSince(start));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ForecastCommand(benchmark::State& state)
{
    Session* session = prepared(state);
    if (!session)
        return;
    for (auto _ : state) {
        moveToNextDay(state);
        const SteadyClock::time_point start = SteadyClock::now();
        QString error;
        GridSource grid;
        bool listed = false;
        {
            // As the command keeps the ledger's pages while it forecasts and lists.
            const WholeTableHold hold(session->store());
            listed = interestforecast::writeForecast(*session, &error) &&
                     interestforecast::fillList(*session, &error);
        }
        if (!listed || !listgrid::build(*session, grid)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(secondsSince(start));
        benchmark::DoNotOptimize(grid.rowCount());
        QFile::remove(listtable::path(*session));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_ForecastFieldReads)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ForecastFigures)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ForecastEngineOnly)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ForecastWrite)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ForecastCommand)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
