#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

// The backup container: the files of a data directory in one file, sealed as a whole.
//
// Layout: the 8 magic bytes "TLBACKUP", the format version as a 4-byte big-endian number, in
// version 2 one byte naming the key that seals it (BackupSeal), then the body sealed by the
// backup cipher (backup_cipher.h) under that key, so the whole content is authenticated: a
// changed, cut-off or foreign byte, or a container sealed under another key, fails to open as
// one. Version 1 has no seal byte and is always sealed under the built-in backup key.
//
// Body: the format version again and, in version 2, the seal byte again (so neither can be
// changed outside the seal unnoticed), the number of parts (4 bytes), then each part as its file
// name's UTF-8 length (4 bytes) and bytes, a presence byte (1 when the file was there, 0 when it
// was missing), and, for a present file, the length of its compressed content (8 bytes) and one
// zstd frame (compression.h). Numbers are big-endian; the body must end exactly after the last
// part.
struct BackupPart
{
    QString name;                      // a file name of the data directory, without folders
    std::optional<QByteArray> content; // nullopt: the file was missing when the backup was made
};

inline constexpr quint32 kBackupContainerVersion = 2;

// The key a container is sealed under, as its header names it.
enum class BackupSeal : quint8
{
    BuiltInKey = 0,    // the installation's backup key: no login password was set
    LoginPassword = 1, // the login password of the officer who made the backup
};

// The sealed container of the parts, in the current version; empty when sealing failed
// (libsodium unusable, out of memory).
QByteArray writeBackupContainer(const QVector<BackupPart>& parts, BackupSeal seal,
                                const QString& key);

// The key a container's header names, or nullopt with the reason in error (in the officer's
// words) when the bytes are not a container of a version this program knows. It only reads the
// header: whether the key is right shows when the container is read.
std::optional<BackupSeal> backupSeal(const QByteArray& bytes, QString* error = nullptr);

// The parts of a container of any known version, or nullopt with the reason in error (in the
// officer's words): not a container of this program, a version this program does not know,
// damaged, cut off, changed or sealed under another key (kBackupNotOpenedByKey or
// kBackupNotOpenedByPassword, by the seal), or a part that does not
// decompress.
std::optional<QVector<BackupPart>> readBackupContainer(const QByteArray& bytes, const QString& key,
                                                       QString* error = nullptr);

// Why readBackupContainer refused a container that the given key does not open, by its seal.
inline const QString kBackupNotOpenedByKey =
    QStringLiteral("所选备份文件已损坏、不完整或被改动过，或者不是用本机的备份密钥做的");
inline const QString kBackupNotOpenedByPassword =
    QStringLiteral("所选备份文件已损坏、不完整或被改动过，或者密码不对");

// The parts of an opened body (what the seal holds) of a container whose header gave version and
// seal; nullopt when its framing is wrong or it repeats another version or seal. Exposed for the
// fuzz target, which cannot afford the key derivation for every input.
std::optional<QVector<BackupPart>> parseBackupBody(const QByteArray& body,
                                                   quint32 version = kBackupContainerVersion,
                                                   BackupSeal seal = BackupSeal::BuiltInKey);
