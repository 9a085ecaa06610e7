#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// The data compression routine: one zstd frame per call (level 3), carrying the content size
// and a checksum of the content, so that corruption is detected on decompression.

// Largest content decompress() will produce (2 GiB); a frame claiming more is refused unread.
inline constexpr qint64 kMaxDecompressedBytes = qint64(2) << 30;

QByteArray compress(const QByteArray& plain);

// The content of exactly one zstd frame. nullopt for a corrupt or cut-off frame, a checksum
// mismatch, bytes after the frame, or content over kMaxDecompressedBytes. A frame that does not
// state its content size (as streaming compressors write) is decoded in steps up to the same
// limit, so a claimed size is never trusted for allocation.
std::optional<QByteArray> decompress(const QByteArray& frame);

// Length of the zstd frame at the start of bytes, or nullopt when none starts there. Lets a
// reader of concatenated frames find where each one ends instead of searching for a separator
// that compressed bytes may happen to contain.
std::optional<qsizetype> frameLength(QByteArrayView bytes);
