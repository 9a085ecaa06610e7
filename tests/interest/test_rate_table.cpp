/*
 * Checks how a rate table gets from a grid to date and rate rows, first straight from a grid in
 * memory, then from files in a data directory, and last through a cache. Tables are written with
 * GridSource::save, so the reader meets real files, and are compared as short texts. The file
 * tests tell a missing table, which is simply empty, from a damaged one, which is flagged as well.
 * The cache tests count loads and file checks, and they set modification times by hand, so the
 * order of saving, setting the time and looking up matters.
 */
#include "interest/rate_table.h"
#include "platform/grid_source.h"
#include "tests/support/test_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Rows of a grid given as "column 1|column 2|column 3|…".
void fillGrid(GridSource& grid, const QStringList& rows)
{
    // Cells count from 1, so cell 0 of the split text goes to column 1. Cells a row does not give
    // stay as newTable made them.
    grid.newTable(int(rows.size()), 4);
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList cells = rows[row].split(u'|');
        for (int column = 0; column < cells.size(); ++column)
            grid.setCellText(row + 1, column + 1, cells[column]);
    }
}

// "2012-01-01 7" per row, so that a mismatch shows which row differs.
QStringList describe(const RateTable& table)
{
    // QString::number gives the shortest form at six digits, so a rate of 7 reads 7 and not 7.0.
    // The expected texts rely on that.
    QStringList rows;
    for (const RateSegment& row : table.rows)
        rows << row.date.toString(Qt::ISODate) + u' ' + QString::number(double(row.rate));
    return rows;
}

// A QVERIFY2 that fails here marks the test as failed but returns only from this helper; the
// calling test goes on to its next line.
void saveTable(const QString& path, const QStringList& rows)
{
    GridSource grid;
    fillGrid(grid, rows);
    QString error;
    QVERIFY2(grid.save(path, &error), qPrintable(error));
}

// Must follow saveTable, because saving the file sets its time anew. Fixed times keep the cache
// tests independent of how finely the file system records them.
void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

class TestRateTable : public QObject
{
    Q_OBJECT

private slots:
    void rowsFromGrid_data();
    void rowsFromGrid();
    void readingFromTheDataDirectory();
    void damagedFilesAreToldFromMissingOnes_data();
    void damagedFilesAreToldFromMissingOnes();
    void cacheParsesOnceAndReloadsChangedFiles();
    void passLooksAtEachFileOnce();
};

void TestRateTable::rowsFromGrid_data()
{
    QTest::addColumn<QStringList>("grid");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("both date forms, remarks and column 2 ignored")
        << QStringList{QStringLiteral("20080808|x|5.1|调整"), QStringLiteral("2012年3月1日||7.2")}
        << QStringList{QStringLiteral("2008-08-08 5.1"), QStringLiteral("2012-03-01 7.2")};
    // The first incomplete row is the end of the table, even with complete rows below it: the rate
    // 9 of 1 April is dropped.
    QTest::newRow("an empty rate ends the table before a complete row")
        << QStringList{QStringLiteral("20120101||7"), QStringLiteral("20120301||"),
                       QStringLiteral("20120401||9")}
        << QStringList{QStringLiteral("2012-01-01 7")};
    QTest::newRow("an empty date ends the table")
        << QStringList{QStringLiteral("20120101||7"), QStringLiteral("||8"),
                       QStringLiteral("20120401||9")}
        << QStringList{QStringLiteral("2012-01-01 7")};
    QTest::newRow("an incomplete first row gives no rows")
        << QStringList{QStringLiteral("20120101||"), QStringLiteral("20120301||8")}
        << QStringList();
    // Only an empty date cell ends the table. Text that is no date becomes 0100-01-01, and the
    // rows after it are still read.
    QTest::newRow("an unreadable date is the empty date and still counts")
        << QStringList{QStringLiteral("明年||7"), QStringLiteral("20120301||8")}
        << QStringList{QStringLiteral("0100-01-01 7"), QStringLiteral("2012-03-01 8")};
    // Full-width digits count as digits and the sign behind them is dropped, so ６.５‰ gives 6.5. 无
    // has no number and reads 0, but the cell is filled, so the row stays.
    QTest::newRow("a rate is its leading number; none reads 0")
        << QStringList{QStringLiteral("20120101||６.５‰"), QStringLiteral("20120301||无")}
        << QStringList{QStringLiteral("2012-01-01 6.5"), QStringLiteral("2012-03-01 0")};
    QTest::newRow("an empty grid") << QStringList() << QStringList();
}

void TestRateTable::rowsFromGrid()
{
    QFETCH(QStringList, grid);
    QFETCH(QStringList, expected);

    GridSource source;
    fillGrid(source, grid);
    QCOMPARE(describe(rateTableFromGrid(source)), expected);
}

void TestRateTable::readingFromTheDataDirectory()
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("利率表1");
    saveTable(QDir(dir.path()).filePath(name), {QStringLiteral("20120101||7")});
    writeBytes(QDir(dir.path()).filePath(QStringLiteral("利率表2")), "not a grid file");

    QCOMPARE(describe(readRateTable(dir.path(), name)),
             QStringList{QStringLiteral("2012-01-01 7")});
    // An empty name, a missing file and a file that is no grid all give a table without rows; none
    // of them stops the caller.
    QVERIFY(readRateTable(dir.path(), QString()).rows.isEmpty());
    QVERIFY(readRateTable(dir.path(), QStringLiteral("利率表3")).rows.isEmpty());
    QVERIFY(readRateTable(dir.path(), QStringLiteral("利率表2")).rows.isEmpty());
}

void TestRateTable::damagedFilesAreToldFromMissingOnes_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::addColumn<bool>("damaged");

    // The folder is needed only to obtain the bytes of a sound file. The rows carry the bytes
    // themselves, so it may vanish when this function ends.
    QTemporaryDir dir;
    const QString soundPath = QDir(dir.path()).filePath(QStringLiteral("sound"));
    saveTable(soundPath, {QStringLiteral("20120101||7"), QStringLiteral("20120301||8")});
    const QByteArray sound = readBytes(soundPath);
    constexpr int kHeader = 52; // magic, version, payload length, digest of the payload
    const QByteArray payload = sound.mid(kHeader);
    // Puts a changed payload under a header that matches it, so that the reader's checks of length
    // and digest pass and only the content is left to object to. The digest fills bytes 20 to 51,
    // the length bytes 12 to 19 with the highest byte first: a size of 300, which is 0x012c, puts
    // 0x2c in byte 19 and 0x01 in byte 18.
    const auto withPayload = [&](QByteArray changed) {
        QByteArray file = sound.left(kHeader);
        file.replace(20, 32, QCryptographicHash::hash(changed, QCryptographicHash::Sha256));
        file.replace(12, 8, QByteArray(8, '\0'));
        for (int i = 0; i < 8; ++i)
            file[19 - i] = char((quint64(changed.size()) >> (8 * i)) & 0xff);
        return file + changed;
    };
    // The payload begins with its row count in four bytes, highest first; 0x03e8 is 1000, while
    // the table has 2 rows.
    QByteArray moreRows = payload;
    moreRows.replace(0, 4, QByteArray("\0\0\x03\xe8", 4)); // 1000 rows claimed

    QTest::newRow("a sound table") << sound << false;
    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("garbage") << QByteArray("利率表 7‰ from 2012").repeated(20) << true;
    QTest::newRow("a sound header over garbage")
        << sound.left(kHeader) + QByteArray(payload.size(), 'x') << true;
    QTest::newRow("cut off") << sound.left(sound.size() - 3) << true;
    QTest::newRow("counts that do not fit its bytes") << withPayload(moreRows) << true;
    // The counterpart of the row above: it shows that withPayload itself yields a readable file,
    // so the other is rejected for its counts alone.
    QTest::newRow("its payload sealed anew unchanged") << withPayload(payload) << false;
    // QByteArray("") is empty but not null. The test leaves out the file only for a null array, so
    // this row writes a file of 0 bytes, which counts as damaged.
    QTest::newRow("an empty file") << QByteArray("") << true;
}

void TestRateTable::damagedFilesAreToldFromMissingOnes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, damaged);
    QTemporaryDir dir;
    const QString name = QStringLiteral("利率表1");
    if (!bytes.isNull())
        writeBytes(QDir(dir.path()).filePath(name), bytes);

    const RateTable read = readRateTable(dir.path(), name);
    QCOMPARE(read.damaged, damaged);
    QCOMPARE(read.rows.size(), damaged || bytes.isNull() ? 0 : 2);
    // The flag must also survive the way through the cache within a pass, not just a direct read.
    RateTableCache cache;
    cache.beginPass();
    QCOMPARE(cache.table(dir.path(), name).damaged, damaged);
    QCOMPARE(damagedRateTableText(name), QStringLiteral("利率表1已损坏，无法读取"));
}

void TestRateTable::cacheParsesOnceAndReloadsChangedFiles()
{
    QTemporaryDir dir;
    const QString first = QStringLiteral("利率表1");
    const QString second = QStringLiteral("利率表2");
    const QString firstPath = QDir(dir.path()).filePath(first);
    const QDateTime saved(QDate(2012, 1, 1), QTime(8, 0), Qt::UTC);
    saveTable(firstPath, {QStringLiteral("20120101||7")});
    setModified(firstPath, saved);

    RateTableCache cache;
    // Each lookup stands for one loan using the same table; a hundred of them may parse the file
    // just once.
    for (int loan = 0; loan < 100; ++loan)
        QCOMPARE(describe(cache.table(dir.path(), first)),
                 QStringList{QStringLiteral("2012-01-01 7")});
    QCOMPARE(cache.loadCount(), 1);

    // The same size with a new modification time is read again.
    saveTable(firstPath, {QStringLiteral("20120101||8")});
    setModified(firstPath, saved.addSecs(60));
    QCOMPARE(describe(cache.table(dir.path(), first)), QStringList{QStringLiteral("2012-01-01 8")});
    QCOMPARE(cache.loadCount(), 2);

    // A new size under the old modification time is read again as well.
    saveTable(firstPath, {QStringLiteral("20120101||8"), QStringLiteral("20120301||9")});
    // Sets the same time as before the save, so the size is the only sign that the file has
    // changed.
    setModified(firstPath, saved.addSecs(60));
    QCOMPARE(describe(cache.table(dir.path(), first)).size(), 2);
    QCOMPARE(cache.loadCount(), 3);

    // A missing table gives no rows until it is saved; no name never looks for a file.
    QVERIFY(cache.table(dir.path(), second).rows.isEmpty());
    QVERIFY(cache.table(dir.path(), QString()).rows.isEmpty());
    QCOMPARE(cache.loadCount(), 3);
    saveTable(QDir(dir.path()).filePath(second), {QStringLiteral("20110101||6")});
    QCOMPARE(describe(cache.table(dir.path(), second)),
             QStringList{QStringLiteral("2011-01-01 6")});
    QCOMPARE(describe(cache.table(dir.path(), first)).size(), 2);
    // Three loads of the first table and one of the second; looking up the unchanged first table
    // again adds none.
    QCOMPARE(cache.loadCount(), 4);

    // A deleted table is no longer served from the cache.
    QVERIFY(QFile::remove(firstPath));
    QVERIFY(cache.table(dir.path(), first).rows.isEmpty());
}

void TestRateTable::passLooksAtEachFileOnce()
{
    QTemporaryDir dir;
    const QString first = QStringLiteral("利率表1");
    const QString firstPath = QDir(dir.path()).filePath(first);
    const QString missing = QStringLiteral("利率表9");
    const QDateTime saved(QDate(2012, 1, 1), QTime(8, 0), Qt::UTC);
    saveTable(firstPath, {QStringLiteral("20120101||7")});
    setModified(firstPath, saved);

    RateTableCache cache;
    cache.beginPass();
    for (int loan = 0; loan < 100; ++loan) {
        QCOMPARE(cache.table(dir.path(), first).rows.size(), 1);
        QVERIFY(cache.table(dir.path(), missing).rows.isEmpty());
    }
    // Two names, two checks in 200 lookups. That a file is missing is remembered during the pass
    // as well, and it costs no load.
    QCOMPARE(cache.fileCheckCount(), 2);
    QCOMPARE(cache.loadCount(), 1);

    // A table saved during the pass is taken up by the next pass, not by this one.
    saveTable(firstPath, {QStringLiteral("20120101||8")});
    setModified(firstPath, saved.addSecs(60));
    // Within a pass a table keeps its first reading, so all loans of one pass are reckoned with
    // the same rates. The new rate 8 appears only after endPass and a fresh beginPass.
    QCOMPARE(describe(cache.table(dir.path(), first)), QStringList{QStringLiteral("2012-01-01 7")});
    cache.endPass();
    cache.beginPass();
    QCOMPARE(describe(cache.table(dir.path(), first)), QStringList{QStringLiteral("2012-01-01 8")});
    QCOMPARE(cache.loadCount(), 2);
}

QTEST_GUILESS_MAIN(TestRateTable)
#include "test_rate_table.moc"
