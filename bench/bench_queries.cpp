// The loan-date range query ("&2.借款日期") on a synthetic ledger of 100,000 loans: the query's
// fill (condition over every loan, copy into the list table, renaming) against the sqlcipher
// command line doing the same CREATE TABLE … AS SELECT … WHERE on the same file and key.
//
// Both cases are timed by the wall clock (manual time). The command-line case carries the ratio
// "vs_cli" (query time ÷ command-line time) of the query case that ran before it in this process.

#include "bench/sqlcipher_shell.h"
#include "bench/synthetic_portfolio.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "lists/list_table.h"
#include "lists/range_queries.h"
#include "platform/clock.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLoans = 100000;
constexpr int kRangeQuery = 99;

// Loans made in the year before the last one: about a fifth of the synthetic portfolio.
QDate rangeStart(const Session& session)
{
    return session.clock().today().addDays(-730);
}

QDate rangeEnd(const Session& session)
{
    return session.clock().today().addDays(-365);
}

// The column of the records table that holds a ledger field.
int column(const QString& name)
{
    for (int i = 0; i < ledger::fieldDefs().size(); ++i) {
        if (ledger::fieldDefs().at(i).name == name)
            return i + 1;
    }
    return 0;
}

QByteArray columnName(const QString& name)
{
    return "c" + QByteArray::number(column(name));
}

// Dates are kept as seconds since 30 December 1899.
QByteArray storedSeconds(const QDate& date)
{
    return QByteArray::number((date.toJulianDay() - QDate(1899, 12, 30).toJulianDay()) * 86400);
}

double g_querySeconds = 0;

void BM_LoanDateRangeQuery(benchmark::State& state)
{
    SyntheticPortfolio& portfolio = SyntheticPortfolio::of(kLoans);
    Session* session = portfolio.withLedgerOpen(state);
    if (!session)
        return;
    const rangequeries::Boxes boxes{rangeStart(*session).toString(QStringLiteral("yyyyMMdd")),
                                    rangeEnd(*session).toString(QStringLiteral("yyyyMMdd")),
                                    {},
                                    {}};
    double total = 0;
    for (auto _ : state) {
        session->ListMode = 0;
        session->InResultsSearch = false;
        session->RangeMode = kRangeQuery;
        const SteadyClock::time_point start = SteadyClock::now();
        QString error;
        if (!rangequeries::fill(*session, boxes, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        QFile::remove(listtable::path(*session));
    }
    g_querySeconds = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kLoans);
}

void BM_CliLoanDateRangeQuery(benchmark::State& state)
{
    SyntheticPortfolio& portfolio = SyntheticPortfolio::of(kLoans);
    Session* session = portfolio.withLedgerOpen(state);
    if (!session)
        return;
    portfolio.store.closeAll();
    const QDir root(session->dataDir().root());
    QByteArray columns;
    for (const QString& name : listtable::standardFields())
        columns += (columns.isEmpty() ? "" : ", ") + columnName(name);
    const QByteArray loanDate = columnName(QStringLiteral("借"));
    const QByteArray script = sqlcipherKeyStatement() + "CREATE TABLE t AS SELECT " + columns +
                              " FROM tb_records WHERE del = 0 AND coalesce(" +
                              columnName(QStringLiteral("名")) + ", '') <> '' AND " + loanDate +
                              " > " + storedSeconds(rangeStart(*session)) + " AND " + loanDate +
                              " <= " + storedSeconds(rangeEnd(*session)) + ";\n";
    const double cli =
        timeSqlcipherShellOnCopies(state, root.filePath(ledger::kFileName),
                                   root.filePath(QStringLiteral("cli_copy.qmv")), script);
    if (g_querySeconds > 0 && cli > 0)
        state.counters["vs_cli"] = g_querySeconds / cli;
    state.SetItemsProcessed(state.iterations() * kLoans);
}

} // namespace

BENCHMARK(BM_LoanDateRangeQuery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CliLoanDateRangeQuery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
