#include "bench/synthetic_portfolio.h"

#include "data/data_dir.h"
#include "data/ledger.h"
#include "synthetic/synthetic_ledger.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <map>

SyntheticPortfolio::SyntheticPortfolio(int loans)
    : clock(QDateTime(syntheticLedgerAsOf(), QTime(9, 0), Qt::UTC))
{
    if (!root.isValid()) {
        error = root.errorString();
        return;
    }
    const DataDir dir(root.path());
    if (!writeSyntheticLedger(dir.root(), loans, kBenchmarkSeed, &error))
        return;
    if (!ledger::open(store, dir.root())) {
        error = store.lastError();
        return;
    }
    session = std::make_unique<Session>(store, dir, clock, prompts);
}

SyntheticPortfolio& SyntheticPortfolio::of(int loans)
{
    static std::map<int, std::unique_ptr<SyntheticPortfolio>> portfolios;
    auto& portfolio = portfolios[loans];
    if (!portfolio)
        portfolio = std::make_unique<SyntheticPortfolio>(loans);
    return *portfolio;
}

SyntheticPortfolio* SyntheticPortfolio::onMiddleLoan(benchmark::State& state)
{
    const int loans = int(state.range(0));
    SyntheticPortfolio& portfolio = of(loans);
    if (!portfolio.session) {
        state.SkipWithError(portfolio.error.toStdString().c_str());
        return nullptr;
    }
    portfolio.session->currentRecord = ledger::kFirstLoan + loans / 2;
    portfolio.store.goTo(portfolio.session->currentRecord);
    return &portfolio;
}
