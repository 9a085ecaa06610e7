// The start-up reminders on synthetic ledgers of 10,000 and 100,000 loans, on the ledger's as-of
// day (so that loans fall due, were granted and have follow-up dates around it), against the
// data side of the start-up they are added to.
//
// - BM_StartupDataSide: what the main window's creation does apart from its widgets: the
//   creation steps (ledger opened with its key derived, snapshot folders, journal, blacklist),
//   then the lookup entries, the village list and tree and the current loan's display.
// - BM_StartupDataSideWithReminders: the same with the reminder texts filled as the program
//   does it, gathered in the lookups' read of the ledger (windows read from "pz.ini").
// - BM_ReadReminderTexts: the reminder texts from a query of their own over the eight fields
//   they need: what a separate pass would add.
// vs_startup is a case's time ÷ BM_StartupDataSide's for the same N (run that first); due_soon,
// follow_up and further count the loans listed.

#include "app/current_loan.h"
#include "app/lookup_entries.h"
#include "app/main_window_lifecycle.h"
#include "app/reminder_texts.h"
#include "bench/synthetic_portfolio.h"
#include "data/data_dir.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/villages.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <map>
#include <optional>

namespace {

// Seconds per iteration of BM_StartupDataSide, by ledger size.
std::map<int, double>& startupSeconds()
{
    static std::map<int, double> seconds;
    return seconds;
}

int lineCount(const QString& text)
{
    // Each section is a heading and a caption line before its loans, an empty line after it.
    int lines = 0;
    for (const QString& section : text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
        lines += int(section.count(u'\n')) - 1;
    return lines;
}

void reportAgainstStartup(benchmark::State& state, double total, const ReminderTexts& texts)
{
    state.counters["due_soon"] = lineCount(texts.dueSoon);
    state.counters["follow_up"] = lineCount(texts.followUp);
    state.counters["further"] = lineCount(texts.further);
    const auto startup = startupSeconds().find(int(state.range(0)));
    if (startup != startupSeconds().end())
        state.counters["vs_startup"] = total / double(state.iterations()) / startup->second;
}

// The creation steps, the lookup entries (gathering the reminders when a collector is given),
// the village tree and the current loan's display; false when the ledger did not open.
bool startupDataSide(Session& session, ReminderCollector* reminders)
{
    session.store().closeAll();
    QString caption;
    if (!prepareMainWindow(session, &caption))
        return false;
    std::optional<SharedRead> gather;
    if (reminders)
        gather = gatheringRead(*reminders);
    const LookupEntries entries = readLookupEntries(session.store(), gather ? &*gather : nullptr);
    const QStringList villages = readVillages(session.dataDir().path(filenames::Villages));
    const QVector<VillageNode> tree = buildVillageTree(entries, entries.addresses, villages);
    const LoanDisplay display = currentLoanDisplay(session);
    benchmark::DoNotOptimize(tree.size() + display.name.size());
    return true;
}

void BM_StartupDataSide(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = SyntheticPortfolio::onMiddleLoan(state);
    if (!portfolio)
        return;
    Session& session = *portfolio->session;
    double total = 0;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        if (!startupDataSide(session, nullptr)) {
            state.SkipWithError(session.store().lastError().toStdString().c_str());
            return;
        }
        total += secondsSince(start);
    }
    startupSeconds()[int(state.range(0))] = total / double(state.iterations());
}

void BM_StartupDataSideWithReminders(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = SyntheticPortfolio::onMiddleLoan(state);
    if (!portfolio)
        return;
    Session& session = *portfolio->session;
    ReminderTexts texts;
    double total = 0;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        ReminderCollector reminders = reminderCollector(session);
        if (!startupDataSide(session, &reminders)) {
            state.SkipWithError(session.store().lastError().toStdString().c_str());
            return;
        }
        texts = reminders.texts();
        total += secondsSince(start);
    }
    reportAgainstStartup(state, total, texts);
}

void BM_ReadReminderTexts(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = SyntheticPortfolio::onMiddleLoan(state);
    if (!portfolio)
        return;
    Session* session = portfolio->withLedgerOpen(state);
    if (!session)
        return;
    const QDate today = session->clock().today();
    ReminderTexts texts;
    double total = 0;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        texts =
            readReminderTexts(session->store(), today,
                              readReminderWindows(session->dataDir().path(filenames::Villages)));
        total += secondsSince(start);
    }
    reportAgainstStartup(state, total, texts);
}

} // namespace

BENCHMARK(BM_StartupDataSide)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupDataSideWithReminders)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadReminderTexts)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
