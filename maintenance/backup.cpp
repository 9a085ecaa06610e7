#include "maintenance/backup.h"

#include "data/data_dir.h"
#include "data/file_replacement.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "maintenance/maintenance_commands.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/prompts.h"
#include "platform/removable_drives.h"

#include <QDir>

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
    return files::firstUnusedPath(drive,
                                  keepFolderName(kDriveName, now) + QStringLiteral("(%1).bf"));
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
    return keepFolderName(kDriveName, now) + QStringLiteral(".bf");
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
    const std::optional<QVector<BackupPart>> parts =
        collectBackupParts(session.store(), dir, &error);
    QByteArray container;
    if (parts) {
        container = writeBackupContainer(*parts, tablekeys::backupKey());
        if (container.isEmpty())
            error = QStringLiteral("无法封装备份文件");
    }
    const QString made = dir.path(filenames::Backup);
    if (!container.isEmpty() && !files::writeAll(made, container, &error))
        container.clear();
    if (container.isEmpty()) {
        prompts.message(titles::Error, backup_texts::Failed + error, PromptIcon::Error);
        return;
    }
    if (drive.isEmpty())
        return;
    const bool moved = files::move(made, driveTarget(drive, session.clock().now()));
    prompts.message(QString(), moved ? backup_texts::Moved : backup_texts::NotMoved,
                    PromptIcon::None);
}
