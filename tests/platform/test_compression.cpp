/*
 * Compresses byte arrays to zstd frames and restores them, including frames whose header leaves
 * the content size out. Restoring must accept exactly one complete frame, so cut, altered, doubled
 * or trailing data is refused, as is a header with an absurd size. The last case walks through
 * joined frames by their length. The helpers call zstd directly or write the bytes by hand to get
 * frames that compress() does not make.
 */
#include "platform/compression.h"

#include <QRandomGenerator>
#include <QTest>
#include <zstd.h>

namespace {

// `size` must be a multiple of 4: whole 32-bit words are filled, and a remainder would stay
// uninitialised. The same seed gives the same bytes.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// A frame as a streaming compressor writes it: the header does not state the content size.
QByteArray streamedFrame(const QByteArray& plain)
{
    ZSTD_CCtx* context = ZSTD_createCCtx();
    QByteArray frame(qsizetype(ZSTD_compressBound(size_t(plain.size()))) + 64, Qt::Uninitialized);
    ZSTD_inBuffer in{plain.constData(), size_t(plain.size()), 0};
    ZSTD_outBuffer out{frame.data(), size_t(frame.size()), 0};
    // Feeding the input before ending the frame keeps its size out of the header.
    ZSTD_compressStream2(context, &out, &in, ZSTD_e_continue);
    size_t left = 0;
    do {
        // Returns how much is still to be flushed, and 0 once the frame is complete. Errors are
        // large non-zero values, so without the second condition the loop would not end on one.
        left = ZSTD_compressStream2(context, &out, &in, ZSTD_e_end);
    } while (left != 0 && !ZSTD_isError(left));
    ZSTD_freeCCtx(context);
    frame.truncate(qsizetype(out.pos));
    return frame;
}

// A frame header that claims 3 GiB of content, followed by one empty last block.
QByteArray frameClaimingThreeGiB()
{
    QByteArray frame("\x28\xB5\x2F\xFD", 4);
    frame.append(char(0xE0)); // 8-byte content size, single segment, no checksum
    // Widened before the shift, since 3 << 30 does not fit in an int. The loop writes the low byte
    // first: 00 00 00 C0 00 00 00 00.
    const quint64 size = quint64(3) << 30;
    for (int i = 0; i < 8; ++i)
        frame.append(char((size >> (8 * i)) & 0xFF));
    // The length is given because the text holds zero bytes, at which a plain conversion would
    // stop.
    frame.append(QByteArray("\x01\x00\x00", 3));
    return frame;
}

} // namespace

class TestCompression : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void refusesBadFrames_data();
    void refusesBadFrames();
    void frameLengthFindsTheEndOfEachFrame();
};

void TestCompression::roundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<bool>("streamed");
    const QByteArray text = QStringLiteral("[东村]\r\nyy=东村\r\n").toUtf8().repeated(200);
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("settings text") << text << false;
    QTest::newRow("incompressible 300 KiB") << randomBytes(300 * 1024, 1) << false;
    // Larger than the first output step, so the output buffer has to grow.
    QTest::newRow("5 MiB of zeros") << QByteArray(5 << 20, '\0') << false;
    QTest::newRow("streamed frame, size unknown") << text << true;
    QTest::newRow("streamed 3 MiB, size unknown") << randomBytes(3 << 20, 2) << true;
}

void TestCompression::roundTrip()
{
    QFETCH(QByteArray, plain);
    QFETCH(bool, streamed);
    const QByteArray frame = streamed ? streamedFrame(plain) : compress(plain);
    QVERIFY(!frame.isEmpty());
    // Confirms that the row tests what it claims: compress() states the size in the header, while
    // the streamed frame leaves it unknown.
    QCOMPARE(ZSTD_getFrameContentSize(frame.constData(), size_t(frame.size())),
             streamed ? ZSTD_CONTENTSIZE_UNKNOWN : quint64(plain.size()));
    const std::optional<QByteArray> restored = decompress(frame);
    QVERIFY(restored.has_value());
    QCOMPARE(restored->size(), plain.size());
    QVERIFY(*restored == plain);
}

void TestCompression::refusesBadFrames_data()
{
    QTest::addColumn<QByteArray>("input");
    const QByteArray frame = compress(randomBytes(64 * 1024, 3) + QByteArray(64 * 1024, 'a'));
    QByteArray corrupt = frame;
    // The random half hardly shrinks and comes first, so the middle of the frame falls among its
    // bytes, well away from the header.
    corrupt[frame.size() / 2] = char(corrupt.at(frame.size() / 2) ^ 0x40);
    QTest::newRow("empty input") << QByteArray();
    QTest::newRow("not a frame") << QByteArray("SQLite format 3\0", 16);
    QTest::newRow("flipped byte inside") << corrupt;
    QTest::newRow("cut off") << frame.left(frame.size() - 5);
    QTest::newRow("header only") << frame.left(6);
    QTest::newRow("bytes after the frame") << frame + QByteArray("qmvsep");
    // zstd's own one-call decompression accepts frames in a row, so decompress() has to refuse the
    // second one itself.
    QTest::newRow("two frames") << frame + frame;
    // Well formed by the zstd format, with a length of 2 and the bytes "xy", but it carries no
    // compressed content.
    QTest::newRow("skippable frame") << QByteArray("\x50\x2A\x4D\x18\x02\x00\x00\x00xy", 10);
    QTest::newRow("claims 3 GiB") << frameClaimingThreeGiB();
}

void TestCompression::refusesBadFrames()
{
    QFETCH(QByteArray, input);
    QVERIFY(!decompress(input).has_value());
}

void TestCompression::frameLengthFindsTheEndOfEachFrame()
{
    // A separator placed between frames is found by frame length even when the compressed
    // bytes themselves contain it.
    const QByteArray first = compress(QByteArray("qmvsep").repeated(3));
    // Guards the premise: if the compressed bytes did not contain the separator, the case would
    // prove nothing.
    QVERIFY(first.contains("qmvsep"));
    const QByteArray second = compress(QByteArray("second"));
    const QByteArray joined = first + "qmvsep" + second + "qmvsep";
    QCOMPARE(frameLength(joined), std::optional<qsizetype>(first.size()));
    // Skips the first frame and the six bytes of the separator.
    const qsizetype next = first.size() + 6;
    QCOMPARE(frameLength(QByteArrayView(joined).sliced(next)),
             std::optional<qsizetype>(second.size()));
    QCOMPARE(frameLength(QByteArrayView("qmvsep")), std::nullopt);
}

QTEST_GUILESS_MAIN(TestCompression)
#include "test_compression.moc"
