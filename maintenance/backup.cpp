#include "maintenance/backup.h"

#include "data/data_dir.h"
#include "data/long_work.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "maintenance/backup_seal.h"
#include "maintenance/data_import.h"
#include "maintenance/maintenance_commands.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/prompts.h"
#include "platform/removable_drives.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kDriveName = QStringLiteral("U盘备份");

// A plain file: its bytes, or a missing part when it is not there.
bool readPlainFile(const DataDir& dir, const QString& name, std::optional<QByteArray>* content,
                   QString* error)
{
    const QString path = dir.path(name);
    if (!files::exists(path))
        return true;
    *content = files::readAll(path);
    if (!*content)
        *error = QStringLiteral("无法读取 %1").arg(name);
    return content->has_value();
}

// A table: the engine's plain image of it, or a missing part when it is not there.
bool readTable(RecordStore& store, const DataDir& dir, const QString& name, const QString& password,
               std::optional<QByteArray>* content, QString* error)
{
    const QString path = dir.path(name);
    if (!files::exists(path))
        return true;
    *content = store.tableImage(path, password);
    if (!*content)
        *error = store.lastError();
    return content->has_value();
}

// Where the container goes on the drive; a name that is taken gets a number rather than being
// overwritten.
QString driveTarget(const QString& drive, const QDateTime& now)
{
    const QString name = backupFileName(now);
    if (!files::exists(QDir(drive).filePath(name)))
        return QDir(drive).filePath(name);
    return files::firstUnusedPath(drive, kDriveName + dateToText(now) + QStringLiteral("(%1).bf"));
}

// The file on the drive holds exactly the container, and it opens as an import opens it.
bool readsBack(const QString& path, const QByteArray& container, const QString& key, QString* error)
{
    const std::optional<QByteArray> bytes = files::readAll(path);
    if (!bytes || *bytes != container) {
        *error = QStringLiteral("%1 读回来与写入的不一样").arg(path);
        return false;
    }
    return openBackup(*bytes, key, error).has_value();
}

// Puts the container on the drive at target, whole or not at all: it is written under a
// temporary name, flushed, read back and opened, and only then given its name, which is flushed
// into the drive's folder in turn. A cut-off file never bears a backup's name, and a failure
// removes what was written.
bool placeOnDrive(const FileSteps& steps, const QByteArray& container, const QString& key,
                  const QString& target, QString* error)
{
    const QString temporary = target + QStringLiteral(".tmp");
    files::remove(temporary); // left by a run that was cut off
    const bool placed = steps.write(temporary, container, error) && steps.sync(temporary, error) &&
                        readsBack(temporary, container, key, error) &&
                        steps.move(temporary, target, error) &&
                        steps.sync(QFileInfo(target).absolutePath(), error);
    if (!placed)
        files::remove(temporary);
    return placed;
}

} // namespace

QVector<QString> backupFileNames()
{
    return {filenames::Settings,   filenames::SettingsMemo, filenames::Ledger,
            filenames::LedgerMemo, filenames::Villages,     filenames::WindowGeometry};
}

std::optional<QVector<BackupPart>> collectBackupParts(RecordStore& store, const DataDir& dir,
                                                      QString* error)
{
    QVector<BackupPart> parts;
    for (const QString& name : backupFileNames()) {
        BackupPart part{name, std::nullopt};
        bool read = false;
        if (name == filenames::Settings)
            read = readTable(store, dir, name, QString(), &part.content, error);
        else if (name == filenames::Ledger)
            read = readTable(store, dir, name, tablekeys::ledgerPassword(), &part.content, error);
        else
            read = readPlainFile(dir, name, &part.content, error);
        if (!read)
            return std::nullopt;
        parts.append(part);
    }
    return parts;
}

QString backupFileName(const QDateTime& now)
{
    return kDriveName + dateToText(now) + QStringLiteral(".bf");
}

void runBackup(Session& session, const MaintenanceHost& host)
{
    Prompts& prompts = session.prompts();
    const QString drive = host.drives ? backupDrive(*host.drives) : QString();
    if (drive.isEmpty())
        prompts.message(QString(), backup_texts::NoDrive, PromptIcon::None);

    // The tables are read through connections of their own: the open ones stay open, the current
    // one on its record, and the ledger keeps its password throughout.
    const DataDir& dir = session.dataDir();
    QString error;
    LongWork work(session, backup_texts::Caption, backup_texts::Steps);
    WorkProgress& progress = work.progress();
    progress.beginStep(QStringLiteral("正在读取资料"), 0, WorkProgress::Cancel::Offered);
    const std::optional<QVector<BackupPart>> parts =
        collectBackupParts(session.store(), dir, &error);
    const BackupSealKey sealKey = backupSealKey(session);
    QByteArray container;
    if (parts && !work.cancelled()) {
        progress.beginStep(QStringLiteral("正在封装备份文件"), 0, WorkProgress::Cancel::Offered);
        container = writeBackupContainer(*parts, sealKey.seal, sealKey.key);
        if (container.isEmpty())
            error = QStringLiteral("无法封装备份文件");
    }
    // Nothing has been written yet.
    if (work.cancelled())
        return work.tellCancelled();
    progress.beginStep(QStringLiteral("正在写入备份文件"), 0, WorkProgress::Cancel::NotOffered);
    const QString made = dir.path(filenames::Backup);
    if (!container.isEmpty() && !files::writeAll(made, container, &error))
        container.clear();
    const bool placed = !container.isEmpty() && !drive.isEmpty() &&
                        placeOnDrive(host.drives->fileSteps(), container, sealKey.key,
                                     driveTarget(drive, session.clock().now()), &error);
    if (placed || (!container.isEmpty() && drive.isEmpty()))
        work.finish();
    work.end();
    if (container.isEmpty()) {
        prompts.message(titles::Error, backup_texts::Failed + error, PromptIcon::Error);
        return;
    }
    if (drive.isEmpty())
        return;
    // The copy in the data directory goes only once the drive's copy is known to be whole.
    const QString suggestion = sealKey.seal == BackupSeal::BuiltInKey
                                   ? QStringLiteral("\n") + backup_seal_texts::SuggestPassword
                                   : QString();
    if (!placed) {
        prompts.message(QString(), backup_texts::notMoved(error, made) + suggestion,
                        PromptIcon::None);
        return;
    }
    files::remove(made);
    prompts.message(QString(), backup_texts::Moved + suggestion, PromptIcon::None);
}
