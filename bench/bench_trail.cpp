// The ledger's trail on the synthetic ledger of 100,000 loans:
//
// - BM_TrailBytesPerPosting: 1,000 postings (interest, principal and a settled-to date) on
//   distinct loans, then what their trail entries take in the ledger: the file compacted by the
//   sqlcipher shell's VACUUM, once with the trail and once with it dropped; the difference over
//   the postings is `trail_bytes_per_posting`. `file_bytes_per_posting` is how much the file
//   itself grew per posting, records and trail together, before compacting.
// - BM_LoanTrailAfterMillionChanges: one loan's trail read (newest first, decoded) from a ledger
//   whose trail holds 1,000,000 entries spread over its loans, each the size of a posting's.
//
// bench_posting's BM_PostingAndRefresh times the posting with its trail entry and the refresh
// after it.

#include "bench/sqlcipher_shell.h"
#include "bench/synthetic_portfolio.h"
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/session.h"
#include "interest/posting.h"

#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPostings = 1000;
constexpr int kRecordedChanges = 1000000;

const RepaymentBoxes kBoxes{QStringLiteral("1"), QStringLiteral("2.5"), QString(),
                            QStringLiteral("20250630")};

bool post(Session& session, int record)
{
    session.store().goTo(record);
    session.currentRecord = record;
    session.FormMode = 88;
    const bool flag = limitationFlag(session.store(), session.clock().now());
    const bool posted =
        postRepayment(session, kBoxes, flag, nullptr) == PostingOutcome::MoneyPosted;
    static_cast<ScriptedPrompts&>(session.prompts()).clearShown();
    return posted;
}

// The file's size after the shell ran script (keyed) and VACUUM on it; negative on failure.
qint64 compactedSize(const QString& file, const QByteArray& script, QString* error)
{
    if (runSqlcipherShell(file, sqlcipherKeyStatement() + script + "VACUUM;\n", error) < 0)
        return -1;
    return QFileInfo(file).size();
}

void BM_TrailBytesPerPosting(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = SyntheticPortfolio::onMiddleLoan(state);
    if (!portfolio)
        return;
    Session& session = *portfolio->session;
    const int loans = int(state.range(0));
    const QString ledgerPath = session.dataDir().path(ledger::kFileName);
    for (auto _ : state) {
        const qint64 before = QFileInfo(ledgerPath).size();
        for (int i = 0; i < kPostings; ++i) {
            if (!post(session, ledger::kFirstLoan + (i * 97) % loans)) {
                state.SkipWithError("posting failed");
                return;
            }
        }
        const qint64 grown = QFileInfo(ledgerPath).size() - before;
        qint64 bodies = 0;
        session.store().readTrail({}, [&](const RecordStore::TrailRow& row) {
            bodies += row.body.size();
            return true;
        });
        state.PauseTiming();
        session.store().closeAll();
        const QString copy = ledgerPath + QStringLiteral(".bench");
        QFile::remove(copy);
        QString error;
        const bool copied = QFile::copy(ledgerPath, copy);
        const qint64 withTrail = copied ? compactedSize(copy, {}, &error) : -1;
        const qint64 without =
            withTrail < 0 ? -1 : compactedSize(copy, "DROP TABLE tb_trail;\n", &error);
        QFile::remove(copy);
        if (without < 0 || !ledger::open(session.store(), session.dataDir().root())) {
            state.SkipWithError(error.isEmpty() ? "compacting failed" : qPrintable(error));
            return;
        }
        state.counters["trail_bytes_per_posting"] = double(withTrail - without) / kPostings;
        state.counters["file_bytes_per_posting"] = double(grown) / kPostings;
        state.counters["entry_bytes_per_posting"] = double(bodies) / kPostings;
        state.ResumeTiming();
    }
}

void BM_LoanTrailAfterMillionChanges(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = SyntheticPortfolio::onMiddleLoan(state);
    if (!portfolio)
        return;
    Session& session = *portfolio->session;
    RecordStore& store = session.store();
    const int loans = int(state.range(0));
    const int middle = session.currentRecord;
    // A real posting's entry, copied a million times over the loans' identities.
    if (!post(session, middle)) {
        state.SkipWithError("posting failed");
        return;
    }
    store.goTo(middle);
    const qint64 loan = store.recordId();
    RecordStore::TrailRow sample;
    RecordStore::TrailQuery query;
    query.record = loan;
    store.readTrail(query, [&](const RecordStore::TrailRow& row) {
        sample = row;
        return false;
    });
    std::vector<qint64> ids;
    ids.reserve(size_t(loans));
    for (int record = ledger::kFirstLoan; record < ledger::kFirstLoan + loans; ++record) {
        store.goTo(record);
        ids.push_back(store.recordId());
    }
    {
        Transaction transaction(store);
        for (int i = 0; i < kRecordedChanges; ++i) {
            if (!store.addTrailRow(sample.at + i, ids[size_t(i) % ids.size()], sample.body)) {
                state.SkipWithError("trail could not be written");
                return;
            }
        }
        if (!transaction.commit()) {
            state.SkipWithError("trail could not be written");
            return;
        }
    }
    size_t read = 0;
    for (auto _ : state) {
        const std::vector<trail::Entry> entries = trail::loanTrail(store, loan);
        read = entries.size();
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["entries"] = double(read);
    state.counters["posting_entry_body_bytes"] = double(sample.body.size());
}

} // namespace

BENCHMARK(BM_TrailBytesPerPosting)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoanTrailAfterMillionChanges)
    ->Arg(100000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
