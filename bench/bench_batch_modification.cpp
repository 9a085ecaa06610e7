// The batch modification on a synthetic ledger of 100,000 loans, all of one manager, handed to
// another manager: the record store's change (one transaction, the UPDATE run inside the engine)
// against the sqlcipher command line running the same UPDATE in one transaction on a copy of the
// same file.
//
// Every case is timed by the wall clock (manual time); the record store's ledger is open before
// timing. The command-line case carries "vs_cli" (store time ÷ command-line time) and
// "vs_cli_work" (the same with the command line's start-up and key derivation, timed by
// BM_CliStartupKeyed, taken off its time); run the cases together, in their order.

#include "bench/sqlcipher_shell.h"
#include "bench/synthetic_portfolio.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "maintenance/batch_modification.h"

#include <QDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLoans = 100000;
const QString kFrom = QStringLiteral("王会计");
const QString kTo = QStringLiteral("李会计");
const QDateTime kAt = QDateTime(QDate(2012, 3, 5), QTime(9, 0), Qt::UTC);

double g_storeSeconds = 0;
double g_startupSeconds = 0;

// The portfolio with every loan under kFrom, the ledger open; null with state skipped when it
// could not be made.
SyntheticPortfolio* oneManagerPortfolio(benchmark::State& state)
{
    SyntheticPortfolio& portfolio = SyntheticPortfolio::of(kLoans);
    Session* session = portfolio.withLedgerOpen(state);
    if (!session)
        return nullptr;
    static bool prepared = false;
    if (!prepared) {
        RecordStore& store = portfolio.store;
        Transaction transaction(store);
        bool ok = transaction.isOpen();
        for (int record = ledger::kFirstLoan; ok && record <= store.recordCount(); ++record)
            ok = store.goTo(record) && store.write(ledger::管, kFrom);
        if (!ok || !transaction.commit()) {
            state.SkipWithError(store.lastError().toStdString().c_str());
            return nullptr;
        }
        prepared = true;
    }
    return &portfolio;
}

QString ledgerPath(const SyntheticPortfolio& portfolio)
{
    return QDir(portfolio.session->dataDir().root()).filePath(ledger::kFileName);
}

void BM_HandOverOneManagersLoans(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = oneManagerPortfolio(state);
    if (!portfolio)
        return;
    RecordStore& store = portfolio->store;
    double total = 0;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        const batch::Outcome outcome =
            batch::modifyLoans(store, batch::managerChange(kFrom, kTo), kAt);
        const double seconds = secondsSince(start);
        // Handed back outside the timed span, so that every run does the same work.
        const batch::Outcome back =
            batch::modifyLoans(store, batch::managerChange(kTo, kFrom), kAt);
        if (!outcome.ok || outcome.count != kLoans || !back.ok) {
            state.SkipWithError(outcome.ok ? "not every loan was handed over"
                                           : outcome.reason.toStdString().c_str());
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    g_storeSeconds = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kLoans);
}

void BM_CliStartupKeyed(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = oneManagerPortfolio(state);
    if (!portfolio)
        return;
    const QString file = ledgerPath(*portfolio);
    portfolio->store.closeAll();
    g_startupSeconds = timeSqlcipherShellOnCopies(state, file, file + QStringLiteral(".cli"),
                                                  sqlcipherKeyStatement() +
                                                      "SELECT count(*) FROM sqlite_master;\n");
}

void BM_CliHandOverOneManagersLoans(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = oneManagerPortfolio(state);
    if (!portfolio)
        return;
    const QString file = ledgerPath(*portfolio);
    portfolio->store.closeAll();
    const QByteArray manager = "c" + QByteArray::number(int(ledger::管));
    const QByteArray script = sqlcipherKeyStatement() + "BEGIN;\nUPDATE tb_records SET " + manager +
                              " = '" + kTo.toUtf8() + "' WHERE " + manager + " = '" +
                              kFrom.toUtf8() + "' AND " + fromSecondRecord() + ";\nCOMMIT;\n";
    const double cli =
        timeSqlcipherShellOnCopies(state, file, file + QStringLiteral(".cli"), script);
    if (g_storeSeconds > 0 && cli > 0) {
        state.counters["vs_cli"] = g_storeSeconds / cli;
        if (g_startupSeconds > 0 && cli > g_startupSeconds)
            state.counters["vs_cli_work"] = g_storeSeconds / (cli - g_startupSeconds);
    }
    state.SetItemsProcessed(state.iterations() * kLoans);
}

} // namespace

BENCHMARK(BM_HandOverOneManagersLoans)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_CliStartupKeyed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CliHandOverOneManagersLoans)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
