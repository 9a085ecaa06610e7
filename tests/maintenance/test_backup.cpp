/*
 * Runs the backup command on a prepared data directory and checks where the sealed container ends
 * up, what it holds and what the officer is told. BackupFixture builds the directory and its run()
 * also checks that the command leaves the open table and record as they were. Drives, clock and
 * prompts are scripted, so a test sets them before run(). FailingDrive breaks one step of the copy
 * to the drive, and unkeyedTables searches folders for table files left without a password.
 * Containers are opened again with the key they were sealed with, and their tables are written out
 * and read.
 */
#include "data/ledger.h"
#include "data/long_work.h"
#include "data/settings_table.h"
#include "data/table_keys.h"
#include "maintenance/backup.h"
#include "maintenance/backup_seal.h"
#include "maintenance/maintenance_commands.h"
#include "platform/file_steps.h"
#include "platform/removable_drives.h"
#include "tests/support/data_dir_state.h"
#include "tests/support/empty_ledger.h"
#include "tests/support/test_files.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kVillages = "[青山]\r\nyy=青山\r\n";
const QByteArray kGeometry = "[main]\r\nleft=10\r\n";
const QStringList kLoans = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")};
const QString kUnit = QStringLiteral("青山信用社");
const QString kPassword = QStringLiteral("青山2026");

// What a backup sealed with the built-in key says once it is on the drive.
const QString kMovedUnderBuiltInKey =
    backup_texts::Moved + u'\n' + backup_seal_texts::SuggestPassword;

// A data directory as the program leaves it: a ledger of three loans on the second one, the
// settings table, the village list and the window geometry; and a removable drive.
struct BackupFixture : EmptyLedger
{
    BackupFixture() : EmptyLedger() {}

    // A temporary folder plays the removable drive. The backup does not see it until a test passes
    // its path to drives.set(), which is how the rows without a drive work.
    QTemporaryDir drive;
    ScriptedRemovableDrives drives;
    MaintenanceHost host;

    // Call this once, before run(). A failing QVERIFY returns from this method alone, though Qt
    // still marks the test as failed.
    void setUp()
    {
        for (const QString& name : kLoans)
            addLoan({{ledger::名, name}, {ledger::金, 1000.0}});
        QVERIFY(settings::createIfMissing(store, session.dataDir()));
        QVERIFY(settings::open(store, session.dataDir()));
        QVERIFY(settings::writeUnitName(store, kUnit));
        writeBytes(path(filenames::Villages), kVillages);
        writeBytes(path(filenames::WindowGeometry), kGeometry);
        // Goes back to the ledger after the work on the settings table. Record 3 is the second
        // loan, as the header is record 1, and run() expects this same position afterwards.
        QVERIFY(store.setCurrent(ledger::kAlias));
        QVERIFY(store.goTo(3));
        // The host keeps a pointer to the fixture's own list of drives, so it must not be used
        // once the fixture is gone.
        host.drives = &drives;
    }

    void run()
    {
        runBackup(session, host);
        // The position is checked after every outcome, including failed and cancelled backups: the
        // officer must find the same loan on screen.
        QCOMPARE(store.current(), ledger::kAlias);
        QCOMPARE(store.recordNumber(), 3);
    }
};

// A drive that fails one step of taking the backup: full part-way through the bytes, an error at
// the flush or at the rename, or a stick that keeps other bytes than it was given.
class FailingDrive : public FileSteps
{
public:
    // Takes the name of the step to break: write, garble, sync or move. With another name all
    // calls go through to FileSteps.
    explicit FailingDrive(QString step) : m_step(std::move(step)) {}

    bool write(const QString& path, const QByteArray& bytes, QString* error) const override
    {
        if (m_step == u"write") {
            // Half of the bytes really are written, so a truncated file exists on the drive and
            // the backup has to clear it away. The message is set afterwards, so that it replaces
            // whatever the real write reported.
            FileSteps::write(path, bytes.left(bytes.size() / 2), error);
            *error = QStringLiteral("No space left on device");
            return false;
        }
        if (m_step == u"garble") {
            QByteArray garbled = bytes;
            // Flips all bits of the middle byte, turning 0x41 into 0xBE for example, and reports
            // success. The length is unchanged, so only comparing the bytes read back can reveal
            // the damage.
            garbled[garbled.size() / 2] = char(~garbled[garbled.size() / 2]);
            return FileSteps::write(path, garbled, error);
        }
        return FileSteps::write(path, bytes, error);
    }
    bool sync(const QString& path, QString* error) const override
    {
        // By now the bytes have been written in full; the backup must still count as not moved,
        // because a failed flush does not guarantee that they reached the stick.
        if (m_step == u"sync") {
            *error = QStringLiteral("Input/output error");
            return false;
        }
        return FileSteps::sync(path, error);
    }
    bool move(const QString& from, const QString& to, QString* error) const override
    {
        // A failing rename leaves a complete file under its earlier name, which the backup has to
        // remove as well.
        if (m_step == u"move") {
            *error = QStringLiteral("Read-only file system");
            return false;
        }
        return FileSteps::move(from, to, error);
    }

private:
    QString m_step;
};

// Every file under the folders that starts like a table file without password, except the
// settings table, which is kept that way.
QStringList unkeyedTables(const QStringList& folders)
{
    QStringList found;
    for (const QString& folder : folders) {
        // Hidden files and subfolders are included, so that a leftover temporary table is found
        // wherever it lies below the folder.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The length 16 is given because the signature ends in a zero byte, at which a plain C
            // string would stop. An encrypted table does not begin with this readable text.
            if (it.fileName() != filenames::Settings &&
                readBytes(file).startsWith(QByteArray("SQLite format 3\0", 16)))
                found << file;
        }
    }
    return found;
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void nameFollowsTheDateTimeText_data();
    void nameFollowsTheDateTimeText();
    void containerGoesToTheDrive_data();
    void containerGoesToTheDrive();
    void failingDriveKeepsTheLocalCopy_data();
    void failingDriveKeepsTheLocalCopy();
    void sameSecondKeepsTheEarlierBackup();
    void failureLeavesNoContainer_data();
    void cancelledBackupWritesNothing_data();
    void cancelledBackupWritesNothing();
    void failureLeavesNoContainer();
};

// Zero hours, minutes or seconds are left out, as everywhere the program writes a date-time.
void TestBackup::nameFollowsTheDateTimeText_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("name");

    // 10:00:30 becomes 10时30秒 with no minutes between, and midnight leaves the date alone.
    QTest::newRow("no minutes") << naiveTime(2012, 3, 5, 10, 0, 30)
                                << QStringLiteral("U盘备份2012年3月5日10时30秒.bf");
    QTest::newRow("midnight") << naiveTime(2012, 3, 5, 0, 0, 0)
                              << QStringLiteral("U盘备份2012年3月5日.bf");
    QTest::newRow("last second") << naiveTime(2012, 12, 31, 23, 59, 59)
                                 << QStringLiteral("U盘备份2012年12月31日23时59分59秒.bf");
}

void TestBackup::nameFollowsTheDateTimeText()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, name);
    QCOMPARE(backupFileName(now), name);
}

void TestBackup::containerGoesToTheDrive_data()
{
    QTest::addColumn<QString>("drive"); // "writable" or "none"
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("onTheDrive");
    QTest::addColumn<QString>("password"); // the officer's login password; empty: none set

    // Without a login password the message also suggests setting one; in the next row the plain
    // Moved text is expected.
    QTest::newRow("drive") << QStringLiteral("writable") << QStringList{kMovedUnderBuiltInKey}
                           << true << QString();
    QTest::newRow("drive, login password")
        << QStringLiteral("writable") << QStringList{backup_texts::Moved} << true << kPassword;
    QTest::newRow("no drive") << QStringLiteral("none") << QStringList{backup_texts::NoDrive}
                              << false << QString();
    QTest::newRow("no drive, login password")
        << QStringLiteral("none") << QStringList{backup_texts::NoDrive} << false << kPassword;
}

void TestBackup::containerGoesToTheDrive()
{
    QFETCH(QString, drive);
    QFETCH(QStringList, messages);
    QFETCH(bool, onTheDrive);
    QFETCH(QString, password);

    BackupFixture f;
    // The clock fixes the file name looked for below, 10:20:30 giving 10时20分30秒.
    f.clock.set(naiveTime(2012, 3, 5, 10, 20, 30));
    f.setUp();
    // The empty text of the rows without a password has to be accepted too; it means that no
    // password is set.
    QVERIFY(f.session.loginPassword.set(password));
    if (drive == u"writable")
        f.drives.set({f.drive.path()});
    f.run();
    QCOMPARE(f.prompts.shownTexts(), messages);
    // Completion is reported exactly once, neither skipped nor repeated.
    QCOMPARE(f.prompts.works().front().percents.count(100), 1);

    const QString onDrive = f.drive.filePath(QStringLiteral("U盘备份2012年3月5日10时20分30秒.bf"));
    const QString inDataDir = f.path(filenames::Backup);
    // The container ends up in one place: on the drive with no copy in the data directory, or in
    // the data directory when there is no drive.
    QCOMPARE(QFile::exists(onDrive), onTheDrive);
    QCOMPARE(QFile::exists(inDataDir), !onTheDrive);

    // A login password seals the backup in place of the built-in key, which no longer opens it.
    const QByteArray container = readBytes(onTheDrive ? onDrive : inDataDir);
    // The kind of key can be told from the container itself, before it is opened.
    QCOMPARE(backupSeal(container),
             password.isEmpty() ? BackupSeal::BuiltInKey : BackupSeal::LoginPassword);
    QString error;
    const auto parts = readBackupContainer(
        container, password.isEmpty() ? tablekeys::backupKey() : password, &error);
    QVERIFY2(parts, qPrintable(error));
    // Opening with the wrong key must give no parts at all.
    if (!password.isEmpty())
        QVERIFY(!readBackupContainer(container, tablekeys::backupKey()));
    QStringList names;
    for (const BackupPart& part : *parts)
        names << part.name;
    // The order of the parts is fixed, and the checks below use it: 0 is the settings table, 2 the
    // ledger, 4 the village list and 5 the window geometry.
    QCOMPARE(names,
             QStringList({filenames::Settings, filenames::SettingsMemo, filenames::Ledger,
                          filenames::LedgerMemo, filenames::Villages, filenames::WindowGeometry}));
    // The two memo files are listed by name but carry no content. An absent content is distinct
    // from an empty one, so a reader can tell a missing file from an empty file.
    QVERIFY(!parts->at(1).content && !parts->at(3).content);
    QCOMPARE(parts->at(4).content, std::optional<QByteArray>(kVillages));
    QCOMPARE(parts->at(5).content, std::optional<QByteArray>(kGeometry));

    // The tables come back whole from their images.
    QTemporaryDir back;
    // A second store reads the copies, so the result does not depend on tables that the fixture
    // already has open.
    RecordStore other(&f.clock);
    const QString ledgerCopy = back.filePath(filenames::Ledger);
    // The ledger's image is written out under the ledger password and must open with it again.
    QVERIFY2(parts->at(2).content && other.writeTableFromImage(ledgerCopy, *parts->at(2).content,
                                                               tablekeys::ledgerPassword()),
             qPrintable(other.lastError()));
    QVERIFY(other.open(ledgerCopy, ledger::kAlias, tablekeys::ledgerPassword()));
    // The extra record is the header, which the backup carries along with the three loans.
    QCOMPARE(other.recordCount(), 1 + kLoans.size());
    for (int i = 0; i < kLoans.size(); ++i) {
        QVERIFY(other.goTo(ledger::kFirstLoan + i));
        QCOMPARE(other.text(ledger::名), kLoans[i]);
    }
    // The settings table is written with an empty password, as it is the one table kept
    // unencrypted.
    QVERIFY(parts->at(0).content && other.writeTableFromImage(back.filePath(filenames::Settings),
                                                              *parts->at(0).content, QString()));
    QVERIFY(settings::open(other, DataDir(back.path())));
    QCOMPARE(settings::unitName(other), kUnit);

    // Making the images must not leave a readable ledger behind, neither in the data directory nor
    // on the drive. The folder with the restored copies is not searched.
    QCOMPARE(unkeyedTables({f.dir.path(), f.drive.path()}), QStringList());
    QVERIFY(RecordStore::isEncrypted(f.path(filenames::Ledger)));
}

// The backup reaches the drive whole or the officer is told where it was kept: the copy in the
// data directory stays, and nothing on the drive bears a backup's name.
void TestBackup::failingDriveKeepsTheLocalCopy_data()
{
    QTest::addColumn<QString>("step"); // of FailingDrive, or "unwritable" for a real failure
    QTest::addColumn<QString>("reason");

    QTest::newRow("full part-way through")
        << QStringLiteral("write") << QStringLiteral("No space left on device");
    QTest::newRow("flush fails") << QStringLiteral("sync") << QStringLiteral("Input/output error");
    QTest::newRow("rename fails") << QStringLiteral("move")
                                  << QStringLiteral("Read-only file system");
    QTest::newRow("other bytes read back")
        << QStringLiteral("garble") << QStringLiteral("读回来与写入的不一样");
    QTest::newRow("drive that cannot be written")
        << QStringLiteral("unwritable") << QStringLiteral("Not a directory");
}

void TestBackup::failingDriveKeepsTheLocalCopy()
{
    QFETCH(QString, step);
    QFETCH(QString, reason);

    BackupFixture f;
    f.clock.set(naiveTime(2012, 3, 5, 10, 20, 30));
    f.setUp();
    const FailingDrive failing(step);
    QString root = f.drive.path();
    if (step == u"unwritable") {
        // A folder below a plain file can never be written, not even by root.
        writeBytes(f.drive.filePath(QStringLiteral("file")), "x");
        // This path leads through a plain file, so the real file steps fail by themselves and the
        // reason is the system's own text.
        root = f.drive.filePath(QStringLiteral("file/stick"));
    } else {
        // The address is handed over, so the object has to live until run() has finished.
        f.drives.setFileSteps(&failing);
    }
    f.drives.set({root});
    f.run();

    const QString kept = f.path(filenames::Backup);
    QCOMPARE(f.prompts.shown().size(), 1);
    const QString text = f.prompts.shown().first().text;
    // The message is checked in three pieces: the fixed opening, the reason somewhere within, and
    // at the end the path of the kept copy with the hint about a password.
    QVERIFY2(text.startsWith(backup_texts::NotMoved), qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("备份文件在：") + kept + u'\n' +
                           backup_seal_texts::SuggestPassword),
             qPrintable(text));
    QString error;
    // A copy that exists is not enough: it must open with the built-in key, which sealed it
    // because no login password was set.
    QVERIFY2(readBackupContainer(readBytes(kept), tablekeys::backupKey(), &error),
             qPrintable(error));
    // The one file allowed on the drive is the plain file this test put there to block the path.
    QCOMPARE(QDir(f.drive.path()).entryList(QDir::Files),
             step == u"unwritable" ? QStringList{QStringLiteral("file")} : QStringList());
}

void TestBackup::sameSecondKeepsTheEarlierBackup()
{
    BackupFixture f;
    f.clock.set(naiveTime(2012, 3, 5, 10, 0, 30));
    f.setUp();
    // Two drives are listed and the backup goes to the second, the root folder; the folder "a"
    // must stay empty.
    f.drives.set({f.drive.filePath(QStringLiteral("a")), f.drive.path()});
    QVERIFY(QDir().mkpath(f.drive.filePath(QStringLiteral("a"))));
    f.run();
    const QString first = f.drive.filePath(QStringLiteral("U盘备份2012年3月5日10时30秒.bf"));
    const QByteArray firstHash = fileHash(first);
    // The clock has not moved, so the second backup asks for the same name and gets "(1)" added
    // before the extension.
    f.run();
    QCOMPARE(f.prompts.shownTexts(), QStringList({kMovedUnderBuiltInKey, kMovedUnderBuiltInKey}));
    QCOMPARE(fileHash(first), firstHash);
    QVERIFY(QFile::exists(f.drive.filePath(QStringLiteral("U盘备份2012年3月5日10时30秒(1).bf"))));
    QVERIFY(QDir(f.drive.filePath(QStringLiteral("a"))).isEmpty());
}

void TestBackup::failureLeavesNoContainer_data()
{
    QTest::addColumn<QString>("blocked"); // a data directory file that is made a folder
    QTest::addColumn<QString>("reason");

    QTest::newRow("village list unreadable")
        << filenames::Villages << QStringLiteral("无法读取 pz.ini");
    // The reason is left empty because its wording comes from elsewhere; the length check below
    // still demands that some reason follows the opening text.
    QTest::newRow("container cannot be written") << filenames::Backup << QString();
}

void TestBackup::failureLeavesNoContainer()
{
    QFETCH(QString, blocked);
    QFETCH(QString, reason);

    BackupFixture f;
    f.setUp();
    f.drives.set({f.drive.path()});
    // An existing file has to go first, since a folder cannot be made under a name already taken.
    // For the container there is nothing to remove, and the result is ignored.
    QFile::remove(f.path(blocked));
    QVERIFY(QDir().mkpath(f.path(blocked)));
    f.run();
    QCOMPARE(f.prompts.shown().size(), 1);
    const auto& shown = f.prompts.shown().first();
    QCOMPARE(shown.title, titles::Error);
    QCOMPARE(shown.icon, PromptIcon::Error);
    QVERIFY2(shown.text.startsWith(backup_texts::Failed + reason), qPrintable(shown.text));
    QVERIFY(shown.text.size() > backup_texts::Failed.size());
    QVERIFY(QDir(f.drive.path()).isEmpty());
    // Asks for a plain file and not for mere existence, because in one row a folder of this name
    // was made by the test itself.
    QVERIFY(!QFileInfo(f.path(filenames::Backup)).isFile());
    QCOMPARE(unkeyedTables({f.dir.path()}), QStringList());
}

void TestBackup::cancelledBackupWritesNothing_data()
{
    QTest::addColumn<int>("step");
    // The steps: reading the tables, sealing the container.
    QTest::newRow("while the tables are read") << 1;
    QTest::newRow("while the container is sealed") << 2;
}

void TestBackup::cancelledBackupWritesNothing()
{
    QFETCH(int, step);
    BackupFixture f;
    f.setUp();
    f.drives.set({f.drive.path()});
    // Taken after setUp and before the backup. The comparison at the end reveals a file added,
    // changed or removed, so a half-made container or temporary table would be noticed.
    const QMap<QString, QByteArray> before = treeDigest(f.dir.path());
    // The cancellation is scripted in advance, because run() does not return until the work is
    // over.
    f.prompts.cancelWork({step, 0});

    f.run();

    // The cancellation text is the only message: a cancelled backup is reported neither as a
    // failure nor as moved.
    QCOMPARE(f.prompts.shownTexts(), QStringList{LongWork::CancelledText});
    QCOMPARE(f.prompts.works().front().caption, backup_texts::Caption);
    QCOMPARE(treeDigest(f.dir.path()), before);
    QVERIFY(QDir(f.drive.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
