// What reporting progress costs the long commands at 100,000 loans. Each iteration runs the
// command's work twice on the same ledger, once with the store reporting to a stand-in of the
// progress window (PacedWork: every report heard, the clock looked at, nothing drawn) and once
// reporting to no one, in alternating order, so that both runs meet the same load on the machine.
// The time shown is the run with progress; "without_ms" and "with_ms" are the mean runs by the wall
// clock and "overhead_pct" is what reporting adds, in percent of the run without it. The same by
// the processor time of the thread ("cpu_without_ms", "cpu_with_ms", "cpu_overhead_pct") is the
// steadier figure on a machine that others share: it leaves out waiting for the processor and
// the disk, which reporting does not add to.
//
// - BM_ForecastWrite: the interest forecast's computing pass and its writing transaction, a day
//   later each run so that every loan's figure changes.
// - BM_GeneralLedger: the general-ledger summary: the pass over the loans and the sorted table.
// - BM_YearEnd: the carry-over of a fresh copy of the ledger (the copy is made outside the timing).
// - BM_HandOver: one manager's loans handed to another, and back outside the timing.
// - BM_SortByName: the sort by name with its list.
// - BM_NameSearch: the item search for a name over the ledger.
// - BM_NoteSearch: the note search over the ledger.

#include "app/general_ledger.h"
#include "bench/synthetic_portfolio.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "lists/interest_forecast.h"
#include "lists/item_search.h"
#include "lists/list_table.h"
#include "lists/note_search.h"
#include "lists/sorting.h"
#include "maintenance/batch_modification.h"
#include "maintenance/year_end.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>

namespace {

constexpr int kLoans = 100000;
const QString kFrom = QStringLiteral("王会计");
const QString kTo = QStringLiteral("李会计");

// The portfolio with its loans bound to rate tables and all under kFrom, the ledger current;
// null with the case skipped when it could not be made.
SyntheticPortfolio* portfolio(benchmark::State& state)
{
    SyntheticPortfolio& made = SyntheticPortfolio::of(kLoans);
    static QString error;
    static bool prepared = false;
    if (!prepared && made.session) {
        prepared = true;
        if (bindToRateTables(made, 5, &error)) {
            RecordStore& store = made.store;
            Transaction transaction(store);
            bool ok = transaction.isOpen();
            for (int record = ledger::kFirstLoan; ok && record <= store.recordCount(); ++record)
                ok = store.goTo(record) && store.write(ledger::管, kFrom);
            if (!ok || !transaction.commit())
                error = store.lastError();
        }
    }
    if (!made.session || !error.isEmpty()) {
        state.SkipWithError((made.session ? error : made.error).toStdString().c_str());
        return nullptr;
    }
    if (!made.withLedgerOpen(state))
        return nullptr;
    made.session->currentRecord = ledger::kFirstLoan;
    return &made;
}

// The seconds of one timed part by the wall clock and by the thread's processor time; a negative
// wall time when the part failed.
struct Times
{
    double wall = -1.0;
    double cpu = 0.0;
};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

Times timed(const std::function<bool()>& step)
{
    const double cpu = threadCpuSeconds();
    const SteadyClock::time_point start = SteadyClock::now();
    if (!step())
        return {};
    return {secondsSince(start), threadCpuSeconds() - cpu};
}

// Runs work with store reporting to progress and without, in alternating order, and reports
// both. work returns the times of its timed part (the case is skipped when it failed).
void compare(benchmark::State& state, RecordStore& store, WorkProgress& progress,
             const std::function<Times()>& work)
{
    Times with{0, 0};
    Times without{0, 0};
    bool reportingFirst = false;
    for (auto _ : state) {
        for (int run = 0; run < 2; ++run) {
            const bool reporting = (run == 0) == reportingFirst;
            store.watchProgress(reporting ? &progress : nullptr);
            const Times times = work();
            if (times.wall < 0) {
                store.watchProgress(&progress);
                state.SkipWithError(store.lastError().toStdString().c_str());
                return;
            }
            Times& sum = reporting ? with : without;
            sum.wall += times.wall;
            sum.cpu += times.cpu;
            if (reporting)
                state.SetIterationTime(times.wall);
        }
        reportingFirst = !reportingFirst;
    }
    store.watchProgress(&progress);
    const double n = double(state.iterations());
    state.counters["without_ms"] = without.wall / n * 1e3;
    state.counters["with_ms"] = with.wall / n * 1e3;
    state.counters["overhead_pct"] = (with.wall - without.wall) / without.wall * 100.0;
    state.counters["cpu_without_ms"] = without.cpu / n * 1e3;
    state.counters["cpu_with_ms"] = with.cpu / n * 1e3;
    state.counters["cpu_overhead_pct"] = (with.cpu - without.cpu) / without.cpu * 100.0;
}

void BM_ForecastWrite(benchmark::State& state)
{
    SyntheticPortfolio* p = portfolio(state);
    if (!p)
        return;
    compare(state, p->store, p->progress, [p] {
        p->clock.set(p->clock.now().addDays(1));
        return timed([p] { return interestforecast::writeForecast(*p->session); });
    });
}

void BM_GeneralLedger(benchmark::State& state)
{
    SyntheticPortfolio* p = portfolio(state);
    if (!p)
        return;
    compare(state, p->store, p->progress, [p] {
        generalledger::Summary summary;
        return timed([&] { return generalledger::openGeneralLedger(*p->session, &summary); });
    });
}

void BM_YearEnd(benchmark::State& state)
{
    SyntheticPortfolio* p = portfolio(state);
    if (!p)
        return;
    const QString source = p->session->dataDir().path(ledger::kFileName);
    const QDir work(p->root.filePath(QStringLiteral("year_end")));
    QDir().mkpath(work.path());
    RecordStore store(&p->clock);
    compare(state, store, p->progress, [&] {
        store.closeAll();
        QFile::remove(work.filePath(ledger::kFileName));
        if (!QFile::copy(source, work.filePath(ledger::kFileName)) ||
            !ledger::open(store, work.path()))
            return Times{};
        return timed([&] {
            return yearend::carryOverLedger(store, p->clock.now(), QStringLiteral("结转前"));
        });
    });
    store.closeAll();
    QDir(work.path()).removeRecursively();
}

void BM_HandOver(benchmark::State& state)
{
    SyntheticPortfolio* p = portfolio(state);
    if (!p)
        return;
    compare(state, p->store, p->progress, [p] {
        const Times times = timed([p] {
            return batch::modifyLoans(p->store, batch::managerChange(kFrom, kTo), p->clock.now())
                       .count == kLoans;
        });
        return batch::modifyLoans(p->store, batch::managerChange(kTo, kFrom), p->clock.now()).ok
                   ? times
                   : Times{};
    });
}

void BM_SortByName(benchmark::State& state)
{
    SyntheticPortfolio* p = portfolio(state);
    if (!p)
        return;
    compare(state, p->store, p->progress, [p] {
        const Times times =
            timed([p] { return sorting::fillSortedList(*p->session, SortItem::ByName); });
        return listtable::makeLedgerCurrent(*p->session) ? times : Times{};
    });
}

void BM_NameSearch(benchmark::State& state)
{
    SyntheticPortfolio* p = portfolio(state);
    if (!p)
        return;
    ItemSearch search;
    search.name = QStringLiteral("张");
    compare(state, p->store, p->progress, [&] {
        return timed(
            [&] { return itemsearch::run(*p->session, search) == itemsearch::Outcome::Listed; });
    });
}

void BM_NoteSearch(benchmark::State& state)
{
    SyntheticPortfolio* p = portfolio(state);
    if (!p)
        return;
    compare(state, p->store, p->progress, [p] {
        return timed([p] { return notesearch::fill(*p->session, QStringLiteral("还款")); });
    });
}

} // namespace

BENCHMARK(BM_ForecastWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_GeneralLedger)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_YearEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_HandOver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SortByName)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_NameSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_NoteSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
