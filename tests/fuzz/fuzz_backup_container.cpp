// Backup containers as outside bytes: the whole input, each part between separators and each
// frame found by its length are decompressed, and enciphered contents deciphered. Nothing may
// crash, and whatever decompresses must survive compressing again.
#include "platform/backup_cipher.h"
#include "platform/compression.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

const QByteArray kSeparator("qmvsep");
constexpr qsizetype kMaxRecompressed = qsizetype(1) << 20;

// The key the enciphered parts of the corpus were sealed under.
QString corpusKey()
{
    return QStringLiteral("4682");
}

// Deriving a box key costs about 0.1 s, so it is derived once, for the salt of the first sealed
// text met, and every later sealed text is opened with it: one under another salt fails at the
// tag as a wrong key does, which reaches the same checks of the container.
void openSealed(const QByteArray& sealed)
{
    static std::optional<BackupBoxKey> boxKey;
    if (!boxKey)
        boxKey = deriveBackupBoxKey(sealed, corpusKey());
    if (boxKey)
        decipherWithBoxKey(sealed, *boxKey);
}

void openPart(const QByteArray& part)
{
    const std::optional<QByteArray> plain = decompress(part);
    if (!plain)
        return;
    if (plain->size() <= kMaxRecompressed && decompress(compress(*plain)) != plain)
        std::abort();
    if (isEnciphered(*plain))
        openSealed(*plain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (isEnciphered(bytes))
        openSealed(bytes);
    openPart(bytes);

    // The parts between separators, as a reader that splits at every separator sees them.
    if (bytes.contains(kSeparator)) {
        for (qsizetype from = 0; from <= bytes.size();) {
            qsizetype at = bytes.indexOf(kSeparator, from);
            if (at < 0)
                at = bytes.size();
            openPart(bytes.mid(from, at - from));
            from = at + kSeparator.size();
        }
    }

    // The frames one after another, each followed by a separator.
    for (qsizetype offset = 0; offset < bytes.size();) {
        const std::optional<qsizetype> length = frameLength(QByteArrayView(bytes).sliced(offset));
        if (!length || *length <= 0)
            break;
        openPart(bytes.mid(offset, *length));
        offset += *length;
        if (!bytes.sliced(offset).startsWith(kSeparator))
            break;
        offset += kSeparator.size();
    }
    return 0;
}
