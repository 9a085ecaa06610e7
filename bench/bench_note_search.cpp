// The note search on a synthetic ledger of 100,000 loans: the copy of the records whose 笔记 holds
// a text (letters regardless of case) into the list table, against the sqlcipher command line
// doing CREATE TABLE … AS SELECT … WHERE 笔记 LIKE '%…%' with the same 20 columns on the same file
// and key. About one loan in seven has notes; the text is in some of them.
//
// Every case is timed by the wall clock (manual time). The command-line case carries the ratio
// "vs_cli" (search time ÷ command-line time) of the search case that ran before it.

#include "bench/sqlcipher_shell.h"
#include "bench/synthetic_portfolio.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "lists/list_table.h"
#include "lists/note_search.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLoans = 100000;
const QString kTyped = QStringLiteral("催收");

double g_search = 0;

// Column N of the records table holds field N of the table.
QByteArray columnOf(const QString& field)
{
    const QVector<FieldDef> defs = ledger::fieldDefs();
    for (int i = 0; i < defs.size(); ++i) {
        if (defs.at(i).name == field)
            return "c" + QByteArray::number(i + 1);
    }
    return {};
}

void BM_NoteSearch(benchmark::State& state)
{
    SyntheticPortfolio& portfolio = SyntheticPortfolio::of(kLoans);
    Session* session = portfolio.withLedgerOpen(state);
    if (!session)
        return;
    double total = 0;
    int found = 0;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        QString error;
        if (!notesearch::fill(*session, kTyped, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        RecordStore listed;
        if (listed.open(listtable::path(*session), QStringLiteral("l"), tablekeys::ledgerPassword(),
                        Access::ReadOnly))
            found = listed.recordCount();
        listed.closeAll();
        QFile::remove(listtable::path(*session));
    }
    g_search = total / double(state.iterations());
    state.counters["found"] = found;
    state.SetItemsProcessed(state.iterations() * kLoans);
}

void BM_CliNoteSearch(benchmark::State& state)
{
    SyntheticPortfolio& portfolio = SyntheticPortfolio::of(kLoans);
    if (!portfolio.withLedgerOpen(state))
        return;
    portfolio.store.closeAll();
    QByteArray columns;
    for (const QString& field : listtable::standardFields())
        columns += (columns.isEmpty() ? "" : ", ") + columnOf(field);
    const QByteArray script = sqlcipherKeyStatement() + "CREATE TABLE t AS SELECT " + columns +
                              " FROM tb_records WHERE del = 0 AND " +
                              columnOf(QStringLiteral("笔记")) + " LIKE '%" + kTyped.toUtf8() +
                              "%';\n";
    const QDir root(portfolio.session->dataDir().root());
    const double cli =
        timeSqlcipherShellOnCopies(state, root.filePath(ledger::kFileName),
                                   root.filePath(QStringLiteral("cli_copy.qmv")), script);
    if (g_search > 0 && cli > 0)
        state.counters["vs_cli"] = g_search / cli;
    state.SetItemsProcessed(state.iterations() * kLoans);
}

} // namespace

BENCHMARK(BM_NoteSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CliNoteSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
