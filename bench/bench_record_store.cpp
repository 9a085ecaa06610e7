// Record-store hot paths on synthetic ledgers of 1,000, 10,000 and 100,000 loans, each against
// the same work done by the sqlcipher command line on the same file with the same key.
//
// Every case is timed by the wall clock (manual time), so the record store and the command line
// are measured alike. The command-line cases carry ratio counters (record store time ÷ command
// line time) for the record-store case of the same size that ran before them in this process;
// see README.md for what each ratio includes.

#include "bench/sqlcipher_shell.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/values.h"
#include "synthetic/synthetic_ledger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr quint32 kLedgerSeed = 20250630;
constexpr quint32 kPositionSeed = 7;
constexpr int kRandomReads = 1000;
constexpr int kStartupLedger = 1000; // the fixed cost is measured on this ledger only

enum class Reader
{
    Text,
    Number,
    Integer,
    DateTime
};

struct ListField
{
    ledger::Field field;
    Reader reader;
};

// The 20 fields of the standard list, in list order, each with the typed reader a list uses.
constexpr std::array<ListField, 20> kStandardFields = {{
    {ledger::科, Reader::Integer},  {ledger::名, Reader::Text},     {ledger::金, Reader::Number},
    {ledger::借, Reader::DateTime}, {ledger::到, Reader::DateTime}, {ledger::时, Reader::DateTime},
    {ledger::止, Reader::DateTime}, {ledger::类, Reader::Text},     {ledger::式, Reader::Text},
    {ledger::旧类, Reader::Text},   {ledger::用途, Reader::Text},   {ledger::管, Reader::Text},
    {ledger::b, Reader::Number},    {ledger::x, Reader::Number},    {ledger::行, Reader::Text},
    {ledger::种, Reader::Text},     {ledger::性, Reader::Text},     {ledger::产, Reader::Text},
    {ledger::址, Reader::Text},     {ledger::按揭, Reader::Text},
}};

QStringList standardFieldNames()
{
    QStringList names;
    for (const ListField& f : kStandardFields)
        names << ledger::fieldDefs().at(f.field - 1).name;
    return names;
}

// Column N of tb_records holds field N; checked against tb_fields before any command-line case.
QByteArray standardColumns()
{
    QByteArray columns;
    for (const ListField& f : kStandardFields)
        columns += (columns.isEmpty() ? "c" : ", c") + QByteArray::number(int(f.field));
    return columns;
}

void skip(benchmark::State& state, const QString& why)
{
    state.SkipWithError(why.toStdString().c_str());
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Ledgers are generated once per size and shared by every case of the process.
class Ledgers
{
public:
    // Data directory of the ledger with this many loans; empty with error set on failure.
    static QString dataDir(int loans, QString* error)
    {
        static Ledgers instance;
        return instance.get(loans, error);
    }

private:
    QString get(int loans, QString* error)
    {
        const auto found = m_dirs.find(loans);
        if (found != m_dirs.end())
            return found->second;
        if (!m_root.isValid()) {
            *error = m_root.errorString();
            return {};
        }
        const QString dir = QDir(m_root.path()).filePath(QString::number(loans));
        if (!writeSyntheticLedger(dir, loans, kLedgerSeed, error))
            return {};
        m_dirs.emplace(loans, dir);
        return dir;
    }

    QTemporaryDir m_root;
    std::map<int, QString> m_dirs;
};

QString ledgerFile(benchmark::State& state)
{
    QString error;
    const QString dir = Ledgers::dataDir(int(state.range(0)), &error);
    if (dir.isEmpty()) {
        skip(state, error);
        return {};
    }
    return QDir(dir).filePath(ledger::kFileName);
}

bool openLedger(benchmark::State& state, RecordStore& store)
{
    QString error;
    const QString dir = Ledgers::dataDir(int(state.range(0)), &error);
    if (dir.isEmpty()) {
        skip(state, error);
        return false;
    }
    if (!ledger::open(store, dir)) {
        skip(state, store.lastError());
        return false;
    }
    return true;
}

struct CliResult
{
    bool ok = false;
    double seconds = 0;
    QByteArray output;
    QString error;
};

// Runs the sqlcipher shell on file with script on its standard input; the time covers the whole
// process, from start to exit. Output is discarded unless captured.
CliResult runCli(const QString& file, const QByteArray& script, bool captureOutput = false)
{
    CliResult result;
    QProcess process;
    if (!captureOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    const Clock::time_point start = Clock::now();
    // -init /dev/null keeps a user's ~/.sqliterc out; -bail turns any error into exit code 1.
    process.start(QStringLiteral("sqlcipher"),
                  {QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-init"),
                   QStringLiteral("/dev/null"), file});
    if (!process.waitForStarted(-1)) {
        result.error = process.errorString();
        return result;
    }
    process.write(script);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    result.seconds = secondsSince(start);
    const QByteArray errors = process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !errors.isEmpty()) {
        result.error = QStringLiteral("sqlcipher: ") + QString::fromUtf8(errors.trimmed());
        return result;
    }
    if (captureOutput)
        result.output = process.readAllStandardOutput();
    result.ok = true;
    return result;
}

// Before timing the command line on a file: the key opens it, it holds the expected number of
// records, and each standard field lives in the column the queries name.
bool checkCliSees(benchmark::State& state, const QString& file)
{
    QByteArray expected = QByteArray::number(state.range(0) + 1) + '\n';
    for (const ListField& f : kStandardFields)
        expected +=
            QByteArray::number(int(f.field)) + "|c" + QByteArray::number(int(f.field)) + '\n';
    QByteArray numbers;
    for (const ListField& f : kStandardFields)
        numbers += (numbers.isEmpty() ? "" : ", ") + QByteArray::number(int(f.field));
    const CliResult check = runCli(
        file,
        sqlcipherKeyStatement() +
            "SELECT count(*) FROM tb_records;\n"
            "SELECT num, col FROM tb_fields WHERE num IN (" +
            numbers + ") ORDER BY CASE num " +
            [] {
                QByteArray order;
                int rank = 0;
                for (const ListField& f : kStandardFields)
                    order += " WHEN " + QByteArray::number(int(f.field)) + " THEN " +
                             QByteArray::number(rank++);
                return order;
            }() +
            " END;\n",
        true);
    if (!check.ok) {
        skip(state, check.error);
        return false;
    }
    if (check.output != expected) {
        skip(state, QStringLiteral("sqlcipher sees a different table layout: ") +
                        QString::fromUtf8(check.output.left(200)));
        return false;
    }
    return true;
}

// Mean wall-clock seconds per iteration of the cases that finished, by case and ledger size.
std::map<std::pair<std::string, qint64>, double>& meanSeconds()
{
    static std::map<std::pair<std::string, qint64>, double> means;
    return means;
}

void recordMean(const std::string& name, benchmark::State& state, double total)
{
    if (state.iterations() > 0)
        meanSeconds()[{name, state.range(0)}] = total / double(state.iterations());
}

double mean(const std::string& name, qint64 loans)
{
    const auto found = meanSeconds().find({name, loans});
    return found == meanSeconds().end() ? 0 : found->second;
}

// The ratio counters of a command-line case: the record store's time over the command line's,
// whole ("vs_cli") and with the command line's fixed cost of start-up and key derivation taken
// off ("vs_cli_work"). Counters whose inputs did not run in this process are left out.
void reportRatios(benchmark::State& state, const std::string& storeCase, double cliSeconds)
{
    const double store = mean(storeCase, state.range(0));
    const double startup = mean("CliStartupKeyed", kStartupLedger);
    if (store <= 0 || cliSeconds <= 0)
        return;
    state.counters["vs_cli"] = store / cliSeconds;
    if (startup > 0 && cliSeconds > startup)
        state.counters["vs_cli_work"] = store / (cliSeconds - startup);
}

void BM_ReadStandardFields(benchmark::State& state)
{
    RecordStore store;
    if (!openLedger(state, store))
        return;
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        store.goTo(ledger::kFirstLoan);
        while (!store.isAfterLast()) {
            for (const ListField& f : kStandardFields) {
                switch (f.reader) {
                case Reader::Text:
                    benchmark::DoNotOptimize(store.text(f.field));
                    break;
                case Reader::Number:
                    benchmark::DoNotOptimize(store.number(f.field));
                    break;
                case Reader::Integer:
                    benchmark::DoNotOptimize(store.integer(f.field));
                    break;
                case Reader::DateTime:
                    benchmark::DoNotOptimize(store.dateTime(f.field));
                    break;
                }
            }
            store.skip();
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    recordMean("ReadStandardFields", state, total);
}

// The command line's fixed cost: process start and, in the keyed variant, the key derivation
// that the first read of the file triggers. "SELECT 1" reads no page, so it derives no key.
void BM_CliStartup(benchmark::State& state, const char* query, const char* name)
{
    const QString file = ledgerFile(state);
    if (file.isEmpty() || !checkCliSees(state, file))
        return;
    const QByteArray script = sqlcipherKeyStatement() + query;
    double total = 0;
    for (auto _ : state) {
        const CliResult run = runCli(file, script);
        if (!run.ok) {
            skip(state, run.error);
            return;
        }
        state.SetIterationTime(run.seconds);
        total += run.seconds;
    }
    recordMean(name, state, total);
}

void BM_CliSelectStandardFields(benchmark::State& state)
{
    const QString file = ledgerFile(state);
    if (file.isEmpty() || !checkCliSees(state, file))
        return;
    const QByteArray script =
        sqlcipherKeyStatement() + "SELECT " + standardColumns() + " FROM tb_records;\n";
    double total = 0;
    for (auto _ : state) {
        const CliResult run = runCli(file, script);
        if (!run.ok) {
            skip(state, run.error);
            return;
        }
        state.SetIterationTime(run.seconds);
        total += run.seconds;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    reportRatios(state, "ReadStandardFields", total / double(state.iterations()));
}

void BM_GoToAndRead(benchmark::State& state)
{
    RecordStore store;
    if (!openLedger(state, store))
        return;
    QRandomGenerator random(kPositionSeed);
    std::vector<int> records(kRandomReads);
    for (int& record : records)
        record = ledger::kFirstLoan + int(random.bounded(qint64(state.range(0))));
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int record : records) {
            store.goTo(record);
            benchmark::DoNotOptimize(store.number(ledger::金));
        }
        state.SetIterationTime(secondsSince(start));
    }
    state.SetItemsProcessed(state.iterations() * kRandomReads);
}

// Opening the ledger as the start-up does: key derivation, the field definitions and the record
// order read into memory; the table is closed outside the timed span.
void BM_OpenLedger(benchmark::State& state)
{
    QString error;
    const QString dir = Ledgers::dataDir(int(state.range(0)), &error);
    if (dir.isEmpty()) {
        skip(state, error);
        return;
    }
    for (auto _ : state) {
        RecordStore store;
        const Clock::time_point start = Clock::now();
        if (!ledger::open(store, dir)) {
            skip(state, store.lastError());
            return;
        }
        state.SetIterationTime(secondsSince(start));
    }
}

bool isOutstanding(const RecordStore& store)
{
    return greaterThan(store.number(ledger::金), 0);
}

void BM_CopyRecordsWithCondition(benchmark::State& state)
{
    RecordStore store;
    if (!openLedger(state, store))
        return;
    const QString target =
        QDir(QFileInfo(store.path()).path()).filePath(QStringLiteral("xdqd.qmv"));
    const QStringList names = standardFieldNames();
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!store.copyRecords(target, isOutstanding, names)) {
            skip(state, store.lastError());
            return;
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    QFile::remove(target);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    recordMean("CopyRecordsWithCondition", state, total);
}

void BM_CliCreateTableAsSelect(benchmark::State& state)
{
    const QString file = ledgerFile(state);
    if (file.isEmpty() || !checkCliSees(state, file))
        return;
    const QString work = QFileInfo(file).path() + QStringLiteral("/cli_copy.qmv");
    const QByteArray script = sqlcipherKeyStatement() + "CREATE TABLE t AS SELECT " +
                              standardColumns() + " FROM tb_records WHERE del = 0 AND c3 > 0;\n";
    double total = 0;
    for (auto _ : state) {
        // A fresh copy each time, outside the timed span: only the shell's run is measured.
        QFile::remove(work);
        if (!QFile::copy(file, work)) {
            skip(state, QStringLiteral("cannot copy the ledger for the command line"));
            return;
        }
        const CliResult run = runCli(work, script);
        if (!run.ok) {
            skip(state, run.error);
            return;
        }
        state.SetIterationTime(run.seconds);
        total += run.seconds;
    }
    QFile::remove(work);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    reportRatios(state, "CopyRecordsWithCondition", total / double(state.iterations()));
}

void BM_CliStartupProcess(benchmark::State& state)
{
    BM_CliStartup(state, "SELECT 1;\n", "CliStartupProcess");
}

void BM_CliStartupKeyed(benchmark::State& state)
{
    BM_CliStartup(state, "SELECT count(*) FROM sqlite_master;\n", "CliStartupKeyed");
}

// Registers fn for the three ledger sizes, in order. The 100,000-loan case runs a fixed few
// iterations, which keeps a full run within a few minutes on two cores.
void registerSizes(const char* name, void (*fn)(benchmark::State&), benchmark::TimeUnit unit)
{
    benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(unit)->Arg(1000)->Arg(10000);
    benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(unit)->Arg(100000)->Iterations(3);
}

} // namespace

int main(int argc, char** argv)
{
    // QProcess wants an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerSizes("BM_ReadStandardFields", BM_ReadStandardFields, benchmark::kMillisecond);
    for (auto* startup :
         {benchmark::RegisterBenchmark("BM_CliStartupProcess", BM_CliStartupProcess),
          benchmark::RegisterBenchmark("BM_CliStartupKeyed", BM_CliStartupKeyed)})
        startup->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(kStartupLedger);
    registerSizes("BM_CliSelectStandardFields", BM_CliSelectStandardFields,
                  benchmark::kMillisecond);
    registerSizes("BM_GoToAndRead", BM_GoToAndRead, benchmark::kMicrosecond);
    registerSizes("BM_OpenLedger", BM_OpenLedger, benchmark::kMillisecond);
    registerSizes("BM_CopyRecordsWithCondition", BM_CopyRecordsWithCondition,
                  benchmark::kMillisecond);
    registerSizes("BM_CliCreateTableAsSelect", BM_CliCreateTableAsSelect, benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
