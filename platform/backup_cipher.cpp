/*
 * Seals bytes under a text key and opens them again, either in memory or in place on a file.
 * Sealing draws a random salt and nonce, stores them in front of the box and derives the box key
 * from the text key and that salt; opening reads the salt back from the same offset to arrive at
 * the same key. Opening is split into the derivation and the box itself, so a derived key can be
 * used again. The file functions add reading, writing and the error texts.
 */
#include "platform/backup_cipher.h"

#include "platform/file_ops.h"

#include <algorithm>
#include <sodium.h>

namespace {

// Built on the first call, so it does not depend on the order in which static objects of different
// source files are initialised.
const QByteArray& magic()
{
    static const QByteArray bytes("TLBCIPH1");
    return bytes;
}

constexpr qsizetype kSaltBytes = crypto_pwhash_SALTBYTES;
constexpr qsizetype kNonceBytes = crypto_secretbox_NONCEBYTES;
constexpr qsizetype kTagBytes = crypto_secretbox_MACBYTES;
// The header spells the key size as a plain 32 and does not include libsodium; the build stops
// here if the two ever differ.
static_assert(sizeof BackupBoxKey::bytes == crypto_secretbox_KEYBYTES);

// sodium_init gives 0 on the first call, 1 when already initialised and -1 on failure, so both
// non-negative results count as ready.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0; // thread-safe once per process
    return ready;
}

// Argon2id over the key text; false only when libsodium cannot allocate its working memory.
bool deriveKey(const QString& key, const unsigned char* salt,
               unsigned char (&out)[crypto_secretbox_KEYBYTES])
{
    QByteArray password = key.toUtf8();
    const bool ok =
        crypto_pwhash(out, sizeof out, password.constData(), quint64(password.size()), salt,
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) == 0;
    // Wipes the UTF-8 copy of the key whether or not the derivation worked, which is why the
    // result is held in ok first.
    sodium_memzero(password.data(), size_t(password.size()));
    return ok;
}

const unsigned char* bytesOf(const QByteArray& data, qsizetype offset = 0)
{
    return reinterpret_cast<const unsigned char*>(data.constData()) + offset;
}

// The non-const data() detaches a shared array, and the pointer holds only until the array is
// resized or reallocated.
unsigned char* bytesOf(QByteArray& data, qsizetype offset = 0)
{
    return reinterpret_cast<unsigned char*>(data.data()) + offset;
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QByteArray encipher(const QByteArray& plain, const QString& key)
{
    if (!sodiumReady())
        return {};
    const qsizetype headerBytes = magic().size() + kSaltBytes + kNonceBytes;
    // Sized in full at once, so the salt and nonce pointers taken below stay valid. For 100 plain
    // bytes that is 48 + 16 + 100 = 164. Leaving it uninitialised is fine because magic, salt,
    // nonce and box together cover every byte.
    QByteArray sealed(headerBytes + kTagBytes + plain.size(), Qt::Uninitialized);
    std::copy(magic().cbegin(), magic().cend(), sealed.begin());
    unsigned char* salt = bytesOf(sealed, magic().size());
    unsigned char* nonce = salt + kSaltBytes;
    // Fresh values on each call make the same text under the same key seal differently, and keep a
    // nonce from being repeated under one box key.
    randombytes_buf(salt, size_t(kSaltBytes));
    randombytes_buf(nonce, size_t(kNonceBytes));

    unsigned char boxKey[crypto_secretbox_KEYBYTES];
    if (!deriveKey(key, salt, boxKey))
        return {};
    crypto_secretbox_easy(bytesOf(sealed, headerBytes), bytesOf(plain), quint64(plain.size()),
                          nonce, boxKey);
    sodium_memzero(boxKey, sizeof boxKey);
    return sealed;
}

BackupBoxKey::~BackupBoxKey()
{
    sodium_memzero(bytes, sizeof bytes);
}

std::optional<BackupBoxKey> deriveBackupBoxKey(const QByteArray& sealed, const QString& key)
{
    const qsizetype headerBytes = magic().size() + kSaltBytes + kNonceBytes;
    // The smallest sealed text is 8 + 16 + 24 + 16 = 64 bytes, which is an empty plain text. The
    // length must be checked before the salt is read, or a short input would be read past its end.
    if (sealed.size() < headerBytes + kTagBytes || !isEnciphered(sealed) || !sodiumReady())
        return std::nullopt;
    BackupBoxKey boxKey;
    if (!deriveKey(key, bytesOf(sealed, magic().size()), boxKey.bytes))
        return std::nullopt;
    return boxKey;
}

std::optional<QByteArray> decipherWithBoxKey(const QByteArray& sealed, const BackupBoxKey& boxKey)
{
    const qsizetype headerBytes = magic().size() + kSaltBytes + kNonceBytes;
    // Repeated here because this function can be called with a key derived earlier, without the
    // checks above having seen these bytes.
    if (sealed.size() < headerBytes + kTagBytes || !isEnciphered(sealed) || !sodiumReady())
        return std::nullopt;
    const unsigned char* nonce = bytesOf(sealed, magic().size() + kSaltBytes);
    // Counts the tag too: of 164 sealed bytes 116 are box, and 100 of those are plain text.
    const qsizetype boxBytes = sealed.size() - headerBytes;
    QByteArray plain(boxBytes - kTagBytes, Qt::Uninitialized);
    // A non-zero result means the tag does not match the ciphertext, nonce and key; the buffer is
    // then dropped.
    if (crypto_secretbox_open_easy(bytesOf(plain), bytesOf(sealed, headerBytes), quint64(boxBytes),
                                   nonce, boxKey.bytes) != 0)
        return std::nullopt;
    return plain;
}

std::optional<QByteArray> decipher(const QByteArray& sealed, const QString& key)
{
    const std::optional<BackupBoxKey> boxKey = deriveBackupBoxKey(sealed, key);
    if (!boxKey)
        return std::nullopt;
    return decipherWithBoxKey(sealed, *boxKey);
}

bool isEnciphered(const QByteArray& head)
{
    return head.startsWith(magic());
}

bool encipherFile(const QString& path, const QString& key, QString* error)
{
    const std::optional<QByteArray> plain = files::readAll(path);
    if (!plain)
        return fail(error, QStringLiteral("无法读取文件：") + path);
    const QByteArray sealed = encipher(*plain, key);
    // Even an empty file seals to 64 bytes, so an empty result can only mean failure, and the file
    // is not written.
    if (sealed.isEmpty())
        return fail(error, QStringLiteral("加密失败：") + path);
    return files::writeAll(path, sealed, error);
}

bool decipherFile(const QString& path, const QString& key, QString* error)
{
    const std::optional<QByteArray> plain = readDeciphered(path, key, error);
    // The write is reached only when opening succeeded; otherwise error already holds the reason.
    // An empty plain text is still a success.
    return plain && files::writeAll(path, *plain, error);
}

std::optional<QByteArray> readDeciphered(const QString& path, const QString& key, QString* error)
{
    const std::optional<QByteArray> sealed = files::readAll(path);
    if (!sealed) {
        fail(error, QStringLiteral("无法读取文件：") + path);
        return std::nullopt;
    }
    // Tested separately so that a file that was never sealed gets its own message; decipher would
    // answer nullopt for it just as for a wrong key.
    if (!isEnciphered(*sealed)) {
        fail(error, QStringLiteral("文件不是加密备份：") + path);
        return std::nullopt;
    }
    std::optional<QByteArray> plain = decipher(*sealed, key);
    if (!plain)
        fail(error, QStringLiteral("解密失败（密钥不符或文件已损坏）：") + path);
    return plain;
}
