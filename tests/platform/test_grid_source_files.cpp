// Grid tables saved to and loaded from grid files, and files that must be refused.
#include "platform/grid_source.h"
#include "tests/platform/grid_source_fixture.h"
#include "tests/support/grid_state.h"
#include "tests/support/test_files.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// A grid file around the payload, with a correct digest.
QByteArray gridFile(const QByteArray& payload, quint32 version = 1)
{
    // The eight bytes are the seven letters and the terminating zero of the literal. With the
    // version (4), the payload size (8) and the digest (32) the header takes 52 bytes, which the
    // offsets in badFilesAreRefused_data() rely on.
    QByteArray bytes("TLBGRID", 8);
    char number[8];
    qToBigEndian<quint32>(version, number);
    bytes.append(number, 4);
    qToBigEndian<quint64>(quint64(payload.size()), number);
    bytes.append(number, 8);
    // The digest covers the payload alone. A changed version or size is not caught by it and needs
    // a check of its own.
    bytes.append(QCryptographicHash::hash(payload, QCryptographicHash::Sha256));
    bytes.append(payload);
    return bytes;
}

QByteArray words(std::initializer_list<quint32> values)
{
    QByteArray bytes;
    // QDataStream writes a quint32 as four big-endian bytes with no length in front, so the result
    // is the bare sequence of numbers.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const quint32 v : values)
        out << v;
    return bytes;
}

} // namespace

class TestGridSourceFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void saveAndLoadRestoreEverything();
    void unreachablePathsFail();
    void badFilesAreRefused_data();
    void badFilesAreRefused();

private:
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // A table with every kind of content, saved to a file.
    QByteArray richFile();

    QTemporaryDir m_dir;
    QString m_richState; // the table behind richFile()
};

// Also sets m_richState, so a test has to call this before it compares with that state. Returns an
// empty array when saving fails.
QByteArray TestGridSourceFiles::richFile()
{
    GridSource grid;
    grid.newTable(5, 4);
    // The quoted field in the second line holds a line break and must end up as one cell, (2, 4).
    // The third line has a character outside the Basic Multilingual Plane, which takes two UTF-16
    // units in a QString.
    grid.pasteText(1, 1,
                   QStringLiteral("执 行  日  期\t\t 月  利  率‰\t备      注\n"
                                  "2008年8月8日\t\t5.1\t\"两行\n备注\"\n"
                                  "\t𠀀村\t\t"));
    grid.setCellText(5, 4, QStringLiteral("末"));
    grid.setHeaderRows(1);
    grid.setHeaderColumns(1);
    grid.setColumnWidth(1, 1, 250);
    grid.setColumnWidth(3, 2, 180);
    grid.setRowHeight(2, 3, 60);
    grid.setInputFormat(GridBlock{2, 1, 4, 1}, CellFormat::DateTime);
    grid.setInputFormat(GridBlock{2, 3, 4, 1}, CellFormat::Float);
    grid.setAlignment(GridBlock{1, 1, 1, 4}, 5);
    grid.setBackground(GridBlock{1, 1, 1, 4}, 0xFFC0C0C0);
    // The alpha value 0x80 is there so that a file format dropping the alpha channel would be
    // noticed.
    grid.setForeground(GridBlock{3, 2, 2, 3}, 0x80FF0000);
    // Cell (5, 1) gets the double line here and the single one from the next call, so it holds
    // both, while (5, 2) holds only the single line.
    grid.setDiagonal(GridBlock{5, 1, 1, 1}, diagonal::Double);
    grid.setDiagonal(GridBlock{5, 1, 1, 2}, diagonal::Single);
    grid.setCellType(GridBlock{4, 4, 2, 1}, 3);
    grid.merge(GridBlock{1, 1, 1, 2});
    grid.merge(GridBlock{4, 2, 2, 2});
    const QString path = file(QStringLiteral("rich.grd"));
    // QVERIFY returns without a value and cannot be used in a function that returns one, so the
    // callers check for an empty result.
    if (!grid.save(path))
        return {};
    m_richState = gridState(grid);
    return readBytes(path);
}

void TestGridSourceFiles::saveAndLoadRestoreEverything()
{
    const QByteArray bytes = richFile();
    QVERIFY(!bytes.isEmpty());
    // Rate tables are grid files without an extension.
    const QString path = file(QStringLiteral("利率表1"));
    writeBytes(path, bytes);

    GridSource loaded;
    // Loading starts from a table with other content and another size, so anything that survives
    // from it shows up in the state comparison.
    loaded.newTable(2, 2);
    loaded.setCellText(1, 1, QStringLiteral("old"));
    QSignalSpy reset(&loaded, &GridSource::reset);
    QString error;
    QVERIFY2(loaded.load(path, &error), qPrintable(error));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(gridState(loaded), m_richState);
    QCOMPARE(loaded.cellText(2, 4), QStringLiteral("两行\n备注"));
    QCOMPARE(loaded.cellText(3, 2), QStringLiteral("𠀀村"));
    QCOMPARE(loaded.style(5, 1).diagonal, diagonal::Both);
    QCOMPARE(loaded.style(5, 2).diagonal, diagonal::Single);

    // Saving the loaded table gives the same bytes: nothing was lost or added on the way.
    const QString again = file(QStringLiteral("again.grd"));
    QVERIFY(loaded.save(again));
    QCOMPARE(readBytes(again), bytes);

    // Loading a table without rows or columns over the full one must clear everything, including
    // merges, styles and header counts.
    GridSource empty;
    QVERIFY(empty.save(file(QStringLiteral("empty.grd"))));
    QVERIFY(loaded.load(file(QStringLiteral("empty.grd"))));
    QCOMPARE(gridState(loaded), gridState(empty));
}

void TestGridSourceFiles::unreachablePathsFail()
{
    GridSource grid;
    grid.newTable(1, 1);
    QString error;
    QVERIFY(!grid.save(file(QStringLiteral("no/such/folder/x.grd")), &error));
    // Only the beginning of the message is compared, so the text after it may vary.
    QVERIFY(error.startsWith(QStringLiteral("无法写入表格文件")));

    const QString before = gridState(grid);
    QVERIFY(!grid.load(file(QStringLiteral("利率表9")), &error));
    QVERIFY(error.startsWith(QStringLiteral("无法打开表格文件")));
    QCOMPARE(gridState(grid), before);
}

void TestGridSourceFiles::badFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    // Most cases below alter a copy of this valid file at one place, so that the refusal can be
    // traced to that change.
    const QByteArray good = richFile();
    QVERIFY(!good.isEmpty());
    const QString truncated = QStringLiteral("表格文件不完整");
    const QString damaged = QStringLiteral("表格文件已损坏");

    QTest::newRow("empty file") << QByteArray() << QStringLiteral("表格文件是空的");
    QTest::newRow("foreign file") << QByteArray("PK\x03\x04 a zip archive")
                                  << QStringLiteral("不是表格文件");
    // Shares "TLBGR" with the real mark and differs in the sixth letter. The next case has only
    // those five letters and counts as cut off, because nothing in it contradicts the mark.
    QTest::newRow("foreign file with the name's first letters")
        << QByteArray("TLBGRAPH and more") << QStringLiteral("不是表格文件");
    QTest::newRow("cut inside the magic") << good.left(5) << truncated;
    // Byte 30 lies within the digest, which takes bytes 20 to 51.
    QTest::newRow("cut inside the header") << good.left(30) << truncated;
    QTest::newRow("header only") << good.left(52) << truncated;
    QTest::newRow("cut in the middle") << good.left(good.size() / 2) << truncated;
    QTest::newRow("one byte short") << good.chopped(1) << truncated;
    // The size in the header no longer matches the length of the file. Too few bytes read as
    // incomplete, too many as damaged.
    QTest::newRow("one byte too many") << good + QByteArray(1, '\0') << damaged;

    QByteArray flipped = good;
    // Counts back from the end to land in the payload, which starts at byte 52; the file needs at
    // least 92 bytes for that.
    flipped[flipped.size() - 40] = char(flipped.at(flipped.size() - 40) ^ 0x01);
    QTest::newRow("a flipped bit in the payload") << flipped << damaged;
    QByteArray digest = good;
    digest[25] = char(digest.at(25) ^ 0x80);
    QTest::newRow("a flipped bit in the digest") << digest << damaged;

    QByteArray newer = good;
    // The version is big-endian in bytes 8 to 11, so byte 11 is its lowest one and the file now
    // claims version 2. The digest still matches, so only the version check can refuse it.
    newer[11] = 2;
    QTest::newRow("a newer version")
        << newer << QStringLiteral("表格文件的版本太新，请使用新版程序打开");
    QByteArray zero = good;
    zero[11] = 0;
    QTest::newRow("version 0") << zero << damaged;

    // Files with a sound header and digest whose payload is not sound.
    QTest::newRow("absurd size") << gridFile(words({100000, 100000, 0, 0}))
                                 << QStringLiteral("表格的行列数超出允许的范围");
    QTest::newRow("too many columns")
        << gridFile(words({1, 20000, 0, 0})) << QStringLiteral("表格的行列数超出允许的范围");
    // A million rows pass the range check, as the different message shows, but a payload of 24
    // bytes cannot describe them.
    QTest::newRow("rows the file cannot hold")
        << gridFile(words({1000000, 10, 0, 0, 0, 0})) << damaged;
    QTest::newRow("header rows beyond the table")
        << gridFile(words({1, 1, 2, 0, 0, 0, 0, 0, 0})) << damaged;
    // 0x7FFFFFF0 is still positive as a signed 32-bit number, so a check for negative lengths
    // would not stop it; it has to be compared with the bytes that remain.
    QTest::newRow("a text longer than the file")
        << gridFile(words({1, 1, 0, 0, 0, 0, 1, 0x7FFFFFF0, 0, 0})) << damaged;
    QTest::newRow("more fields than columns")
        << gridFile(words({1, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0})) << damaged;
    QTest::newRow("an unknown input format")
        << gridFile(words({1, 1, 0, 0, 0, 0, 0, 1, 1, 2, 1, 0, 9, 0, 0, 0, 0}) +
                    words({2, 0, 0, 0, 0, 0, 0, 0}))
        << damaged;
    // Both merges fit in the 3 by 3 table. The first covers rows and columns 1 to 2, the second 2
    // to 3, and they share cell (2, 2).
    QTest::newRow("overlapping merges")
        << gridFile(words({3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 2, 2, 2, 2, 2, 2})) << damaged;
    // The merge starts at the last cell and spans two rows, so it reaches row 3 of a table with
    // two.
    QTest::newRow("a merge outside the table")
        << gridFile(words({2, 2, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 1})) << damaged;
    // gridFile() counts the extra number in the size and the digest, so only reading the payload
    // to its end reveals it.
    QTest::newRow("trailing bytes in the payload")
        << gridFile(words({0, 0, 0, 0, 0, 0, 0, 0, 7})) << damaged;
}

void TestGridSourceFiles::badFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    const QString path = file(QStringLiteral("bad.grd"));
    writeBytes(path, bytes);

    GridSource grid;
    // The table has content and a style before the attempt. A refused file must leave all of it in
    // place and send no reset, so nothing may be replaced before the file has been checked
    // completely.
    fillLetters(grid);
    grid.setInputFormat(GridBlock{1, 1, 4, 1}, CellFormat::DateTime);
    const QString before = gridState(grid);
    QSignalSpy reset(&grid, &GridSource::reset);
    QString error;
    QVERIFY(!grid.load(path, &error));
    QTEST(error, "error");
    QCOMPARE(gridState(grid), before);
    QCOMPARE(reset.count(), 0);
}

QTEST_GUILESS_MAIN(TestGridSourceFiles)
#include "test_grid_source_files.moc"
