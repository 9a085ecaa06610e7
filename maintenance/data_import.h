#pragma once

#include "platform/backup_container.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

class Session;

// Importing a backup: the container is opened and checked whole before anything in the data
// directory is touched, then every file it holds is prepared beside the current ones and all of
// them are put in place together (FileReplacement). The replaced files are kept in a folder
// "导入前<date and time>" of the data directory. The ledger travels as a plain table image and
// is written keyed with the ledger password straight from memory, so it never lies unkeyed on
// disk.

namespace import_texts {
inline const QString Question = QStringLiteral(
    "您确认已载入的当前数据有问题并决定恢复到某个时点的备份数据吗?当前数据将会被覆盖");
inline const QString Declined = QStringLiteral("在没有确信的把握时,放弃盲动才是明智的选择");
inline const QString Filter = QStringLiteral("备份文件 (*.bf)");
inline const QString Refused = QStringLiteral("没有导入，原数据未动：");
inline const QString Imported = QStringLiteral("已载入新数据,原数据已被覆盖");
// Nothing in the data directory changed; followed by the reason.
inline const QString Unchanged = QStringLiteral("导入没有完成，原数据没有改动：");
// Follows the damaged ledger's own message when the backup about to replace it is sound.
inline const QString OverDamagedLedger =
    QStringLiteral("\n也可以导入这个备份：损坏的台帐会原样留在“导入前”文件夹里。是否导入？");
// The progress window's title, and the steps of the work: reading the backup, checking the
// ledger, preparing the new files and putting them in place (the only step without cancel).
inline const QString Caption = QStringLiteral("U盘导入");
constexpr int Steps = 4;
} // namespace import_texts

// The parts of a container read from a backup file, or nullopt with the reason in error: a file
// that is not a whole container sealed under key, or one whose parts are not the data
// directory's own files (each at most once, the ledger among them).
std::optional<QVector<BackupPart>> openBackup(const QByteArray& container, const QString& key,
                                              QString* error);

enum class ImportResult
{
    Refused,      // nothing in the data directory changed; the open tables stay open
    Replaced,     // the files are in place; every table is closed
    NotCompleted, // every table is closed and the replacement may be half-way (see error)
    Unchanged,    // every table is closed but nothing in the data directory changed (see error)
};

// Prepares the files of parts (from openBackup) beside the current ones, checks that the tables
// among them open, closes every table and puts the files in place. The reason in error unless
// Replaced. Cancelled through the store's progress while the files are prepared, it is Refused
// and nothing has changed.
ImportResult replaceWithBackup(Session& session, const QVector<BackupPart>& parts, QString* error);

// After the files were replaced (or a replacement failed): the settings table read into the
// session (unit name, automatic printing), the ledger opened whatever form it is in and made
// current, and the blacklist read from it. False with the reason in error when the ledger does
// not open.
bool reopenAfterImport(Session& session, QString* error);
