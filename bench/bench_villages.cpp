// The village list at sizes an institution may reach: "pz.ini" with 20,000 and 100,000 villages.
//
// - BM_ReadVillages: the list read from the file, as every refresh of the main window, the loan
//   form's village list and the village check of a new loan read it.
// - BM_BuildVillageTree: the tree of villages over 10,000 loans whose addresses name villages of
//   the list.
// - BM_MainWindow: the whole main window made on an offscreen screen over the synthetic ledger of
//   10,000 loans with the village list of that size: what the officer waits for after the login.
//
// per_village is the time per village; it stays flat when the work grows linearly.

#include "app/lookup_entries.h"
#include "app/ui/main_window.h"
#include "bench/synthetic_portfolio.h"
#include "data/data_dir.h"
#include "data/villages.h"
#include "platform/gbk.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kLoans = 10'000;

// Names as villages are named, many sharing their first characters: "张庄3村", "李营17村" …
QStringList manyVillages(int count)
{
    static const QString surnames = QStringLiteral("张王李赵刘陈杨黄周吴徐孙马朱胡郭何高林罗");
    static const QStringList places = {QStringLiteral("庄"), QStringLiteral("营"),
                                       QStringLiteral("屯"), QStringLiteral("寨"),
                                       QStringLiteral("楼")};
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names << surnames.at(i % surnames.size()) +
                     places.at((i / surnames.size()) % places.size()) + QString::number(i) +
                     QStringLiteral("村");
    return names;
}

bool writeVillageFile(const QString& path, const QStringList& villages)
{
    QString text;
    for (const QString& village : villages)
        text += u'[' + village + QStringLiteral("]\r\nyy=") + village + QStringLiteral("\r\n");
    QFile file(path);
    const QByteArray bytes = gbk::encode(text);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

void reportPerVillage(benchmark::State& state)
{
    state.counters["per_village"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_ReadVillages(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = DataDir(dir.path()).path(filenames::Villages);
    if (!writeVillageFile(path, manyVillages(int(state.range(0))))) {
        state.SkipWithError("the village file could not be written");
        return;
    }
    qsizetype read = 0;
    for (auto _ : state)
        read = readVillages(path).size();
    state.counters["villages"] = double(read);
    reportPerVillage(state);
}

void BM_BuildVillageTree(benchmark::State& state)
{
    const QStringList villages = manyVillages(int(state.range(0)));
    LookupEntries entries;
    for (int loan = 0; loan < kLoans; ++loan) {
        // Every loan in a village of the list, spread over the whole list.
        const QString& village = villages.at(int(qint64(loan) * villages.size() / kLoans));
        entries.addresses << QStringLiteral("河南省平安县城关镇") + village + QStringLiteral("3组");
        entries.records << loan + 2;
    }
    qsizetype placed = 0;
    for (auto _ : state) {
        const QVector<VillageNode> tree = buildVillageTree(entries, entries.addresses, villages);
        placed = 0;
        for (const VillageNode& node : tree)
            placed += node.loanEntries.size();
    }
    state.counters["placed"] = double(placed);
    reportPerVillage(state);
}

void BM_MainWindow(benchmark::State& state)
{
    SyntheticPortfolio& portfolio = SyntheticPortfolio::of(kLoans);
    if (!portfolio.session) {
        state.SkipWithError(portfolio.error.toStdString().c_str());
        return;
    }
    Session& session = *portfolio.session;
    // The synthetic ledger's own villages first, so that its loans sit in the tree.
    const QString path = session.dataDir().path(filenames::Villages);
    QStringList villages = readVillages(path);
    villages += manyVillages(int(state.range(0)) - int(villages.size()));
    if (!writeVillageFile(path, villages)) {
        state.SkipWithError("the village file could not be written");
        return;
    }
    for (auto _ : state) {
        auto window = std::make_unique<MainWindow>(session, nullptr);
        if (window->hasEnded()) {
            state.SkipWithError(portfolio.store.lastError().toStdString().c_str());
            return;
        }
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    reportPerVillage(state);
}

} // namespace

BENCHMARK(BM_ReadVillages)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildVillageTree)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainWindow)
    ->Arg(20'000)
    ->Arg(100'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
