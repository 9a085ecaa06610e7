// Backup containers as outside bytes. The input is read as a container body (the framing of the
// parts and their decompression) and, when it starts like a container, as a whole container.
// Nothing may crash; a container refused at its header must be refused with a reason; and the
// first body that parses in a run must survive a round trip through a sealed container.
#include "platform/backup_cipher.h"
#include "platform/backup_container.h"

#include <QByteArray>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

constexpr qsizetype kVersionAt = 8;

// The key the sealed containers of the corpus were made under.
QString corpusKey()
{
    return QStringLiteral("4682");
}

bool sameParts(const QVector<BackupPart>& a, const QVector<BackupPart>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].content != b[i].content)
            return false;
    }
    return true;
}

// Sealing and opening derive a key each (about 0.1 s), so this runs once per run.
void roundTripOnce(const QVector<BackupPart>& parts)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const std::optional<QVector<BackupPart>> again = readBackupContainer(
        writeBackupContainer(parts, BackupSeal::LoginPassword, corpusKey()), corpusKey());
    if (!again || !sameParts(*again, parts))
        std::abort();
}

void readBody(const QByteArray& body, quint32 version, BackupSeal seal)
{
    const std::optional<QVector<BackupPart>> parts = parseBackupBody(body, version, seal);
    if (!parts)
        return;
    for (const BackupPart& part : *parts) {
        if (part.name.isEmpty())
            std::abort();
    }
    roundTripOnce(*parts);
}

// Plain bytes as the body of either version, under either seal.
void readBodies(const QByteArray& body)
{
    readBody(body, 1, BackupSeal::BuiltInKey);
    readBody(body, kBackupContainerVersion, BackupSeal::BuiltInKey);
    readBody(body, kBackupContainerVersion, BackupSeal::LoginPassword);
}

// A container with a known header is opened with the box key derived once, for the salt of the
// first one met: one sealed under another salt fails at the tag as a wrong key does. Any other
// input is refused by the reader itself before it derives anything.
void readContainer(const QByteArray& bytes)
{
    const std::optional<BackupSeal> seal = backupSeal(bytes);
    if (!seal) {
        QString error;
        if (readBackupContainer(bytes, corpusKey(), &error) || error.isEmpty())
            std::abort();
        return;
    }
    const quint32 version = qFromBigEndian<quint32>(bytes.constData() + kVersionAt);
    const QByteArray sealed = bytes.mid(version == 1 ? 12 : 13);
    static std::optional<BackupBoxKey> boxKey;
    if (!boxKey)
        boxKey = deriveBackupBoxKey(sealed, corpusKey());
    if (!boxKey)
        return;
    if (const std::optional<QByteArray> body = decipherWithBoxKey(sealed, *boxKey))
        readBody(*body, version, *seal);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    readBodies(bytes);
    readContainer(bytes);
    return 0;
}
