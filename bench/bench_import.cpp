// The import of a backup of a data directory with 100,000 loans, as the officer waits for it
// after choosing the file: the container read and opened (its seal checked, its parts
// decompressed), the files prepared beside the current ones (the ledger keyed from its plain
// image), put in place together, and the settings and the ledger opened again. The container is
// sealed with the officer's login password, which is the current one at the import.
//
// - BM_OpenBackup: reading and opening the container alone.
// - BM_Import: the whole import, through the command with its prompts answered.
// Counters: the container's size and the size of the files it holds, in MB.

#include "bench/synthetic_portfolio.h"
#include "data/data_dir.h"
#include "data/file_replacement.h"
#include "data/ledger.h"
#include "data/settings_table.h"
#include "data/table_keys.h"
#include "maintenance/data_import.h"
#include "maintenance/maintenance_commands.h"
#include "platform/backup_container.h"
#include "platform/file_ops.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString kPassword = QStringLiteral("青山2026");

// A backup of a synthetic data directory, written once per run.
struct BackupFile
{
    explicit BackupFile(SyntheticPortfolio& portfolio)
    {
        const DataDir dir(scratch.path());
        RecordStore store;
        const QString plain = dir.path(QStringLiteral("plain.qmv"));
        const QString ledgerPath = portfolio.session->dataDir().path(filenames::Ledger);
        if (!store.copyTable(ledgerPath, tablekeys::ledgerPassword(), plain, QString()) ||
            !store.create(dir.path(filenames::Settings), settings::fieldDefs()) ||
            !store.open(dir.path(filenames::Settings), settings::kAlias) ||
            !store.addBlankRecord() ||
            !settings::writeUnitName(store, QStringLiteral("青山信用社"))) {
            error = store.lastError();
            return;
        }
        store.closeAll();
        const QVector<BackupPart> parts = {
            {filenames::Settings, files::readAll(dir.path(filenames::Settings))},
            {filenames::SettingsMemo, std::nullopt},
            {filenames::Ledger, files::readAll(plain)},
            {filenames::LedgerMemo, std::nullopt},
            {filenames::Villages, QByteArray("[青山]\r\nyy=青山\r\n")},
            {filenames::WindowGeometry, QByteArray("[main]\r\nw=1024\r\nh=768\r\n")}};
        for (const BackupPart& part : parts)
            contentBytes += part.content ? part.content->size() : 0;
        path = dir.path(QStringLiteral("U盘备份.bf"));
        const QByteArray container =
            writeBackupContainer(parts, BackupSeal::LoginPassword, kPassword);
        if (container.isEmpty() || !files::writeAll(path, container, &error))
            error = QStringLiteral("no container: ") + error;
        files::remove(plain);
    }

    QTemporaryDir scratch;
    QString path;
    qint64 contentBytes = 0;
    QString error;
};

struct Fixture
{
    SyntheticPortfolio* portfolio = nullptr;
    BackupFile* backup = nullptr;
};

Fixture prepared(benchmark::State& state)
{
    SyntheticPortfolio* portfolio = SyntheticPortfolio::onMiddleLoan(state);
    if (!portfolio)
        return {};
    static BackupFile backup(*portfolio);
    if (!portfolio->session->loginPassword.set(kPassword)) {
        state.SkipWithError("no memory for the password");
        return {};
    }
    if (!backup.error.isEmpty()) {
        state.SkipWithError(backup.error.toStdString().c_str());
        return {};
    }
    state.counters["container_MB"] = double(files::length(backup.path)) / 1e6;
    state.counters["content_MB"] = double(backup.contentBytes) / 1e6;
    return {portfolio, &backup};
}

void BM_OpenBackup(benchmark::State& state)
{
    const Fixture f = prepared(state);
    if (!f.backup)
        return;
    for (auto _ : state) {
        QString error;
        const std::optional<QByteArray> bytes = files::readAll(f.backup->path);
        const std::optional<QVector<BackupPart>> parts =
            bytes ? openBackup(*bytes, kPassword, &error) : std::nullopt;
        if (!parts) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(parts->size());
    }
}

void BM_Import(benchmark::State& state)
{
    const Fixture f = prepared(state);
    if (!f.backup)
        return;
    Session& session = *f.portfolio->session;
    ScriptedPrompts& prompts = f.portfolio->prompts;
    const MaintenanceHost host;
    for (auto _ : state) {
        state.PauseTiming();
        prompts.clearShown();
        prompts.answerYesNo(YesNo::Yes);
        prompts.answerOpenFile(f.backup->path);
        state.ResumeTiming();
        runImport(session, host);
        state.PauseTiming();
        if (prompts.shownTexts().value(2) != import_texts::Imported) {
            state.SkipWithError(prompts.shownTexts().join(u'|').toStdString().c_str());
            return;
        }
        // The replaced files are kept aside by each import; they would fill the disk.
        for (const QString& keep :
             QDir(session.dataDir().root()).entryList({QStringLiteral("导入前*")}, QDir::Dirs))
            files::removeDir(session.dataDir().path(keep));
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_OpenBackup)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Import)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
