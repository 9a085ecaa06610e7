#pragma once

#include "platform/backup_container.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

class Session;

// Which key seals a backup and which keys open one. A backup made while a login password is set
// is sealed with that password, so a lost drive reveals nothing to whoever has the program; only
// without a password does it fall back to the installation's built-in backup key. The password
// itself is never stored: the container's header only says that a password seals it.

namespace backup_seal_texts {
// Added to the backup's message when the built-in key sealed it.
inline const QString SuggestPassword = QStringLiteral("建议设置登录密码：备份将以登录密码加密。");
inline const QString AskPassword = QStringLiteral("请输入备份时的登录密码：");
// The title of the question when it is asked again.
inline const QString WrongPassword = QStringLiteral("密码不对，请再试一次");
inline const QString NoPassword = QStringLiteral("没有输入备份时的登录密码");
} // namespace backup_seal_texts

// The key for a new backup: the officer's login password when one is set, else the built-in key.
struct BackupSealKey
{
    BackupSeal seal;
    QString key;
};
BackupSealKey backupSealKey(const Session& session);

// How many times the officer is asked for the password of a backup before it is refused.
inline constexpr int kBackupPasswordTries = 3;

// The checked parts of a backup file's container (openBackup). A container sealed with a login
// password is tried with the current one first, then the officer is asked for the password it was
// made with, up to kBackupPasswordTries times; Cancel stops. Nullopt with the reason in error when
// it is not opened: not a container, damaged, every password wrong, or the question cancelled.
std::optional<QVector<BackupPart>> unsealBackup(Session& session, const QByteArray& container,
                                                QString* error);
