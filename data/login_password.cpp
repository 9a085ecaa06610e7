/*
 * Turns passwords into the forms that are kept and tests typed passwords against them: a complete
 * libsodium hash for the settings, a short salted tag for the ledger's header. verifyPassword()
 * and headerCheckPasses() first decide which form the kept text has and use a plain comparison
 * when it is not the derived one. headerCheckText() and headerCheckPasses() both go through
 * checkTag(), so a tag is made and tested under the same limits. sodiumReady() has to succeed
 * before any hashing.
 */
#include "data/login_password.h"

#include "platform/gbk.h"

#include <optional>
#include <sodium.h>

namespace {

const QString& checkMarker()
{
    static const QString marker = QStringLiteral("tk1$");
    return marker;
}

constexpr int kSaltBytes = crypto_pwhash_SALTBYTES;
constexpr int kTagBytes = 9;
constexpr QByteArray::Base64Options kBase64 =
    QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
// Marker, salt, "$", tag: 4 + 22 + 1 + 12 characters.
constexpr int kSaltChars = (kSaltBytes * 4 + 2) / 3;
// Unpadded base64 takes 4n/3 characters rounded up: (16 * 4 + 2) / 3 = 22 for the salt, (9 * 4 +
// 2) / 3 = 12 for the tag.
constexpr int kTagChars = (kTagBytes * 4 + 2) / 3;
constexpr int kCheckChars = 4 + kSaltChars + 1 + kTagChars;

bool sodiumReady()
{
    // sodium_init() gives 1 when the library was already set up, so that counts as success too.
    // The result is kept, a failure included.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // The sizes must agree first, because sodium_memcmp() reads the same number of bytes from both
    // sides.
    return a.size() == b.size() &&
           sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// The tag of the check text; nullopt when libsodium cannot allocate its working memory.
std::optional<QByteArray> checkTag(const QString& password, const QByteArray& salt)
{
    QByteArray secret = password.toUtf8();
    unsigned char derived[crypto_pwhash_BYTES_MIN];
    const bool ok =
        crypto_pwhash(derived, sizeof derived, secret.constData(), quint64(secret.size()),
                      reinterpret_cast<const unsigned char*>(salt.constData()),
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) == 0;
    // The UTF-8 copy is wiped before the result is looked at, so the failure path wipes it as
    // well.
    sodium_memzero(secret.data(), size_t(secret.size()));
    if (!ok)
        return std::nullopt;
    QByteArray tag(reinterpret_cast<const char*>(derived), kTagBytes);
    sodium_memzero(derived, sizeof derived);
    return tag;
}

std::optional<QByteArray> decodePart(const QString& text, int bytes)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    // A character outside the alphabet fails the decoding instead of being skipped. The size test
    // matters for the salt, from which crypto_pwhash() reads a fixed number of bytes.
    if (!decoded || decoded.decoded.size() != bytes)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

QByteArray hashPassword(const QString& password)
{
    if (!sodiumReady())
        return {};
    QByteArray secret = password.toUtf8();
    char hashed[crypto_pwhash_STRBYTES];
    const bool ok = crypto_pwhash_str(hashed, secret.constData(), quint64(secret.size()),
                                      crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                      crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0;
    sodium_memzero(secret.data(), size_t(secret.size()));
    return ok ? QByteArray(hashed) : QByteArray();
}

bool isPasswordHash(const QByteArray& stored)
{
    // A hash is a NUL-free text that libsodium can parse; needs_rehash() says -1 for anything
    // else, whatever its first characters.
    if (!stored.startsWith("$argon2") || stored.size() >= crypto_pwhash_STRBYTES ||
        stored.contains('\0') || !sodiumReady())
        return false;
    // A result of 1 means a readable hash with other limits; it still counts as a hash, and
    // verifying uses the limits written in it.
    return crypto_pwhash_str_needs_rehash(stored.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

bool verifyPassword(const QByteArray& stored, const QString& typed)
{
    if (!isPasswordHash(stored))
        return sameBytes(stored, gbk::encode(typed));
    QByteArray secret = typed.toUtf8();
    const bool ok = crypto_pwhash_str_verify(stored.constData(), secret.constData(),
                                             quint64(secret.size())) == 0;
    sodium_memzero(secret.data(), size_t(secret.size()));
    return ok;
}

QString headerCheckText(const QString& password)
{
    if (!sodiumReady())
        return {};
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // A fresh salt makes two check texts of one password differ, so they cannot be compared with
    // each other, just tested by headerCheckPasses().
    randombytes_buf(salt.data(), size_t(salt.size()));
    const std::optional<QByteArray> tag = checkTag(password, salt);
    if (!tag)
        return {};
    return checkMarker() + QLatin1String(salt.toBase64(kBase64)) + QLatin1Char('$') +
           QLatin1String(tag->toBase64(kBase64));
}

bool isHeaderCheckText(const QString& text)
{
    // The marker decides, not the full length: a shortened derived text still counts as derived
    // and is then refused, rather than falling under the plain "contains" rule.
    return text.size() > 4 && text.startsWith(checkMarker());
}

bool headerCheckPasses(const QString& checkText, const QString& typed)
{
    if (checkText.isEmpty())
        return true;
    if (!isHeaderCheckText(checkText))
        return typed.contains(checkText, Qt::CaseInsensitive);
    // A damaged check text in the derived form passes no password.
    const int tagStart = checkMarker().size() + kSaltChars + 1;
    // tagStart is 4 + 22 + 1 = 27, so the "$" stands at 26 and the tag fills 27 to 38. The length
    // is tested first to keep at() within the text.
    if (checkText.size() != kCheckChars || checkText.at(tagStart - 1) != QLatin1Char('$') ||
        !sodiumReady())
        return false;
    const auto salt = decodePart(checkText.mid(checkMarker().size(), kSaltChars), kSaltBytes);
    const auto expected = decodePart(checkText.mid(tagStart), kTagBytes);
    if (!salt || !expected)
        return false;
    const std::optional<QByteArray> tag = checkTag(typed, *salt);
    return tag && sameBytes(*tag, *expected);
}
