#pragma once

#include "platform/backup_container.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

class DataDir;
class RecordStore;

// The backup of the data directory into one sealed container ("&1.导入U盘"). The container is
// made in the data directory as "U盘备份.bf" and put in the root of the removable drive under a
// dated name; the copy in the data directory is deleted only once the drive's copy is flushed,
// read back and opened, and it stays where it is on any failure. The ledger travels as a plain
// image inside the sealed container: it is copied from the keyed file in memory, so no unkeyed copy
// of it ever lies on a disk.

namespace backup_texts {
inline const QString NoDrive = QStringLiteral("并未找到u盘");
inline const QString Moved = QStringLiteral("刚才的时点数据已备份到您的移动存储设备,您也可以通过 "
                                            "恢复数据 菜单从移动存储设备中导入");
inline const QString NotMoved = QStringLiteral(
    "刚才的时点数据已备份,但未能移动到您的移动存储设备,您也可以亲自移动到存储设备中去");
// NotMoved with the reason and where the backup was kept.
inline QString notMoved(const QString& reason, const QString& kept)
{
    return NotMoved + QStringLiteral("\n原因：%1\n备份文件在：%2").arg(reason, kept);
}
// Followed by the reason.
inline const QString Failed = QStringLiteral("备份失败：");
// The progress window's title, and the steps of the work: reading the tables, sealing the
// container (both can be cancelled, as nothing is written yet) and writing it.
inline const QString Caption = QStringLiteral("资料备份");
constexpr int Steps = 3;
} // namespace backup_texts

// The files of the data directory that a backup holds, in the container's order.
QVector<QString> backupFileNames();

// The parts of a backup of dir, named by the files' names: the settings table and the ledger as
// plain images of their last committed state, the village list and window geometry as their
// bytes; a file that is not there is a missing part. Nullopt with the reason in error when a
// file that is there cannot be read.
std::optional<QVector<BackupPart>> collectBackupParts(RecordStore& store, const DataDir& dir,
                                                      QString* error);

// The container's name on the drive: "U盘备份" and the date and time as the program writes them
// (dateToText: "U盘备份2012年3月5日10时30秒.bf" at 10:00:30).
QString backupFileName(const QDateTime& now);
