// The item search on a synthetic ledger of 100,000 loans: a contains search on 客户名称 over the
// ledger (copy of the matching loans into the list table and its preparation), and the same
// search within the results of the default list of every loan (the copy of the shown list into
// the scratch table, then the search over it). Each is compared with the sqlcipher command line
// doing the same CREATE TABLE … AS SELECT … WHERE on the same file and key.
//
// Every case is timed by the wall clock (manual time). A command-line case carries the ratio
// "vs_cli" (search time ÷ command-line time) of the search case that ran before it.

#include "bench/sqlcipher_shell.h"
#include "bench/synthetic_portfolio.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "lists/item_search.h"
#include "lists/list_table.h"
#include "lists/standard_lists.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLoans = 100000;
const QString kTyped = QStringLiteral("张");

struct Bench
{
    SyntheticPortfolio& portfolio = SyntheticPortfolio::of(kLoans);
    RecordStore& store = portfolio.store;

    static Bench& get()
    {
        static Bench bench;
        return bench;
    }

    Session* ready(benchmark::State& state)
    {
        Session* session = portfolio.withLedgerOpen(state);
        if (session)
            session->InResultsSearch = false;
        return session;
    }

    QString path(const QString& name) const
    {
        return QDir(portfolio.session->dataDir().root()).filePath(name);
    }
};

ItemSearch nameSearch()
{
    ItemSearch search;
    search.name = kTyped;
    return search;
}

// Column N of the records table holds field N of the table.
QByteArray columnsOf(const QStringList& fields, const QVector<FieldDef>& defs)
{
    QByteArray columns;
    for (const QString& name : fields) {
        for (int i = 0; i < defs.size(); ++i) {
            if (defs.at(i).name == name)
                columns += (columns.isEmpty() ? "c" : ", c") + QByteArray::number(i + 1);
        }
    }
    return columns;
}

QByteArray cliScript(const QByteArray& columns, int nameColumn)
{
    const QByteArray name = "c" + QByteArray::number(nameColumn);
    return sqlcipherKeyStatement() + "CREATE TABLE t AS SELECT " + columns +
           " FROM tb_records WHERE del = 0 AND coalesce(" + name + ", '') <> '' AND " + name +
           " LIKE '%" + kTyped.toUtf8() + "%';\n";
}

double g_ledgerSearch = 0;
double g_resultsSearch = 0;

void BM_NameSearchOverLedger(benchmark::State& state)
{
    Bench& bench = Bench::get();
    Session* session = bench.ready(state);
    if (!session)
        return;
    double total = 0;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        QString error;
        if (itemsearch::run(*session, nameSearch(), &error) != itemsearch::Outcome::Listed) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        QFile::remove(listtable::path(*session));
    }
    g_ledgerSearch = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kLoans);
}

void BM_CliNameSearchOverLedger(benchmark::State& state)
{
    Bench& bench = Bench::get();
    if (!bench.ready(state))
        return;
    bench.store.closeAll();
    const QByteArray script =
        cliScript(columnsOf(listtable::standardFields(), ledger::fieldDefs()), 1);
    const double cli = timeSqlcipherShellOnCopies(
        state, bench.path(ledger::kFileName), bench.path(QStringLiteral("cli_copy.qmv")), script);
    if (g_ledgerSearch > 0 && cli > 0)
        state.counters["vs_cli"] = g_ledgerSearch / cli;
    state.SetItemsProcessed(state.iterations() * kLoans);
}

// The default list of every loan, as the result list window shows it before "在结果中查".
bool listEveryLoan(Session& session, benchmark::State& state)
{
    QString error;
    if (!standardlists::fillList(session, StandardList::Default, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return false;
    }
    return true;
}

void BM_NameSearchWithinResults(benchmark::State& state)
{
    Bench& bench = Bench::get();
    Session* session = bench.ready(state);
    if (!session || !listEveryLoan(*session, state))
        return;
    const QString shown = bench.path(QStringLiteral("shown.qmv"));
    QFile::remove(shown);
    QFile::rename(listtable::path(*session), shown);
    double total = 0;
    for (auto _ : state) {
        QFile::remove(listtable::path(*session));
        QFile::copy(shown, listtable::path(*session));
        const SteadyClock::time_point start = SteadyClock::now();
        QString error;
        // The copy of the shown list is part of the search; the window deletes the list.
        const bool started = itemsearch::startWithinResults(*session, &error);
        QFile::remove(listtable::path(*session));
        if (!started ||
            itemsearch::run(*session, nameSearch(), &error) != itemsearch::Outcome::Listed) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    g_resultsSearch = total / double(state.iterations());
    session->InResultsSearch = false;
    QFile::remove(listtable::path(*session));
    QFile::remove(session->dataDir().path(filenames::SearchTable));
    state.SetItemsProcessed(state.iterations() * kLoans);
}

void BM_CliNameSearchWithinResults(benchmark::State& state)
{
    Bench& bench = Bench::get();
    Session* session = bench.ready(state);
    if (!session)
        return;
    const QString shown = bench.path(QStringLiteral("shown.qmv"));
    if (!QFile::exists(shown)) {
        state.SkipWithError("the within-results search did not run first");
        return;
    }
    bench.store.closeAll();
    // The shown list holds the 20 standard columns in order; 客户名称 is the second.
    QByteArray columns;
    for (int column = 1; column <= 20; ++column)
        columns += (columns.isEmpty() ? "c" : ", c") + QByteArray::number(column);
    const double cli = timeSqlcipherShellOnCopies(
        state, shown, bench.path(QStringLiteral("cli_copy.qmv")), cliScript(columns, 2));
    if (g_resultsSearch > 0 && cli > 0)
        state.counters["vs_cli"] = g_resultsSearch / cli;
    QFile::remove(shown);
    state.SetItemsProcessed(state.iterations() * kLoans);
}

} // namespace

BENCHMARK(BM_NameSearchOverLedger)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CliNameSearchOverLedger)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_NameSearchWithinResults)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_CliNameSearchWithinResults)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
