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

#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "interest/interest_engine.h"
#include "interest/rate_table.h"
#include "platform/clock.h"
#include "platform/grid_source.h"
#include "platform/scripted_prompts.h"
#include "synthetic/synthetic_ledger.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kLoans = 100000;
constexpr int kTables = 5;
constexpr int kRowsPerTable = 10;
constexpr int kPerCallLoans = 1000;
constexpr quint32 kLedgerSeed = 20250630;

// Rate adjustments every year or so from 2015 on, a little different for each table.
bool writeRateTables(const DataDir& dir, QString* error)
{
    for (int t = 1; t <= kTables; ++t) {
        GridSource grid;
        grid.newTable(kRowsPerTable, 4);
        for (int row = 1; row <= kRowsPerTable; ++row) {
            const QDate date = QDate(2014, 1, 1).addDays(t * 37 + row * 365);
            grid.setCellText(row, 1, date.toString(QStringLiteral("yyyyMMdd")));
            grid.setCellText(row, 3, QString::number(4.5 + 0.3 * t + 0.1 * (row % 4), 'f', 2));
        }
        if (!grid.save(dir.path(filenames::RateTablePrefix + QString::number(t)), error))
            return false;
    }
    return true;
}

bool bindLoansToTables(RecordStore& store, QString* error)
{
    Transaction transaction(store);
    bool written = transaction.isOpen();
    int loan = 0;
    ledger::forEachLoan(store, [&] {
        const QString name = filenames::RateTablePrefix + QString::number(loan++ % kTables + 1);
        written = written && store.write(ledger::sjy, name);
        return written;
    });
    if (!written || !transaction.commit()) {
        *error = store.lastError();
        return false;
    }
    return true;
}

// The synthetic data directory with its five tables and the ledger open, made once per run.
struct Forecast
{
    QTemporaryDir root;
    FixedClock clock{QDateTime(syntheticLedgerAsOf(), QTime(9, 0), Qt::UTC)};
    ScriptedPrompts prompts;
    RecordStore store{&clock};
    std::unique_ptr<Session> session;
    QString error;

    Forecast()
    {
        if (!root.isValid()) {
            error = root.errorString();
            return;
        }
        const DataDir dir(root.path());
        if (!writeSyntheticLedger(dir.root(), kLoans, kLedgerSeed, &error) ||
            !writeRateTables(dir, &error))
            return;
        if (!ledger::open(store, dir.root())) {
            error = store.lastError();
            return;
        }
        if (!bindLoansToTables(store, &error))
            return;
        session = std::make_unique<Session>(store, dir, clock, prompts);
    }

    static Forecast& instance()
    {
        static Forecast forecast;
        return forecast;
    }
};

Session* preparedSession(benchmark::State& state)
{
    Forecast& forecast = Forecast::instance();
    if (!forecast.session)
        state.SkipWithError(forecast.error.toStdString().c_str());
    return forecast.session.get();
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
