// The backup ("&1.导入U盘") of the data directory of a synthetic ledger of 100,000 loans (and
// 10,000 for the trend) with its settings table, village list and window geometry: the tables'
// plain images made in memory, everything compressed and sealed into one container, written to the
// data directory and moved to the drive (here a folder on the same disk, so the move is a rename).
// The officer has a login password, so the container is sealed with it.
//
// Counters: container_bytes, the container's size; data_bytes, the backed-up files' total size in
// the data directory; size_ratio, the first over the second.

#include "bench/synthetic_portfolio.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/settings_table.h"
#include "maintenance/backup.h"
#include "maintenance/maintenance_commands.h"
#include "platform/file_ops.h"
#include "platform/removable_drives.h"

#include <QDir>
#include <benchmark/benchmark.h>

namespace {

const QString kPassword = QStringLiteral("青山2026");
const QByteArray kGeometry = "[main]\r\nleft=0\r\ntop=0\r\nwidth=1024\r\nheight=768\r\n";

// Adds the files a data directory holds beside the ledger and the village list.
bool completeDataDir(SyntheticPortfolio& portfolio, QString* error)
{
    RecordStore& store = portfolio.store;
    const DataDir& dir = portfolio.session->dataDir();
    if (!settings::createIfMissing(store, dir) || !settings::open(store, dir) ||
        !settings::writeUnitName(store, QStringLiteral("青山信用社"))) {
        *error = store.lastError();
        return false;
    }
    return files::writeAll(dir.path(filenames::WindowGeometry), kGeometry, error);
}

qint64 backedUpBytes(const DataDir& dir)
{
    qint64 total = 0;
    for (const QString& name : backupFileNames())
        total += std::max<qint64>(files::length(dir.path(name)), 0);
    return total;
}

void BM_Backup(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = SyntheticPortfolio::onMiddleLoan(state);
    if (!portfolio)
        return;
    Session& session = *portfolio->session;
    QString error;
    if (!completeDataDir(*portfolio, &error) || !session.store().setCurrent(ledger::kAlias) ||
        !session.loginPassword.set(kPassword)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    QTemporaryDir drive;
    ScriptedRemovableDrives drives({drive.path()});
    MaintenanceHost host;
    host.drives = &drives;
    const QString made = QDir(drive.path()).filePath(backupFileName(portfolio->clock.now()));
    qint64 containerBytes = 0;
    for (auto _ : state) {
        runBackup(session, host);
        state.PauseTiming();
        containerBytes = files::length(made);
        if (portfolio->prompts.shownTexts() != QStringList{backup_texts::Moved}) {
            state.SkipWithError("backup failed");
            return;
        }
        portfolio->prompts.clearShown();
        files::remove(made);
        state.ResumeTiming();
    }
    const qint64 dataBytes = backedUpBytes(session.dataDir());
    state.counters["container_bytes"] = double(containerBytes);
    state.counters["data_bytes"] = double(dataBytes);
    state.counters["size_ratio"] = double(containerBytes) / double(dataBytes);
}

} // namespace

BENCHMARK(BM_Backup)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
