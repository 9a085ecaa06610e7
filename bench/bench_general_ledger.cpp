// "&P.打开总帐" on synthetic ledgers of 1,000, 10,000 and 100,000 loans, the ledger open and
// current before timing, by the wall clock:
//
// - BM_GeneralLedger: the whole command's logic: the pass over every record for the totals and
//   the subject rows, the summary table sorted by account into "xdkm.qmv" (a new keyed file), the
//   closing record appended, and the text. per_loan is the time per loan; it stays flat when the
//   command scales linearly.
// - BM_ReadSummary: the pass alone.
// - BM_SortByAccount: the sort of the named loans by account into the summary table alone.
// - BM_CliGeneralLedger: the sqlcipher command line doing the same sums and groups by SQL and
//   writing the sorted copy with CREATE TABLE … AS SELECT … ORDER BY into the same file (a fresh
//   copy of the ledger each time, made outside the timed span). "vs_cli" is BM_GeneralLedger's
//   time ÷ this one, for the same size run earlier in this process. The shell pays its process
//   start and one key derivation; the record store pays a key derivation for the new table.

#include "app/general_ledger.h"
#include "bench/sqlcipher_shell.h"
#include "bench/synthetic_portfolio.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "lists/list_table.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <map>

namespace {

std::map<int, double> g_commandSeconds;

Session* openLedger(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = SyntheticPortfolio::onMiddleLoan(state);
    return portfolio ? portfolio->withLedgerOpen(state) : nullptr;
}

void reportPerLoan(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_loan"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_GeneralLedger(benchmark::State& state)
{
    Session* session = openLedger(state);
    if (!session)
        return;
    double total = 0;
    int subjects = 0;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        generalledger::Summary summary;
        QString error;
        if (!generalledger::openGeneralLedger(*session, &summary, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        const QString text = generalledger::summaryText(summary.totals);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        benchmark::DoNotOptimize(text.size());
        subjects = summary.subjects.size();
        // What the next ledger command's refresh does, outside the timed span.
        ledger::open(session->store(), session->dataDir().root());
        session->ListMode = 0;
    }
    g_commandSeconds[int(state.range(0))] = total / double(state.iterations());
    QFile::remove(session->dataDir().path(filenames::SummaryLedger));
    reportPerLoan(state);
    state.counters["subjects"] = subjects;
}

void BM_ReadSummary(benchmark::State& state)
{
    Session* session = openLedger(state);
    if (!session)
        return;
    for (auto _ : state) {
        const generalledger::Summary summary = generalledger::readSummary(*session);
        benchmark::DoNotOptimize(summary.totals.balance.amount);
    }
    reportPerLoan(state);
}

void BM_SortByAccount(benchmark::State& state)
{
    Session* session = openLedger(state);
    if (!session)
        return;
    RecordStore& store = session->store();
    const QString target = session->dataDir().path(filenames::SummaryLedger);
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        if (!store.sort(target, QStringLiteral("科"), listtable::hasName,
                        tablekeys::ledgerPassword())) {
            state.SkipWithError(store.lastError().toStdString().c_str());
            return;
        }
        state.SetIterationTime(secondsSince(start));
    }
    QFile::remove(target);
    reportPerLoan(state);
}

// The command's sums and groups in SQL over the same columns (column cN holds field N; dates are
// seconds since 30 December 1899, NULL when never set), then the sorted copy.
QByteArray cliScript(int year)
{
    const QByteArray y = QByteArray::number(year);
    const QByteArray loans =
        "(SELECT *, coalesce(c1, '') <> '' AS named,"
        " CAST(strftime('%Y', coalesce(c4, 0) - 2209161600, 'unixepoch') AS INTEGER) AS y4,"
        " CAST(strftime('%Y', coalesce(c21, 0) - 2209161600, 'unixepoch') AS INTEGER) AS y21"
        " FROM tb_records WHERE del = 0 AND " +
        fromSecondRecord() + ")";
    return sqlcipherKeyStatement() +
           "SELECT sum(named), total(CASE WHEN named THEN c3 END), sum(y4 = " + y +
           "), total(CASE WHEN y4 = " + y +
           " THEN c3 + c12 END), sum(abs(c14) > 1e-7), total(CASE WHEN abs(c14) > 1e-7 THEN c14 "
           "END), sum(abs(c12) > 1e-7), total(CASE WHEN abs(c12) > 1e-7 THEN c12 END) FROM " +
           loans +
           ";\n"
           "SELECT c10, count(*), total(c3) FROM " +
           loans +
           " GROUP BY c10;\n"
           "SELECT c38, count(*), total(c3) FROM " +
           loans +
           " GROUP BY c38;\n"
           "SELECT c9 / 1000000 AS s, count(*), total(c3), sum(y4 = " +
           y + "), total(CASE WHEN y4 = " + y + " THEN c3 + CASE WHEN y21 = " + y +
           " THEN c22 ELSE 0 END END), sum(y21 = " + y + "), total(CASE WHEN y21 = " + y +
           " THEN c22 END) FROM " + loans +
           " WHERE named GROUP BY s ORDER BY s;\n"
           "CREATE TABLE xdkm AS SELECT * FROM tb_records WHERE del = 0 AND coalesce(c1, '') <> "
           "'' ORDER BY c9;\n";
}

void BM_CliGeneralLedger(benchmark::State& state)
{
    Session* session = openLedger(state);
    if (!session)
        return;
    session->store().closeAll();
    const QDir dir(session->dataDir().root());
    const QString file = dir.filePath(ledger::kFileName);
    const QString work = dir.filePath(QStringLiteral("cli_summary.qmv"));
    const QByteArray script = cliScript(session->clock().today().year());
    const double cli = timeSqlcipherShellOnCopies(state, file, work, script);
    const auto command = g_commandSeconds.find(int(state.range(0)));
    if (command != g_commandSeconds.end() && cli > 0)
        state.counters["vs_cli"] = command->second / cli;
    reportPerLoan(state);
}

void sizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_GeneralLedger)->Apply(sizes);
BENCHMARK(BM_ReadSummary)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByAccount)->Apply(sizes);
BENCHMARK(BM_CliGeneralLedger)->Apply(sizes);
