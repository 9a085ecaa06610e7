#include "data/snapshot_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folders at the top of the data directory whose name is a date, sorted.
QStringList dayFolders(const QString& directory)
{
    QStringList names = QDir(directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    names.removeIf([](const QString& name) { return !name.endsWith(QStringLiteral("日")); });
    names.sort();
    return names;
}

} // namespace

class TestSnapshotFolders : public QObject
{
    Q_OBJECT

private slots:
    void folderName_data();
    void folderName();
    void snapshotOncePerDay();
    void noSnapshotWithoutLedger();
    void filesEarlierDaysOfTheMonth_data();
    void filesEarlierDaysOfTheMonth();
    void keepsFolderWhoseNameIsTaken();
    void removesScratchFilesOnly();
};

void TestSnapshotFolders::folderName_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("name");

    QTest::newRow("no leading zeros") << QDate(2012, 3, 5) << QStringLiteral("2012年3月5日");
    QTest::newRow("two-digit month and day")
        << QDate(2012, 12, 25) << QStringLiteral("2012年12月25日");
}

void TestSnapshotFolders::folderName()
{
    QFETCH(QDate, day);
    QFETCH(QString, name);
    QCOMPARE(snapshotFolderName(day), name);
}

void TestSnapshotFolders::snapshotOncePerDay()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const DataDir dir(temp.path());
    QVERIFY(writeFile(dir.path(QStringLiteral("lnbk.qmv")), "morning ledger"));
    QVERIFY(writeFile(dir.path(QStringLiteral("liushui.txt")), "journal"));
    QVERIFY(writeFile(dir.path(QStringLiteral("daik.qmv")), "settings"));

    const QDate day(2012, 3, 5);
    takeDailySnapshot(dir, day);
    const DataDir snapshot(dir.path(QStringLiteral("2012年3月5日")));
    QCOMPARE(dayFolders(dir.root()), QStringList{QStringLiteral("2012年3月5日")});
    QCOMPARE(QDir(snapshot.root()).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("liushui.txt"), QStringLiteral("lnbk.qmv")}));
    QCOMPARE(readFile(snapshot.path(QStringLiteral("lnbk.qmv"))), QByteArray("morning ledger"));

    // A later start the same day keeps the state of the morning.
    QVERIFY(writeFile(dir.path(QStringLiteral("lnbk.qmv")), "evening ledger"));
    QVERIFY(writeFile(dir.path(QStringLiteral("lnbk.edt")), "memo"));
    takeDailySnapshot(dir, day);
    QCOMPARE(readFile(snapshot.path(QStringLiteral("lnbk.qmv"))), QByteArray("morning ledger"));
    QVERIFY(!QFileInfo::exists(snapshot.path(QStringLiteral("lnbk.edt"))));

    takeDailySnapshot(dir, day.addDays(1));
    QCOMPARE(readFile(dir.path(QStringLiteral("2012年3月6日/lnbk.qmv"))),
             QByteArray("evening ledger"));
    QCOMPARE(readFile(dir.path(QStringLiteral("2012年3月6日/lnbk.edt"))), QByteArray("memo"));
}

void TestSnapshotFolders::noSnapshotWithoutLedger()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const DataDir dir(temp.path());
    QVERIFY(writeFile(dir.path(QStringLiteral("liushui.txt")), "journal"));
    takeDailySnapshot(dir, QDate(2012, 3, 5));
    QCOMPARE(dayFolders(dir.root()), QStringList{});
}

void TestSnapshotFolders::filesEarlierDaysOfTheMonth_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("staying");
    QTest::addColumn<QStringList>("moved"); // into the folder of today's month

    QTest::newRow("1st of the month moves nothing")
        << QDate(2012, 3, 1)
        << QStringList{QStringLiteral("2012年2月28日"), QStringLiteral("2012年3月1日")}
        << QStringList{QStringLiteral("2012年2月28日"), QStringLiteral("2012年3月1日")}
        << QStringList{};
    QTest::newRow("31st reaches back to day 1")
        << QDate(2012, 3, 31)
        << QStringList{QStringLiteral("2012年3月1日"), QStringLiteral("2012年3月30日"),
                       QStringLiteral("2012年3月31日")}
        << QStringList{QStringLiteral("2012年3月31日")}
        << QStringList{QStringLiteral("2012年3月1日"), QStringLiteral("2012年3月30日")};
    QTest::newRow("other months and years stay")
        << QDate(2012, 3, 10)
        << QStringList{QStringLiteral("2012年2月5日"), QStringLiteral("2011年3月5日"),
                       QStringLiteral("2012年3月5日")}
        << QStringList{QStringLiteral("2011年3月5日"), QStringLiteral("2012年2月5日")}
        << QStringList{QStringLiteral("2012年3月5日")};
}

void TestSnapshotFolders::filesEarlierDaysOfTheMonth()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, staying);
    QFETCH(QStringList, moved);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const DataDir dir(temp.path());
    for (const QString& folder : folders)
        QVERIFY(QDir(dir.root()).mkdir(folder));

    fileSnapshotFolders(dir, today);

    for (int month = 1; month <= 12; ++month)
        QVERIFY(QFileInfo(dir.path(QString::number(month))).isDir());
    QCOMPARE(dayFolders(dir.root()), staying);
    QCOMPARE(dayFolders(dir.path(QString::number(today.month()))), moved);
}

void TestSnapshotFolders::keepsFolderWhoseNameIsTaken()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const DataDir dir(temp.path());
    // Last year's snapshot of the same day holds the name in the month folder.
    QVERIFY(QDir().mkpath(dir.path(QStringLiteral("3/2012年3月5日"))));
    QVERIFY(writeFile(dir.path(QStringLiteral("3/2012年3月5日/lnbk.qmv")), "older"));
    QVERIFY(QDir().mkpath(dir.path(QStringLiteral("2012年3月5日"))));
    QVERIFY(writeFile(dir.path(QStringLiteral("2012年3月5日/lnbk.qmv")), "newer"));

    fileSnapshotFolders(dir, QDate(2012, 3, 6));

    QCOMPARE(readFile(dir.path(QStringLiteral("3/2012年3月5日/lnbk.qmv"))), QByteArray("older"));
    QCOMPARE(readFile(dir.path(QStringLiteral("2012年3月5日/lnbk.qmv"))), QByteArray("newer"));

    // Even an empty folder of that name is not replaced.
    QVERIFY(QDir().mkpath(dir.path(QStringLiteral("3/2012年3月4日"))));
    QVERIFY(QDir().mkpath(dir.path(QStringLiteral("2012年3月4日"))));
    QVERIFY(writeFile(dir.path(QStringLiteral("2012年3月4日/lnbk.qmv")), "kept"));
    fileSnapshotFolders(dir, QDate(2012, 3, 6));
    QCOMPARE(readFile(dir.path(QStringLiteral("2012年3月4日/lnbk.qmv"))), QByteArray("kept"));
}

void TestSnapshotFolders::removesScratchFilesOnly()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const DataDir dir(temp.path());
    const QStringList scratch{QStringLiteral("ddd.dd"),   QStringLiteral("ddd.edt"),
                              QStringLiteral("xdqd.qmv"), QStringLiteral("xdqd.edt"),
                              QStringLiteral("lsk.qmv"),  QStringLiteral("xdkm.qmv"),
                              QStringLiteral("xdkm.edt")};
    const QStringList kept{QStringLiteral("lnbk.qmv"), QStringLiteral("lnbk.edt"),
                           QStringLiteral("daik.qmv"), QStringLiteral("liushui.txt"),
                           QStringLiteral("lnbk1.qmv")};
    for (const QString& name : scratch + kept)
        QVERIFY(writeFile(dir.path(name), "x"));

    removeScratchFiles(dir);
    removeScratchFiles(dir); // nothing left to delete is no failure

    QStringList left = QDir(dir.root()).entryList(QDir::Files);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(left, expected);
}

QTEST_GUILESS_MAIN(TestSnapshotFolders)
#include "test_snapshot_folders.moc"
