// Adding and inserting a loan on synthetic ledgers of 10,000 and 100,000 loans with 200 villages,
// through the whole "确认添加" path: the identity, blacklist, name and village checks (reading
// "pz.ini"), the record with its photo and mortgage fields, the header stamp, one transaction.
//
// - BM_AddLoan: a new loan at the end of the ledger.
// - BM_InsertLoanBeforeSecond: a loan inserted before record 2, so that every loan moves one
//   record down. Every iteration inserts at the same place, so the order keys there run out
//   about every twentieth time and are all written afresh: the mean includes that share.
//   vs_add is its time over BM_AddLoan's of the same size.
// - BM_CliInsertBeforeSecond: the same insert done by the sqlcipher shell on a copy of the
//   ledger: the key halfway between those of records 1 and 2, in one transaction. vs_cli is the
//   insert's time over the shell's whole run; vs_cli_work takes off the shell's start-up and key
//   derivation (measured by a keyed "SELECT count(*) FROM sqlite_master" run just before).
//
// The ledger grows by one loan per iteration; at these sizes that changes nothing measurable.

#include "bench/sqlcipher_shell.h"
#include "bench/synthetic_portfolio.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/session.h"
#include "data/villages.h"
#include "loans/loan_actions.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// The synthetic ledger with the loan that every case adds, made once per size and run.
struct Portfolio
{
    explicit Portfolio(int loans) : ledger(SyntheticPortfolio::of(loans))
    {
        if (!ledger.session) {
            error = ledger.error;
            return;
        }
        const DataDir& dir = ledger.session->dataDir();
        // A pristine copy for the shell, so that its inserts and ours do not mix.
        cliFile = QDir(ledger.root.path()).filePath(QStringLiteral("cli.qmv"));
        if (!QFile::copy(dir.path(ledger::kFileName), cliFile)) {
            error = QStringLiteral("cannot copy the ledger for the shell");
            return;
        }
        const QStringList villages = readVillages(dir.path(filenames::Villages));
        if (villages.isEmpty()) {
            error = QStringLiteral("the synthetic ledger has no villages");
            return;
        }
        session = ledger.session.get();
        session->blacklist = QStringLiteral("黑名单 110101199001011234\r\n");
        entry.name = QStringLiteral("王新");
        entry.address = villages.last() + QStringLiteral("5组");
        entry.account = QStringLiteral("1230000007");
        entry.amount = QStringLiteral("50000");
        entry.loanDate = QStringLiteral("2025年6月30日");
        entry.dueDate = QStringLiteral("2026年6月30日");
        entry.settledTo = QStringLiteral("2025年6月29日");
        entry.limitationDate = QStringLiteral("2028年6月30日");
        entry.fiveClass = QStringLiteral("正常");
        entry.fourClass = QStringLiteral("正常");
        entry.mortgage = QStringLiteral("否");
        entry.rate = QStringLiteral("6.5");
        entry.rateTable = QStringLiteral("利率表1");
        entry.method = QStringLiteral("信用");
        entry.nature = QStringLiteral("个体");
        entry.idNumber = QStringLiteral("330101198001010011");
    }

    static Portfolio& of(int loans)
    {
        static std::map<int, std::unique_ptr<Portfolio>> portfolios;
        std::unique_ptr<Portfolio>& portfolio = portfolios[loans];
        if (!portfolio)
            portfolio = std::make_unique<Portfolio>(loans);
        return *portfolio;
    }

    SyntheticPortfolio& ledger;
    Session* session = nullptr;
    LoanEntry entry;
    QString cliFile;
    QString error;
    double addSeconds = 0;    // mean of BM_AddLoan, for the insert's ratio
    double insertSeconds = 0; // mean of BM_InsertLoanBeforeSecond, for the shell's ratios
};

Portfolio* prepared(benchmark::State& state)
{
    Portfolio& portfolio = Portfolio::of(int(state.range(0)));
    if (!portfolio.session) {
        state.SkipWithError(portfolio.error.toStdString().c_str());
        return nullptr;
    }
    return &portfolio;
}

void BM_AddLoan(benchmark::State& state)
{
    Portfolio* p = prepared(state);
    if (!p)
        return;
    p->session->FormMode = 6;
    double total = 0;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        if (addLoan(*p->session, p->entry, nullptr) != AddOutcome::Added) {
            state.SkipWithError(p->ledger.store.lastError().toStdString().c_str());
            return;
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        p->ledger.prompts.clearShown();
    }
    if (state.iterations() > 0)
        p->addSeconds = total / double(state.iterations());
}

void BM_InsertLoanBeforeSecond(benchmark::State& state)
{
    Portfolio* p = prepared(state);
    if (!p)
        return;
    p->session->FormMode = 116;
    double total = 0;
    for (auto _ : state) {
        p->session->currentRecord = ledger::kFirstLoan;
        p->ledger.store.goTo(ledger::kFirstLoan);
        const SteadyClock::time_point start = SteadyClock::now();
        if (addLoan(*p->session, p->entry, nullptr) != AddOutcome::Added) {
            state.SkipWithError(p->ledger.store.lastError().toStdString().c_str());
            return;
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        p->ledger.prompts.clearShown();
    }
    if (state.iterations() > 0)
        p->insertSeconds = total / double(state.iterations());
    if (p->addSeconds > 0)
        state.counters["vs_add"] = p->insertSeconds / p->addSeconds;
}

void BM_CliInsertBeforeSecond(benchmark::State& state)
{
    Portfolio* p = prepared(state);
    if (!p)
        return;
    // Columns c1, c2, c3 hold 名, 址 and 金; the new row takes the key halfway between the
    // first two, as the record store's does.
    const QByteArray insert =
        sqlcipherKeyStatement() +
        "BEGIN IMMEDIATE;\n"
        "INSERT INTO tb_records (ord, del, c1, c2, c3) SELECT (a + b) / 2, 0, '王新', '张庄村5组', "
        "50000 FROM (SELECT (SELECT ord FROM tb_records ORDER BY ord LIMIT 1) AS a, "
        "(SELECT ord FROM tb_records ORDER BY ord LIMIT 1 OFFSET 1) AS b);\n"
        "COMMIT;\n";
    const QByteArray startup = sqlcipherKeyStatement() + "SELECT count(*) FROM sqlite_master;\n";
    QString error;
    double total = 0;
    double startupTotal = 0;
    for (auto _ : state) {
        const double fixed = runSqlcipherShell(p->cliFile, startup, &error);
        const double seconds = fixed < 0 ? -1 : runSqlcipherShell(p->cliFile, insert, &error);
        if (seconds < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        startupTotal += fixed;
    }
    const double cli = total / double(state.iterations());
    const double fixed = startupTotal / double(state.iterations());
    if (p->insertSeconds > 0) {
        state.counters["vs_cli"] = p->insertSeconds / cli;
        if (cli > fixed)
            state.counters["vs_cli_work"] = p->insertSeconds / (cli - fixed);
    }
}

} // namespace

// The cases of one size run together, the add first, so that the ratios compare like with like.
BENCHMARK(BM_AddLoan)->UseManualTime()->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertLoanBeforeSecond)->UseManualTime()->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliInsertBeforeSecond)
    ->UseManualTime()
    ->Arg(10000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddLoan)->UseManualTime()->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertLoanBeforeSecond)->UseManualTime()->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliInsertBeforeSecond)
    ->UseManualTime()
    ->Arg(100000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
