// Adding and inserting a loan on a synthetic ledger of 100,000 loans with 200 villages, through
// the whole "确认添加" path: the identity, blacklist, name and village checks (reading "pz.ini"),
// the record with its photo and mortgage fields, the header stamp, one transaction.
//
// - BM_AddLoan: a new loan at the end of the ledger.
// - BM_InsertLoanBeforeSecond: a loan inserted before record 2, so that every loan moves one
//   record down.
// - BM_CliInsertBeforeSecond: the same renumbering and insert done by the sqlcipher shell on a
//   copy of the ledger, in one transaction. vs_cli is the insert's time over the shell's whole
//   run; vs_cli_work takes off the shell's start-up and key derivation (measured by a keyed
//   "SELECT count(*) FROM sqlite_master" run just before).
//
// The ledger grows by one loan per iteration; at 100,000 loans that changes nothing measurable.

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

namespace {

constexpr int kLoans = 100000;

// The synthetic ledger with the loan that every case adds, made once per run.
struct Portfolio
{
    Portfolio() : ledger(SyntheticPortfolio::of(kLoans))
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

    static Portfolio& instance()
    {
        static Portfolio portfolio;
        return portfolio;
    }

    SyntheticPortfolio& ledger;
    Session* session = nullptr;
    LoanEntry entry;
    QString cliFile;
    QString error;
    double insertSeconds = 0; // mean of BM_InsertLoanBeforeSecond, for the shell's ratios
};

Portfolio* prepared(benchmark::State& state)
{
    Portfolio& portfolio = Portfolio::instance();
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
    for (auto _ : state) {
        if (addLoan(*p->session, p->entry, nullptr) != AddOutcome::Added) {
            state.SkipWithError(p->ledger.store.lastError().toStdString().c_str());
            return;
        }
        p->ledger.prompts.clearShown();
    }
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
}

void BM_CliInsertBeforeSecond(benchmark::State& state)
{
    Portfolio* p = prepared(state);
    if (!p)
        return;
    // Columns c1, c2, c3 hold 名, 址 and 金; the record store moves the records the same way.
    const QByteArray insert = sqlcipherKeyStatement() +
                              "BEGIN IMMEDIATE;\n"
                              "UPDATE tb_records SET pos = -(pos + 1) WHERE pos >= 2;\n"
                              "UPDATE tb_records SET pos = -pos WHERE pos < 0;\n"
                              "INSERT INTO tb_records (pos, del, c1, c2, c3) "
                              "VALUES (2, 0, '王新', '张庄村5组', 50000);\n"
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

BENCHMARK(BM_AddLoan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertLoanBeforeSecond)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliInsertBeforeSecond)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
