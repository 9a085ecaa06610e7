// Filling a result grid from a list table: a synthetic ledger of 100,000 loans is copied once,
// with the 20 fields of the standard list, to a list table (as a list command does with
// "xdqd.qmv"), and every iteration appends that table to a fresh GridSource through a TableFeed.
// The feed's time includes opening the keyed table and turning every value into its text.
//
// BM_AppendMemoryFeed takes the database out: the same number of 20-text records from memory,
// so the grid's own share shows. BM_CliSelectListTable selects the same 20 columns of every record
// of the same file with the sqlcipher shell (output to /dev/null); its vs_cli counter is the
// feed's time over the shell's (below 1: the feed is faster).
//
// Scrolling the grid: BM_ScreenAtFarRow reads a screenful of cells (30 rows of 20) at a far row,
// as a jump of the scroll bar paints them; BM_ScrollWholeList reads every row a screenful at a
// time. Argument 0 holds every text in the grid (as the list window once did), 1 reads the rows
// from the list table on demand (as it does now), 2 the same with the table closed after every
// screen, as the grid closes it once control returns to the event loop.

#include "bench/synthetic_portfolio.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/table_feed.h"
#include "data/table_keys.h"
#include "data/table_rows.h"
#include "platform/grid_source.h"
#include "synthetic/synthetic_ledger.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

constexpr quint32 kLedgerSeed = 20250630;
constexpr int kStandardFieldCount = 20;

// The 20 fields of the standard list, in list order.
constexpr std::array<ledger::Field, kStandardFieldCount> kStandardFields = {
    ledger::科, ledger::名, ledger::金,   ledger::借,   ledger::到, ledger::时,   ledger::止,
    ledger::类, ledger::式, ledger::旧类, ledger::用途, ledger::管, ledger::b,    ledger::x,
    ledger::行, ledger::种, ledger::性,   ledger::产,   ledger::址, ledger::按揭,
};

// The list table of a ledger with this many loans, made once per process; empty with error set
// on failure.
QString listTable(int loanCount, QString* error)
{
    static QTemporaryDir root;
    static std::map<int, QString> made;
    if (const auto found = made.find(loanCount); found != made.end())
        return found->second;
    if (!root.isValid()) {
        *error = root.errorString();
        return {};
    }
    const QString dir = QDir(root.path()).filePath(QString::number(loanCount));
    if (!writeSyntheticLedger(dir, loanCount, kLedgerSeed, error))
        return {};
    RecordStore store;
    if (!ledger::open(store, dir)) {
        *error = store.lastError();
        return {};
    }
    QStringList names;
    for (const ledger::Field field : kStandardFields)
        names << ledger::fieldDefs().at(field - 1).name;
    const QString path = QDir(dir).filePath(QStringLiteral("xdqd.qmv"));
    // Record 1 is the ledger's header record, never a loan.
    const Condition loans = [](const RecordStore& s) { return s.recordNumber() > 1; };
    if (!store.copyRecords(path, loans, names)) {
        *error = store.lastError();
        return {};
    }
    made.emplace(loanCount, path);
    return path;
}

double& feedSeconds()
{
    static double seconds = 0;
    return seconds;
}

// Records of kStandardFieldCount texts, each yielded from memory.
class MemoryFeed : public RecordFeed
{
public:
    MemoryFeed(const QStringList& record, int count) : m_record(record), m_left(count) {}
    bool next(QStringList* fields) override
    {
        if (m_left == 0)
            return false;
        --m_left;
        *fields = m_record;
        return true;
    }

private:
    QStringList m_record;
    int m_left;
};

void BM_AppendFeed(benchmark::State& state)
{
    QString error;
    const QString path = listTable(int(state.range(0)), &error);
    if (path.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        GridSource grid;
        TableFeed feed(path, tablekeys::ledgerPassword());
        const int rows = grid.appendFromFeed(feed);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        if (!feed.isOpen() || rows != state.range(0) || grid.columnCount() != kStandardFieldCount) {
            state.SkipWithError("the feed did not yield every loan with 20 fields");
            return;
        }
    }
    feedSeconds() = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendFeed)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_AppendMemoryFeed(benchmark::State& state)
{
    QStringList record;
    for (int i = 0; i < kStandardFieldCount; ++i)
        record << QStringLiteral("2012年3月5日%1").arg(i);
    for (auto _ : state) {
        GridSource grid;
        MemoryFeed feed(record, int(state.range(0)));
        benchmark::DoNotOptimize(grid.appendFromFeed(feed));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendMemoryFeed)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CliSelectListTable(benchmark::State& state)
{
    QString error;
    const QString path = listTable(int(state.range(0)), &error);
    if (path.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    QString password = tablekeys::ledgerPassword();
    password.replace(QLatin1Char('\''), QStringLiteral("''"));
    QByteArray columns;
    for (int c = 1; c <= kStandardFieldCount; ++c)
        columns += (c == 1 ? "c" : ", c") + QByteArray::number(c);
    const QByteArray script = "PRAGMA key = '" + password.toUtf8() + "';\nSELECT " + columns +
                              " FROM tb_records WHERE del = 0 ORDER BY ord;\n";
    double total = 0;
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        const SteadyClock::time_point start = SteadyClock::now();
        process.start(QStringLiteral("sqlcipher"),
                      {QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-init"),
                       QStringLiteral("/dev/null"), path});
        process.write(script);
        process.closeWriteChannel();
        process.waitForFinished(-1);
        const double seconds = secondsSince(start);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            state.SkipWithError(process.readAllStandardError().trimmed().constData());
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (feedSeconds() > 0)
        state.counters["vs_cli"] = feedSeconds() / (total / double(state.iterations()));
}
BENCHMARK(BM_CliSelectListTable)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// How the grid's rows are kept in the scrolling cases.
enum RowKeeping
{
    Held = 0,            // every text held (appendFromFeed)
    Read = 1,            // read from the list table on demand (appendRows over TableRows)
    ReadAndReleased = 2, // the same, the table closed after every screen, as after every paint
};

// The 100,000-loan list table in a grid, one per way of keeping its rows, made once per process.
GridSource* listGrid(RowKeeping keeping, QString* error)
{
    static std::map<int, std::unique_ptr<GridSource>> grids;
    const int key = keeping == Held ? Held : Read;
    if (const auto found = grids.find(key); found != grids.end())
        return found->second.get();
    const QString path = listTable(100000, error);
    if (path.isEmpty())
        return nullptr;
    auto grid = std::make_unique<GridSource>();
    if (keeping == Held) {
        TableFeed feed(path, tablekeys::ledgerPassword());
        grid->appendFromFeed(feed);
    } else {
        grid->appendRows(std::make_shared<TableRows>(path, tablekeys::ledgerPassword()));
    }
    if (grid->rowCount() != 100000) {
        *error = QStringLiteral("the grid does not hold every loan");
        return nullptr;
    }
    return grids.emplace(key, std::move(grid)).first->second.get();
}

constexpr int kScreenRows = 30;

// Reads every cell of a screenful of rows from first on, as a paint of the grid does.
int readScreen(const GridSource& grid, int first)
{
    int characters = 0;
    for (int row = first; row < first + kScreenRows; ++row) {
        for (int column = 1; column <= kStandardFieldCount; ++column)
            characters += int(grid.cellText(row, column).size());
    }
    return characters;
}

// A jump of the scroll bar: a screenful at a far row, each iteration another one.
void BM_ScreenAtFarRow(benchmark::State& state)
{
    const auto keeping = RowKeeping(state.range(0));
    QString error;
    GridSource* grid = listGrid(keeping, &error);
    if (!grid) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    quint32 seed = 12345;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        const int first = 1 + int(seed % quint32(grid->rowCount() - kScreenRows));
        benchmark::DoNotOptimize(readScreen(*grid, first));
        if (keeping == ReadAndReleased)
            grid->releaseRows();
    }
}
BENCHMARK(BM_ScreenAtFarRow)->DenseRange(Held, ReadAndReleased)->Unit(benchmark::kMicrosecond);

// Scrolling through the whole list a line at a time (and printing it): every row read once.
void BM_ScrollWholeList(benchmark::State& state)
{
    const auto keeping = RowKeeping(state.range(0));
    QString error;
    GridSource* grid = listGrid(keeping, &error);
    if (!grid) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        for (int first = 1; first + kScreenRows - 1 <= grid->rowCount(); first += kScreenRows) {
            benchmark::DoNotOptimize(readScreen(*grid, first));
            if (keeping == ReadAndReleased)
                grid->releaseRows();
        }
    }
    state.SetItemsProcessed(state.iterations() * grid->rowCount());
}
BENCHMARK(BM_ScrollWholeList)
    ->DenseRange(Held, ReadAndReleased)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
