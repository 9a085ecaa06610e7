/*
 * Builds ledgers of a chosen size for benchmarks and keeps them for reuse. The constructor writes
 * the files, opens the store and only then creates the session, so a null session marks a failed
 * build. The accessors test for that before handing anything out, while bindToRateTables
 * dereferences the session unchecked and needs a successfully built portfolio.
 */
#include "bench/synthetic_portfolio.h"

#include "data/data_dir.h"
#include "data/ledger.h"
#include "platform/grid_source.h"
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
    store.watchProgress(&progress);
    session = std::make_unique<Session>(store, dir, clock, prompts);
}

SyntheticPortfolio& SyntheticPortfolio::of(int loans)
{
    // The map lives until the program ends. A portfolio that failed to build stays in it too, so
    // later calls for that size report the same error without trying again.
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
    // 1000 loans give record 502, since the loans start at record 2. Session and store are both
    // moved, as each keeps its own position.
    portfolio.session->currentRecord = ledger::kFirstLoan + loans / 2;
    portfolio.store.goTo(portfolio.session->currentRecord);
    return &portfolio;
}

Session* SyntheticPortfolio::withLedgerOpen(benchmark::State& state)
{
    if (!session) {
        state.SkipWithError(error.toStdString().c_str());
        return nullptr;
    }
    if (!ledger::open(store, session->dataDir().root())) {
        state.SkipWithError(store.lastError().toStdString().c_str());
        return nullptr;
    }
    return session.get();
}

bool bindToRateTables(SyntheticPortfolio& portfolio, int tables, QString* error)
{
    constexpr int kRowsPerTable = 10;
    const DataDir& dir = portfolio.session->dataDir();
    for (int t = 1; t <= tables; ++t) {
        GridSource grid;
        grid.newTable(kRowsPerTable, 4);
        for (int row = 1; row <= kRowsPerTable; ++row) {
            // Table 1, row 1 is 402 days after 1 January 2014, which is 7 February 2015, with rate
            // 4.90.
            const QDate date = QDate(2014, 1, 1).addDays(t * 37 + row * 365);
            grid.setCellText(row, 1, date.toString(QStringLiteral("yyyyMMdd")));
            grid.setCellText(row, 3, QString::number(4.5 + 0.3 * t + 0.1 * (row % 4), 'f', 2));
        }
        if (!grid.save(dir.path(filenames::RateTablePrefix + QString::number(t)), error))
            return false;
    }
    RecordStore& store = portfolio.store;
    Transaction transaction(store);
    bool written = transaction.isOpen();
    int loan = 0;
    ledger::forEachLoan(store, [&] {
        // With 3 tables the loans get numbers 1, 2, 3, 1 and so on; tables must be at least 1,
        // since it is the divisor.
        const QString name = filenames::RateTablePrefix + QString::number(loan++ % tables + 1);
        written = written && store.write(ledger::sjy, name);
        // Once a write fails, written stays false, which bars further writes here and the commit
        // below.
        return written;
    });
    if (!written || !transaction.commit()) {
        *error = store.lastError();
        return false;
    }
    return true;
}
