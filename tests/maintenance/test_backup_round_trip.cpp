// A backup made by the program and imported back by it, after the data directory was changed:
// everything the officer keeps comes back.
#include "data/ledger.h"
#include "data/login_password.h"
#include "data/settings_table.h"
#include "data/table_keys.h"
#include "maintenance/maintenance_commands.h"
#include "platform/removable_drives.h"
#include "tests/support/data_dir_state.h"
#include "tests/support/session_fixture.h"

#include <QDir>
#include <QTest>

namespace {

const DataDirState kKept{{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")},
                         QStringLiteral("青山信用社"),
                         QStringLiteral("5201"),
                         "[青山]\r\nyy=青山\r\n",
                         "[窗口1z]\r\n窗口1.z=120\r\n"};

} // namespace

class TestBackupRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void importGivesTheBackedUpDataBack_data();
    void importGivesTheBackedUpDataBack();
};

// The officer is logged in with the data directory's password, so the backup is sealed with it.
void TestBackupRoundTrip::importGivesTheBackedUpDataBack_data()
{
    QTest::addColumn<QString>("passwordAtImport");
    QTest::newRow("the same password") << kKept.loginPassword;
    // Asked for the backup's password, the officer types it.
    QTest::newRow("password changed since") << QStringLiteral("7788");
}

void TestBackupRoundTrip::importGivesTheBackedUpDataBack()
{
    QFETCH(QString, passwordAtImport);
    SessionFixture f(naiveTime(2012, 3, 5, 10, 20, 30));
    QVERIFY(writeDataDirState(kKept, f.session.dataDir(), tablekeys::ledgerPassword()));
    QVERIFY(f.session.loginPassword.set(kKept.loginPassword));
    QVERIFY(ledger::open(f.store, f.dir.path()));
    QTemporaryDir drive;
    ScriptedRemovableDrives drives({drive.path()});
    MaintenanceHost host;
    host.drives = &drives;
    host.refreshDisplay = [] {};
    host.endProgram = [] { QFAIL("the program must not end"); };

    runBackup(f.session, host);
    const QStringList onDrive = QDir(drive.path()).entryList(QDir::Files);
    QCOMPARE(onDrive, QStringList{QStringLiteral("U盘备份2012年3月5日10时20分30秒.bf")});

    // The day goes on: a loan leaves, the villages and the window geometry change.
    QVERIFY(f.store.goTo(ledger::kFirstLoan) && f.store.deleteRecord() && f.store.purge());
    QVERIFY(files::writeAll(f.path(filenames::Villages), "[绿水]\r\nyy=绿水\r\n"));
    QVERIFY(files::writeAll(f.path(filenames::WindowGeometry), "[窗口1z]\r\n窗口1.z=0\r\n"));

    f.clock.set(naiveTime(2012, 3, 5, 16));
    f.prompts.clearShown();
    f.prompts.answerYesNo(YesNo::Yes);
    f.prompts.answerOpenFile(QDir(drive.path()).filePath(onDrive.first()));
    QVERIFY(f.session.loginPassword.set(passwordAtImport));
    if (passwordAtImport != kKept.loginPassword)
        f.prompts.answerPassword(kKept.loginPassword);
    runImport(f.session, host);
    QCOMPARE(f.prompts.pendingAnswers(), 0);
    QCOMPARE(f.prompts.shownTexts().last(), QStringLiteral("已载入新数据,原数据已被覆盖"));

    QCOMPARE(f.store.current(), ledger::kAlias);
    QCOMPARE(loanNames(f.store), kKept.loans);
    QVERIFY(f.store.goTo(ledger::kHeaderRecord));
    QVERIFY(headerCheckPasses(f.store.text(ledger::址), kKept.loginPassword));
    QCOMPARE(f.session.unitName, kKept.unitName);
    QVERIFY(settings::open(f.store, f.session.dataDir()));
    QVERIFY(verifyPassword(settings::storedPassword(f.store), kKept.loginPassword));
    QCOMPARE(readBytes(f.path(filenames::Villages)), kKept.villages);
    QCOMPARE(readBytes(f.path(filenames::WindowGeometry)), kKept.geometry);
}

QTEST_GUILESS_MAIN(TestBackupRoundTrip)
#include "test_backup_round_trip.moc"
