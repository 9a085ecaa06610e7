/*
 * Packs files into one sealed container and takes them out again. Writing builds a body of
 * length-prefixed parts, each compressed on its own, seals it with the backup cipher and puts a
 * readable header in front. Reading goes the other way: the header gives version and seal, the
 * cipher opens the rest, and the body parser walks the result through Reader. Version and seal
 * stand in both header and body, and the parser refuses a body that disagrees with its header.
 */
#include "platform/backup_container.h"

#include "platform/backup_cipher.h"
#include "platform/compression.h"

#include <QtEndian>

namespace {

const QByteArray kMagic("TLBACKUP");
// The version follows the magic directly, so this must equal the length of kMagic.
constexpr qsizetype kVersionAt = 8;
constexpr quint32 kFirstVersion = 1; // no seal byte: always the built-in key

// Gives 12 for the first version and 13 for the current one, whose last header byte, at index 12,
// is the seal.
qsizetype headerBytes(quint32 version)
{
    return kVersionAt + 4 + (version == kFirstVersion ? 0 : 1);
}

// Tests the raw byte before it is turned into a BackupSeal, so no value outside the enumeration
// gets through.
bool knownSeal(quint8 byte)
{
    return byte == quint8(BackupSeal::BuiltInKey) || byte == quint8(BackupSeal::LoginPassword);
}
// No file name of the data directory comes near this; a larger claim is a damaged body.
constexpr quint32 kMaxNameBytes = 1024;

void putNumber(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void putNumber64(QByteArray& out, quint64 value)
{
    char bytes[8];
    qToBigEndian(value, bytes);
    out.append(bytes, 8);
}

// Reads the body front to back; every read checks the bytes left, so no length is trusted.
class Reader
{
public:
    // The reader keeps a reference, so the byte array must outlive it.
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    // A read that fails leaves both the position and the output untouched.
    bool number(quint32* value)
    {
        if (left() < 4)
            return false;
        *value = qFromBigEndian<quint32>(m_bytes.constData() + m_at);
        m_at += 4;
        return true;
    }
    bool number64(quint64* value)
    {
        if (left() < 8)
            return false;
        *value = qFromBigEndian<quint64>(m_bytes.constData() + m_at);
        m_at += 8;
        return true;
    }
    bool byte(quint8* value)
    {
        if (left() < 1)
            return false;
        *value = quint8(m_bytes.at(m_at++));
        return true;
    }
    // The comparison is made unsigned in 64 bits: a claimed length of 2^63 or more would turn
    // negative as a qsizetype and pass. After the check the narrowing casts lose nothing.
    bool bytes(quint64 count, QByteArray* out)
    {
        if (count > quint64(left()))
            return false;
        *out = m_bytes.mid(m_at, qsizetype(count));
        m_at += qsizetype(count);
        return true;
    }
    qsizetype left() const { return m_bytes.size() - m_at; }

private:
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QByteArray writeBackupContainer(const QVector<BackupPart>& parts, BackupSeal seal,
                                const QString& key)
{
    QByteArray body;
    putNumber(body, kBackupContainerVersion);
    body += char(seal);
    putNumber(body, quint32(parts.size()));
    for (const BackupPart& part : parts) {
        const QByteArray name = part.name.toUtf8();
        // The length counts UTF-8 bytes, not characters. A missing file named pz.ini takes 4 + 6 +
        // 1 = 11 bytes; with a frame of 50 bytes it would take 11 + 8 + 50 = 69.
        putNumber(body, quint32(name.size()));
        body += name;
        // The presence byte keeps a missing file apart from an empty one; a missing file has
        // neither length nor frame after it.
        body += char(part.content ? 1 : 0);
        if (!part.content)
            continue;
        const QByteArray frame = compress(*part.content);
        // One part that cannot be compressed gives up the whole container, so no backup is made
        // with a part left out.
        if (frame.isEmpty())
            return {};
        putNumber64(body, quint64(frame.size()));
        body += frame;
    }
    const QByteArray sealed = encipher(body, key);
    if (sealed.isEmpty())
        return {};
    // Version and seal are repeated outside the sealed body because a reader needs them to choose
    // the key before anything can be opened.
    QByteArray container = kMagic;
    putNumber(container, kBackupContainerVersion);
    container += char(seal);
    return container + sealed;
}

std::optional<BackupSeal> backupSeal(const QByteArray& bytes, QString* error)
{
    // Checked against the shorter, 12-byte header, which is enough to read the version; the seal
    // byte gets its own length check once the version is known.
    if (bytes.size() < headerBytes(kFirstVersion) || !bytes.startsWith(kMagic)) {
        fail(error, QStringLiteral("所选文件不是本程序的备份文件"));
        return std::nullopt;
    }
    const quint32 version = qFromBigEndian<quint32>(bytes.constData() + kVersionAt);
    if (version != kFirstVersion && version != kBackupContainerVersion) {
        fail(error, QStringLiteral("所选备份文件的格式（第%1版）本程序不认识").arg(version));
        return std::nullopt;
    }
    // This version has no seal byte: index 12 already belongs to the sealed body and must not be
    // read as one.
    if (version == kFirstVersion)
        return BackupSeal::BuiltInKey;
    // A seal byte that is missing or unknown was cut off or changed: no key can open it.
    if (bytes.size() < headerBytes(version) ||
        !knownSeal(quint8(bytes.at(headerBytes(version) - 1)))) {
        fail(error, kBackupNotOpenedByKey);
        return std::nullopt;
    }
    return BackupSeal(bytes.at(headerBytes(version) - 1));
}

std::optional<QVector<BackupPart>> parseBackupBody(const QByteArray& body, quint32 version,
                                                   BackupSeal seal)
{
    Reader reader(body);
    quint32 bodyVersion = 0;
    quint8 bodySeal = quint8(BackupSeal::BuiltInKey);
    quint32 count = 0;
    // The order of these tests is the order of the fields, since each read moves the reader on.
    // For the first version the seal test is skipped and no byte is consumed.
    if (!reader.number(&bodyVersion) || bodyVersion != version ||
        (version != kFirstVersion && (!reader.byte(&bodySeal) || bodySeal != quint8(seal))) ||
        !reader.number(&count))
        return std::nullopt;
    QVector<BackupPart> parts;
    // The count is not used to reserve memory. One that is too large, say 4 billion in a 20-byte
    // body, ends at the first read that finds too few bytes.
    for (quint32 i = 0; i < count; ++i) {
        quint32 nameBytes = 0;
        QByteArray name;
        quint8 present = 0;
        // An empty name, a name over 1024 bytes or a presence byte other than 0 or 1 rejects the
        // whole body, not just the part.
        if (!reader.number(&nameBytes) || nameBytes == 0 || nameBytes > kMaxNameBytes ||
            !reader.bytes(nameBytes, &name) || !reader.byte(&present) || present > 1)
            return std::nullopt;
        BackupPart part{QString::fromUtf8(name), std::nullopt};
        if (present) {
            quint64 frameBytes = 0;
            QByteArray frame;
            if (!reader.number64(&frameBytes) || !reader.bytes(frameBytes, &frame))
                return std::nullopt;
            part.content = decompress(frame);
            if (!part.content)
                return std::nullopt;
        }
        parts.append(part);
    }
    // Bytes left after the last part mean that the count and the content disagree, for example a
    // count of 2 in front of three parts.
    if (reader.left() != 0)
        return std::nullopt;
    return parts;
}

std::optional<QVector<BackupPart>> readBackupContainer(const QByteArray& bytes, const QString& key,
                                                       QString* error)
{
    const std::optional<BackupSeal> seal = backupSeal(bytes, error);
    if (!seal)
        return std::nullopt;
    // Reading the version here relies on backupSeal having checked the length and accepted the
    // version.
    const quint32 version = qFromBigEndian<quint32>(bytes.constData() + kVersionAt);
    const std::optional<QByteArray> body = decipher(bytes.mid(headerBytes(version)), key);
    if (!body) {
        // The cipher gives the same answer for a wrong key and for damaged bytes, so the message
        // names both possibilities and differs only by the kind of key.
        fail(error, *seal == BackupSeal::LoginPassword ? kBackupNotOpenedByPassword
                                                       : kBackupNotOpenedByKey);
        return std::nullopt;
    }
    std::optional<QVector<BackupPart>> parts = parseBackupBody(*body, version, *seal);
    // Reached only after the seal has opened, so the key was right and the fault lies in the
    // framing or a compressed part. The parser gives no reason itself, so it is set here.
    if (!parts)
        fail(error, QStringLiteral("所选备份文件的内容已损坏"));
    return parts;
}
