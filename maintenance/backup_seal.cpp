/*
 * Picks the key that seals a new backup and finds the key that opens an existing one. When
 * opening, the container's own header chooses the path: a built-in seal gets a single attempt, a
 * password seal tries the session's password and then typed ones. Each attempt goes through
 * openBackup, and the error text it leaves decides whether another follows.
 */
#include "maintenance/backup_seal.h"

#include "data/session.h"
#include "data/table_keys.h"
#include "maintenance/data_import.h"
#include "platform/prompts.h"

BackupSealKey backupSealKey(const Session& session)
{
    if (session.loginPassword.isEmpty())
        return {BackupSeal::BuiltInKey, tablekeys::backupKey()};
    return {BackupSeal::LoginPassword, session.loginPassword.text()};
}

std::optional<QVector<BackupPart>> unsealBackup(Session& session, const QByteArray& container,
                                                QString* error)
{
    const std::optional<BackupSeal> seal = backupSeal(container, error);
    if (!seal)
        return std::nullopt;
    if (*seal == BackupSeal::BuiltInKey)
        return openBackup(container, tablekeys::backupKey(), error);

    // The retry test compares the error text, so a null error is pointed at a local string.
    QString reason;
    if (!error)
        error = &reason;
    // Only a wrong password is worth another try; any other refusal is final.
    const auto opened = [error](const std::optional<QVector<BackupPart>>& parts) {
        // Also true for a final refusal, so returning parts then hands back nullopt with its
        // reason.
        return parts || *error != kBackupNotOpenedByPassword;
    };
    if (!session.loginPassword.isEmpty()) {
        std::optional<QVector<BackupPart>> parts =
            openBackup(container, session.loginPassword.text(), error);
        if (opened(parts))
            return parts;
    }
    // The session's password does not count here: with 3 tries, up to four passwords are tested.
    for (int asked = 0; asked < kBackupPasswordTries; ++asked) {
        const std::optional<QString> typed = session.prompts().inputPassword(
            asked == 0 ? QString() : backup_seal_texts::WrongPassword,
            backup_seal_texts::AskPassword);
        if (!typed) {
            *error = backup_seal_texts::NoPassword;
            return std::nullopt;
        }
        std::optional<QVector<BackupPart>> parts = openBackup(container, *typed, error);
        if (opened(parts))
            return parts;
    }
    return std::nullopt;
}
