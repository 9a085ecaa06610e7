#include "data/ledger.h"
#include "data/settings_table.h"
#include "data/table_keys.h"
#include "maintenance/backup.h"
#include "maintenance/maintenance_commands.h"
#include "platform/removable_drives.h"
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

// A data directory as the program leaves it: a ledger of three loans on the second one, the
// settings table, the village list and the window geometry; and a removable drive.
struct BackupFixture : EmptyLedger
{
    BackupFixture() : EmptyLedger() {}

    QTemporaryDir drive;
    ScriptedRemovableDrives drives;
    MaintenanceHost host;

    void setUp()
    {
        for (const QString& name : kLoans)
            addLoan({{ledger::名, name}, {ledger::金, 1000.0}});
        QVERIFY(settings::createIfMissing(store, session.dataDir()));
        QVERIFY(settings::open(store, session.dataDir()));
        QVERIFY(settings::writeUnitName(store, kUnit));
        writeBytes(path(filenames::Villages), kVillages);
        writeBytes(path(filenames::WindowGeometry), kGeometry);
        QVERIFY(store.setCurrent(ledger::kAlias));
        QVERIFY(store.goTo(3));
        host.drives = &drives;
    }

    void run()
    {
        runBackup(session, host);
        QCOMPARE(store.current(), ledger::kAlias);
        QCOMPARE(store.recordNumber(), 3);
    }
};

// Every file under the folders that starts like a table file without password, except the
// settings table, which is kept that way.
QStringList unkeyedTables(const QStringList& folders)
{
    QStringList found;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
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
    void containerGoesToTheDrive_data();
    void containerGoesToTheDrive();
    void sameSecondKeepsTheEarlierBackup();
    void failureLeavesNoContainer_data();
    void failureLeavesNoContainer();
};

void TestBackup::containerGoesToTheDrive_data()
{
    QTest::addColumn<QString>("drive"); // "writable", "unwritable" or "none"
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("onTheDrive");

    QTest::newRow("drive") << QStringLiteral("writable") << QStringList{backup_texts::Moved}
                           << true;
    QTest::newRow("drive that cannot be written")
        << QStringLiteral("unwritable") << QStringList{backup_texts::NotMoved} << false;
    QTest::newRow("no drive") << QStringLiteral("none") << QStringList{backup_texts::NoDrive}
                              << false;
}

void TestBackup::containerGoesToTheDrive()
{
    QFETCH(QString, drive);
    QFETCH(QStringList, messages);
    QFETCH(bool, onTheDrive);

    BackupFixture f;
    f.clock.set(naiveTime(2012, 3, 5, 10, 20, 30));
    f.setUp();
    if (drive == u"writable")
        f.drives.set({f.drive.path()});
    else if (drive == u"unwritable")
        // A folder below a plain file can never be made, not even by root.
        f.drives.set({f.drive.filePath(QStringLiteral("file/stick"))});
    writeBytes(f.drive.filePath(QStringLiteral("file")), "x");
    f.run();
    QCOMPARE(f.prompts.shownTexts(), messages);

    const QString onDrive = f.drive.filePath(QStringLiteral("U盘备份2012年3月5日10时20分30秒.bf"));
    const QString inDataDir = f.path(filenames::Backup);
    QCOMPARE(QFile::exists(onDrive), onTheDrive);
    QCOMPARE(QFile::exists(inDataDir), !onTheDrive);

    QString error;
    const auto parts = readBackupContainer(readBytes(onTheDrive ? onDrive : inDataDir),
                                           tablekeys::backupKey(), &error);
    QVERIFY2(parts, qPrintable(error));
    QStringList names;
    for (const BackupPart& part : *parts)
        names << part.name;
    QCOMPARE(names,
             QStringList({filenames::Settings, filenames::SettingsMemo, filenames::Ledger,
                          filenames::LedgerMemo, filenames::Villages, filenames::WindowGeometry}));
    QVERIFY(!parts->at(1).content && !parts->at(3).content);
    QCOMPARE(parts->at(4).content, std::optional<QByteArray>(kVillages));
    QCOMPARE(parts->at(5).content, std::optional<QByteArray>(kGeometry));

    // The tables come back whole from their images.
    QTemporaryDir back;
    RecordStore other(&f.clock);
    const QString ledgerCopy = back.filePath(filenames::Ledger);
    QVERIFY2(parts->at(2).content && other.writeTableFromImage(ledgerCopy, *parts->at(2).content,
                                                               tablekeys::ledgerPassword()),
             qPrintable(other.lastError()));
    QVERIFY(other.open(ledgerCopy, ledger::kAlias, tablekeys::ledgerPassword()));
    QCOMPARE(other.recordCount(), 1 + kLoans.size());
    for (int i = 0; i < kLoans.size(); ++i) {
        QVERIFY(other.goTo(ledger::kFirstLoan + i));
        QCOMPARE(other.text(ledger::名), kLoans[i]);
    }
    QVERIFY(parts->at(0).content && other.writeTableFromImage(back.filePath(filenames::Settings),
                                                              *parts->at(0).content, QString()));
    QVERIFY(settings::open(other, DataDir(back.path())));
    QCOMPARE(settings::unitName(other), kUnit);

    QCOMPARE(unkeyedTables({f.dir.path(), f.drive.path()}), QStringList());
    QVERIFY(RecordStore::isEncrypted(f.path(filenames::Ledger)));
}

void TestBackup::sameSecondKeepsTheEarlierBackup()
{
    BackupFixture f;
    f.clock.set(naiveTime(2012, 3, 5, 10, 20, 30));
    f.setUp();
    f.drives.set({f.drive.filePath(QStringLiteral("a")), f.drive.path()});
    QVERIFY(QDir().mkpath(f.drive.filePath(QStringLiteral("a"))));
    f.run();
    const QString first = f.drive.filePath(QStringLiteral("U盘备份2012年3月5日10时20分30秒.bf"));
    const QByteArray firstHash = fileHash(first);
    f.run();
    QCOMPARE(f.prompts.shownTexts(), QStringList({backup_texts::Moved, backup_texts::Moved}));
    QCOMPARE(fileHash(first), firstHash);
    QVERIFY(
        QFile::exists(f.drive.filePath(QStringLiteral("U盘备份2012年3月5日10时20分30秒(1).bf"))));
    QVERIFY(QDir(f.drive.filePath(QStringLiteral("a"))).isEmpty());
}

void TestBackup::failureLeavesNoContainer_data()
{
    QTest::addColumn<QString>("blocked"); // a data directory file that is made a folder
    QTest::addColumn<QString>("reason");

    QTest::newRow("village list unreadable")
        << filenames::Villages << QStringLiteral("无法读取 pz.ini");
    QTest::newRow("container cannot be written") << filenames::Backup << QString();
}

void TestBackup::failureLeavesNoContainer()
{
    QFETCH(QString, blocked);
    QFETCH(QString, reason);

    BackupFixture f;
    f.setUp();
    f.drives.set({f.drive.path()});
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
    QVERIFY(!QFileInfo(f.path(filenames::Backup)).isFile());
    QCOMPARE(unkeyedTables({f.dir.path()}), QStringList());
}

QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
