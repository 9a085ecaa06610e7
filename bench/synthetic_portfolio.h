#pragma once

#include "data/record_store.h"
#include "data/session.h"
#include "platform/clock.h"
#include "platform/scripted_prompts.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// The seed every benchmark's synthetic ledger is made with, so that their figures compare.
constexpr quint32 kBenchmarkSeed = 20250630;

// A synthetic ledger of a given size in a temporary data directory, open as the current table,
// with a session over it: the clock stands at 9:00 on the ledger's as-of day and the prompts
// answer nothing. Making one takes seconds at 100,000 loans, so of() makes each size once per
// run. When it could not be made, session is null and error says why.
struct SyntheticPortfolio
{
    explicit SyntheticPortfolio(int loans);
    static SyntheticPortfolio& of(int loans);

    QTemporaryDir root;
    FixedClock clock;
    ScriptedPrompts prompts;
    RecordStore store{&clock};
    std::unique_ptr<Session> session;
    QString error;
};
