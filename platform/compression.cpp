/*
 * Packs bytes into one checksummed zstd frame and unpacks such a frame under a size cap. Unpacking
 * measures the frame with frameLength(), requires it to fill the input, checks the magic number
 * and the declared size, and then streams into a buffer that grows on demand. compress() and
 * decompress() each create their own context, released by a unique_ptr on every return path.
 */
#include "platform/compression.h"

#include <algorithm>
#include <memory>
#include <zstd.h>

namespace {

constexpr int kLevel = 3;
constexpr qsizetype kStep = qsizetype(1) << 20;

struct CCtxFree
{
    void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
};
struct DCtxFree
{
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

bool startsWithMagic(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return false;
    // The step through quint8 matters where char is signed: a byte such as 0xB5 would otherwise
    // extend its sign over the higher bits. The bytes 28 B5 2F FD, lowest first, give 0xFD2FB528.
    const auto byte = [&](int i) { return quint32(quint8(bytes.at(i))); };
    return (byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24) == ZSTD_MAGICNUMBER;
}

} // namespace

QByteArray compress(const QByteArray& plain)
{
    const std::unique_ptr<ZSTD_CCtx, CCtxFree> context(ZSTD_createCCtx());
    if (!context)
        return {};
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, kLevel);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1);
    // Room for the worst case, so incompressible input cannot run out of space; the unused tail is
    // cut off below. Even empty input yields a frame with a header, so an empty result means
    // failure.
    QByteArray frame(qsizetype(ZSTD_compressBound(size_t(plain.size()))), Qt::Uninitialized);
    const size_t written = ZSTD_compress2(context.get(), frame.data(), size_t(frame.size()),
                                          plain.constData(), size_t(plain.size()));
    if (ZSTD_isError(written))
        return {};
    frame.truncate(qsizetype(written));
    return frame;
}

std::optional<qsizetype> frameLength(QByteArrayView bytes)
{
    const size_t length = ZSTD_findFrameCompressedSize(bytes.data(), size_t(bytes.size()));
    if (ZSTD_isError(length))
        return std::nullopt;
    return qsizetype(length);
}

std::optional<QByteArray> decompress(const QByteArray& frame)
{
    // Exactly one whole frame, and a content frame: a skippable frame holds no content.
    const std::optional<qsizetype> length = frameLength(frame);
    if (!length || *length != frame.size() || !startsWithMagic(frame))
        return std::nullopt;
    const unsigned long long declared =
        ZSTD_getFrameContentSize(frame.constData(), size_t(frame.size()));
    if (declared == ZSTD_CONTENTSIZE_ERROR)
        return std::nullopt;
    const bool known = declared != ZSTD_CONTENTSIZE_UNKNOWN;
    if (known && declared > quint64(kMaxDecompressedBytes))
        return std::nullopt;

    const std::unique_ptr<ZSTD_DCtx, DCtxFree> context(ZSTD_createDCtx());
    if (!context)
        return std::nullopt;
    // The output grows with what the frame really yields, not with what its header claims.
    QByteArray plain;
    // A declared 300 bytes gets exactly 300; a declared 5 MiB starts at 1 MiB and grows to 2, 4
    // and 8 MiB as output arrives.
    plain.resize(known ? qsizetype(std::min<quint64>(declared, quint64(kStep))) : kStep);
    ZSTD_inBuffer in{frame.constData(), size_t(frame.size()), 0};
    ZSTD_outBuffer out{plain.data(), size_t(plain.size()), 0};
    for (;;) {
        const size_t inBefore = in.pos;
        const size_t outBefore = out.pos;
        const size_t hint = ZSTD_decompressStream(context.get(), &out, &in);
        if (ZSTD_isError(hint))
            return std::nullopt;
        if (hint == 0)
            break; // frame complete and its checksum verified
        if (out.pos == out.size && qint64(out.size) < kMaxDecompressedBytes) {
            // The lower bound of kStep lets a buffer of size 0 grow, which doubling alone would
            // not.
            const qint64 doubled = std::max<qint64>(qint64(out.size) * 2, kStep);
            plain.resize(qsizetype(std::min(doubled, kMaxDecompressedBytes)));
            // resize() may move the buffer, so the pointer is renewed; out.pos stays and decoding
            // goes on where it stopped.
            out.dst = plain.data();
            out.size = size_t(plain.size());
            continue;
        }
        // No step forward: the input ended inside the frame, or the content outgrew the limit.
        if (in.pos == inBefore && out.pos == outBefore)
            return std::nullopt;
    }
    plain.truncate(qsizetype(out.pos));
    return plain;
}
