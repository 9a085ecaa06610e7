#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

// The backup container: the files of a data directory in one file, sealed as a whole.
//
// Layout: the 8 magic bytes "TLBACKUP", the format version as a 4-byte big-endian number (1),
// then the body sealed by the backup cipher (backup_cipher.h) under the backup key, so the whole
// content is authenticated: a changed, cut-off or foreign byte, or a container sealed under
// another key, fails to open as one.
//
// Body: the format version again (4 bytes, so the one outside the seal cannot be changed
// unnoticed), the number of parts (4 bytes), then each part as its file name's UTF-8 length
// (4 bytes) and bytes, a presence byte (1 when the file was there, 0 when it was missing), and,
// for a present file, the length of its compressed content (8 bytes) and one zstd frame
// (compression.h). Numbers are big-endian; the body must end exactly after the last part.
struct BackupPart
{
    QString name;                      // a file name of the data directory, without folders
    std::optional<QByteArray> content; // nullopt: the file was missing when the backup was made
};

inline constexpr quint32 kBackupContainerVersion = 1;

// The sealed container of the parts; empty when sealing failed (libsodium unusable, out of
// memory).
QByteArray writeBackupContainer(const QVector<BackupPart>& parts, const QString& key);

// The parts of a container, or nullopt with the reason in error (in the officer's words): not a
// container of this program, a version this program does not know, damaged, cut off, changed or
// sealed under another key, or a part that does not decompress.
std::optional<QVector<BackupPart>> readBackupContainer(const QByteArray& bytes, const QString& key,
                                                       QString* error = nullptr);

// The parts of an opened body (what the seal holds); nullopt when its framing is wrong. Exposed
// for the fuzz target, which cannot afford the key derivation for every input.
std::optional<QVector<BackupPart>> parseBackupBody(const QByteArray& body);
