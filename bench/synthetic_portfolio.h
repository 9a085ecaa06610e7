#pragma once

#include "data/record_store.h"
#include "data/session.h"
#include "platform/clock.h"
#include "platform/scripted_prompts.h"

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

namespace benchmark {
class State;
}

// The seed every benchmark's synthetic ledger is made with, so that their figures compare.
constexpr quint32 kBenchmarkSeed = 20250630;

// Stands in for the progress window while a benchmark runs: it hears every report and, as the
// window does (DialogWork), looks at the clock on every sixteenth to see whether it is time to
// draw; it draws nothing.
// A store that watches one pays what reporting costs: the loops' reports, and the engine's calls
// from inside every statement with the count of the rows it has gone through.
class PacedWork : public WorkProgress
{
public:
    PacedWork() { m_clock.start(); }
    qint64 draws() const { return m_draws; }

protected:
    void update() override
    {
        if (++m_reports % 16 != 0 || m_clock.elapsed() < m_nextDraw)
            return;
        ++m_draws;
        m_nextDraw = m_clock.elapsed() + 50;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_nextDraw = 300;
    qint64 m_draws = 0;
    quint32 m_reports = 0;
};

// A synthetic ledger of a given size in a temporary data directory, open as the current table,
// with a session over it: the clock stands at 9:00 on the ledger's as-of day and the prompts
// answer nothing; the store reports to progress throughout. Making one takes seconds at 100,000
// loans, so of() makes each size once per run. When it could not be made, session is null and error
// says why.
struct SyntheticPortfolio
{
    explicit SyntheticPortfolio(int loans);
    static SyntheticPortfolio& of(int loans);
    // The portfolio of state.range(0) loans with its session and store on the loan in the middle
    // of the ledger; null, with the benchmark skipped, when it could not be made.
    static SyntheticPortfolio* onMiddleLoan(benchmark::State& state);
    // The session with the ledger opened again as the current table (a case before may have left
    // another one current); null, with the benchmark skipped, when that failed.
    Session* withLedgerOpen(benchmark::State& state);

    QTemporaryDir root;
    FixedClock clock;
    ScriptedPrompts prompts;
    PacedWork progress;
    RecordStore store{&clock};
    std::unique_ptr<Session> session;
    QString error;
};

// Writes `tables` rate-table files "利率表1", "利率表2", … into the portfolio's data directory (a
// rate change about every year from 2015 on, a little different for each table) and binds every
// loan to one of them, round-robin, through sjy, in one transaction. The synthetic ledger names
// tables for only some loans and writes no files; this gives the interest engine work for every
// loan. False with the reason in error.
bool bindToRateTables(SyntheticPortfolio& portfolio, int tables, QString* error);

using SteadyClock = std::chrono::steady_clock;

// Wall-clock seconds since start, for benchmarks that time one step of an iteration themselves.
inline double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}
