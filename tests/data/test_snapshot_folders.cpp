/*
 * Runs the daily snapshot, the filing of day folders by month and the removal of scratch files on
 * temporary data directories, and compares the files and folders left behind. Most slots use short
 * text files in place of tables, since only names, places and bytes matter there. Two use real
 * ledgers: one left half-written by a killed child process, one without a password. For the first,
 * the child is forked only after the parent's store is closed, and it is dead and reaped before
 * the snapshot is taken.
 */
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/snapshot_folders.h"
#include "data/table_keys.h"
#include "tests/support/disk_space_left.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Replaces what the file held before. True only when the file opened and took all the bytes, so
// callers check it before relying on the content.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, so a comparison proves that the file exists only
// when the expected bytes are not empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folders at the top of the data directory whose name is a date, sorted.
QStringList dayFolders(const QString& directory)
{
    QStringList names = QDir(directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Judges by the last character alone, which leaves out the month folders named 1 to 12.
    names.removeIf([](const QString& name) { return !name.endsWith(QStringLiteral("日")); });
    // The order is by text and not by date: the 10th comes before the 5th, because "1" sorts
    // before "5". Expected lists have to be written in this order.
    names.sort();
    return names;
}

// Loans whose photos together are more than the engine's page cache holds.
constexpr int kLoans = 24;

// With 24 loans at 128 KiB each, the photos come to 3 MiB.
QByteArray photo(char fill)
{
    return QByteArray(128 * 1024, fill);
}

// Gives every loan another photo in one transaction. The engine writes changed pages into the
// ledger file before the commit, keeping their old contents in the journal; then the writer
// says so on progress and waits to be killed.
[[noreturn]] void rewriteUntilKilled(const QString& directory, int progress)
{
    RecordStore store;
    // Leaves with _exit because this runs in a forked copy of the test process: a normal exit
    // would run the handlers and static destructors copied from the parent.
    if (!ledger::open(store, directory) || !store.begin())
        _exit(2);
    // Records count from 1, so the last one is recordCount() itself. Both name and photo are
    // changed, so either would give away an uncommitted write in the snapshot.
    for (int record = ledger::kFirstLoan; record <= store.recordCount(); ++record) {
        if (!store.goTo(record) ||
            !store.modify({{ledger::名, QStringLiteral("未记")}, {ledger::相片1, photo('b')}}))
            _exit(3);
    }
    // The byte is sent only after every loan has been changed and with the transaction still open,
    // so the parent kills the writer between its writes and a commit that never comes.
    if (write(progress, "x", 1) != 1)
        _exit(4);
    // pause returns after a handled signal, hence the loop. Returning from here would destroy the
    // store and end the transaction in an orderly way, which is what the test must avoid.
    for (;;)
        pause();
}

// The engine's own check of a table file, opened without writing: "ok" when it is whole.
QString integrityCheck(const QString& path, const QString& password)
{
    // When the file does not open, the reason takes the place of the report, so a failed
    // comparison with "ok" shows why.
    RecordStore store;
    return store.open(path, QStringLiteral("t"), password, Access::ReadOnly)
               ? store.integrityReport()
               : store.lastError();
}

} // namespace

// Qt Test takes the rows for a slot from the slot of the same name ending in _data. Each slot that
// touches files makes its own temporary directory, so none depends on what another left behind.
class TestSnapshotFolders : public QObject
{
    Q_OBJECT

private slots:
    void folderName_data();
    void folderName();
    void snapshotOncePerDay();
    void noSnapshotWithoutLedger();
    void snapshotThatDoesNotFitIsTriedAgain_data();
    void snapshotThatDoesNotFitIsTriedAgain();
    void snapshotOfLedgerKilledMidWrite();
    void snapshotOfUnprotectedLedgerIsEnciphered();
    void filesEarlierDaysOfTheMonth_data();
    void filesEarlierDaysOfTheMonth();
    void keepsFolderWhoseNameIsTaken();
    void removesScratchFilesOnly();
};

void TestSnapshotFolders::folderName_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("name");

    // Month and day are written as plain numbers, 3 and not 03; the slots below spell out folder
    // names in the same form.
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
    // This ledger is plain text and no table, and it still has to arrive in the snapshot byte for
    // byte.
    QVERIFY(writeFile(dir.path(QStringLiteral("lnbk.qmv")), "morning ledger"));
    QVERIFY(writeFile(dir.path(QStringLiteral("liushui.txt")), "journal"));
    QVERIFY(writeFile(dir.path(QStringLiteral("daik.qmv")), "settings"));

    const QDate day(2012, 3, 5);
    takeDailySnapshot(dir, day);
    const DataDir snapshot(dir.path(QStringLiteral("2012年3月5日")));
    QCOMPARE(dayFolders(dir.root()), QStringList{QStringLiteral("2012年3月5日")});
    // The settings file is not part of a snapshot: of the three files written, only the journal
    // and the ledger are copied.
    QCOMPARE(QDir(snapshot.root()).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("liushui.txt"), QStringLiteral("lnbk.qmv")}));
    QCOMPARE(readFile(snapshot.path(QStringLiteral("lnbk.qmv"))), QByteArray("morning ledger"));

    // A later start the same day keeps the state of the morning.
    QVERIFY(writeFile(dir.path(QStringLiteral("lnbk.qmv")), "evening ledger"));
    // A file that appears after the day's snapshot must not be added to it either, so a second
    // call leaves the folder entirely as it was.
    QVERIFY(writeFile(dir.path(QStringLiteral("lnbk.edt")), "memo"));
    takeDailySnapshot(dir, day);
    QCOMPARE(readFile(snapshot.path(QStringLiteral("lnbk.qmv"))), QByteArray("morning ledger"));
    QVERIFY(!QFileInfo::exists(snapshot.path(QStringLiteral("lnbk.edt"))));

    // The next day gets a folder of its own with the current state, including the memo that came
    // too late for the day before.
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
    // The journal alone would be copied beside a ledger, but without a ledger no folder is made
    // for it.
    QVERIFY(writeFile(dir.path(QStringLiteral("liushui.txt")), "journal"));
    takeDailySnapshot(dir, QDate(2012, 3, 5));
    QCOMPARE(dayFolders(dir.root()), QStringList{});
}

// A copy that fails part-way through (a nearly full disk) leaves no day folder, so the next start
// takes the day's snapshot once there is room again.
void TestSnapshotFolders::snapshotThatDoesNotFitIsTriedAgain_data()
{
    // Names the file that gets 64 KiB while the other gets 1 KiB. In the second row the ledger
    // already lies in the copy when the journal fails, so a partly filled folder has to be cleared
    // away.
    QTest::addColumn<QString>("tooBig");
    QTest::newRow("ledger") << QStringLiteral("lnbk.qmv");
    QTest::newRow("journal, copied last") << QStringLiteral("liushui.txt");
}

void TestSnapshotFolders::snapshotThatDoesNotFitIsTriedAgain()
{
    QFETCH(QString, tooBig);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const DataDir dir(temp.path());
    const QStringList names{QStringLiteral("lnbk.qmv"), QStringLiteral("liushui.txt")};
    for (const QString& name : names)
        QVERIFY(writeFile(dir.path(name), QByteArray(name == tooBig ? 64 * 1024 : 1024, 'x')));

    const QDate day(2012, 3, 5);
    QString error;
    {
        // 16 KiB of room takes the 1 KiB file but not the 64 KiB one. The limit ends with this
        // block, so the second attempt has room again.
        const DiskSpaceLeft nearlyFull(16 * 1024);
        QVERIFY(!takeDailySnapshot(dir, day, &error));
    }
    QVERIFY2(error.contains(tooBig), qPrintable(error));
    // Lists folders of any name and not just dates, so a half-made copy under a working name would
    // be noticed too.
    QCOMPARE(QDir(dir.root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

    // Succeeds only if the failed attempt left nothing that counts as the day's snapshot.
    QVERIFY2(takeDailySnapshot(dir, day, &error), qPrintable(error));
    for (const QString& name : names)
        QCOMPARE(readFile(dir.path(QStringLiteral("2012年3月5日/") + name)),
                 readFile(dir.path(name)));
}

// The last run was killed while it wrote the ledger: the file is half-written and its journal
// lies beside it. The day's snapshot must hold the ledger as last committed, whole, enciphered.
void TestSnapshotFolders::snapshotOfLedgerKilledMidWrite()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const DataDir dir(temp.path());
    {
        // The block closes this store before the fork below, because an SQLite connection must not
        // be carried into a child process.
        RecordStore store;
        QVERIFY(ledger::openOrCreate(store, dir.root()));
        Transaction tx(store);
        for (int loan = 1; loan <= kLoans; ++loan) {
            // The new record becomes the current one, which is the one that modify fills.
            QVERIFY(store.addBlankRecord());
            QVERIFY(store.modify(
                {{ledger::名, QStringLiteral("贷户%1").arg(loan)}, {ledger::相片1, photo('a')}}));
        }
        QVERIFY(tx.commit());
    }
    // The child reports over this pipe. Without it the parent could kill the child before anything
    // had been written to the ledger.
    int progress[2];
    QCOMPARE(pipe(progress), 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        close(progress[0]);
        // Does not return, so the child never reaches the parent's code below.
        rewriteUntilKilled(dir.root(), progress[1]);
    }
    // With the parent's own writing end closed, a child that stops early ends the pipe and read
    // gives 0. If it stayed open, read would wait forever.
    close(progress[1]);
    char byte = 0;
    const bool wrote = read(progress[0], &byte, 1) == 1;
    ::kill(child, SIGKILL);
    close(progress[0]);
    // Waits until the child is really gone, and with it its locks on the ledger, before the
    // snapshot opens the file.
    waitpid(child, nullptr, 0);
    // Checked only after the kill and the wait, so that a failure here does not leave the child
    // running.
    QVERIFY2(wrote, "the writer stopped before it wrote into the ledger");
    const QString journal = dir.path(filenames::Ledger) + QStringLiteral("-journal");
    // Confirms the starting state: a journal with content lies beside the ledger, so there is
    // something to roll back.
    QVERIFY(QFileInfo(journal).size() > 0);

    takeDailySnapshot(dir, QDate(2012, 3, 5));

    const DataDir snapshot(dir.path(QStringLiteral("2012年3月5日")));
    // Opened on its own in the snapshot folder, the ledger has to be whole without the journal
    // that lies in the data directory.
    QCOMPARE(integrityCheck(snapshot.path(filenames::Ledger), tablekeys::ledgerPassword()),
             QStringLiteral("ok"));
    QVERIFY(RecordStore::isEncrypted(snapshot.path(filenames::Ledger)));
    RecordStore store;
    QVERIFY2(ledger::open(store, snapshot.root()), qPrintable(store.lastError()));
    // One header record and 24 loans make 25.
    QCOMPARE(store.recordCount(), 1 + kLoans);
    for (int loan = 1; loan <= kLoans; ++loan) {
        QVERIFY(store.goTo(ledger::kHeaderRecord + loan));
        QCOMPARE(store.text(ledger::名), QStringLiteral("贷户%1").arg(loan));
        // All bytes must be the committed 'a'; a 'b' would come from the transaction that was cut
        // off.
        QVERIFY(store.bytes(ledger::相片1) == photo('a'));
    }
    // The working files of the snapshot have to be gone from the data directory.
    QCOMPARE(QDir(dir.root()).entryList({QStringLiteral("*.tmp")}, QDir::AllEntries),
             QStringList{});
}

// A ledger that lost its password (the program gives it back when it closes) is not copied in
// the clear.
void TestSnapshotFolders::snapshotOfUnprotectedLedgerIsEnciphered()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const DataDir dir(temp.path());
    {
        RecordStore store;
        // Created and opened without a password, which is the state this slot is about.
        QVERIFY(store.create(dir.path(filenames::Ledger), ledger::fieldDefs()));
        QVERIFY(store.open(dir.path(filenames::Ledger), ledger::kAlias));
        // Fills the header record's place, so that the loan added next becomes record kFirstLoan.
        QVERIFY(store.addBlankRecord());
        QVERIFY(store.addRecord({QStringLiteral("贷户")}));
    }
    takeDailySnapshot(dir, QDate(2012, 3, 5));

    const DataDir snapshot(dir.path(QStringLiteral("2012年3月5日")));
    QVERIFY(RecordStore::isEncrypted(snapshot.path(filenames::Ledger)));
    RecordStore store;
    // ledger::open is given no password here, so the snapshot has to open in the same way as the
    // ledger in the data directory.
    QVERIFY2(ledger::open(store, snapshot.root()), qPrintable(store.lastError()));
    QVERIFY(store.goTo(ledger::kFirstLoan));
    QCOMPARE(store.text(ledger::名), QStringLiteral("贷户"));
}

void TestSnapshotFolders::filesEarlierDaysOfTheMonth_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("staying");
    QTest::addColumn<QStringList>("moved"); // into the folder of today's month

    // On the 1st there is no earlier day in the month, and the folder from February is not taken
    // along.
    QTest::newRow("1st of the month moves nothing")
        << QDate(2012, 3, 1)
        << QStringList{QStringLiteral("2012年2月28日"), QStringLiteral("2012年3月1日")}
        << QStringList{QStringLiteral("2012年2月28日"), QStringLiteral("2012年3月1日")}
        << QStringList{};
    // The 1st and the 30th move, while the folder of today stays at the top.
    QTest::newRow("31st reaches back to day 1")
        << QDate(2012, 3, 31)
        << QStringList{QStringLiteral("2012年3月1日"), QStringLiteral("2012年3月30日"),
                       QStringLiteral("2012年3月31日")}
        << QStringList{QStringLiteral("2012年3月31日")}
        << QStringList{QStringLiteral("2012年3月1日"), QStringLiteral("2012年3月30日")};
    // Only the year and month of today count: the 5th of February and the 5th of March 2011 stay.
    // The staying folders are listed in text order, with 2011 first.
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

    // All twelve month folders have to exist after the call, even when nothing was moved into
    // them.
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

    // With the 6th as today, the folder of the 5th is due to move, but its name is taken in the
    // month folder. Both have to keep their own content; replacing or merging would lose a
    // snapshot.
    fileSnapshotFolders(dir, QDate(2012, 3, 6));

    QCOMPARE(readFile(dir.path(QStringLiteral("3/2012年3月5日/lnbk.qmv"))), QByteArray("older"));
    QCOMPARE(readFile(dir.path(QStringLiteral("2012年3月5日/lnbk.qmv"))), QByteArray("newer"));

    // Even an empty folder of that name is not replaced.
    QVERIFY(QDir().mkpath(dir.path(QStringLiteral("3/2012年3月4日"))));
    QVERIFY(QDir().mkpath(dir.path(QStringLiteral("2012年3月4日"))));
    QVERIFY(writeFile(dir.path(QStringLiteral("2012年3月4日/lnbk.qmv")), "kept"));
    // A POSIX rename silently replaces an empty target directory, so a failed rename cannot be
    // relied on to show that the name is taken.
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
    // The memo beside the ledger shows that the ending .edt alone is no reason to delete, and
    // lnbk1.qmv that a name merely close to a known one is left alone.
    const QStringList kept{QStringLiteral("lnbk.qmv"), QStringLiteral("lnbk.edt"),
                           QStringLiteral("daik.qmv"), QStringLiteral("liushui.txt"),
                           QStringLiteral("lnbk1.qmv")};
    for (const QString& name : scratch + kept)
        QVERIFY(writeFile(dir.path(name), "x"));

    removeScratchFiles(dir);
    removeScratchFiles(dir); // nothing left to delete is no failure

    // Both lists are sorted the same way, because kept is not in the order in which a directory is
    // listed.
    QStringList left = QDir(dir.root()).entryList(QDir::Files);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(left, expected);
}

QTEST_GUILESS_MAIN(TestSnapshotFolders)
#include "test_snapshot_folders.moc"
