/*
 * Imports a backup over a working data directory and checks that either the whole new state
 * arrives or the directory stays byte for byte as it was. Each ImportFixture holds the kOld state
 * with its ledger open, and the containers are built from kNew, so the names read afterwards tell
 * which state is in place. chooseBackup() queues the answers that lead to the file, and further
 * answers are added after it. Tests of a refused, declined or cancelled import compare
 * treeDigest() from before and after. The costly password work is done once and shared through
 * static locals.
 */
#include "data/file_replacement.h"
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/login_password.h"
#include "data/long_work.h"
#include "data/settings_table.h"
#include "data/table_keys.h"
#include "maintenance/backup_seal.h"
#include "maintenance/data_import.h"
#include "maintenance/maintenance_commands.h"
#include "platform/removable_drives.h"
#include "tests/support/damaged_file.h"
#include "tests/support/data_dir_state.h"
#include "tests/support/first_version_container.h"
#include "tests/support/session_fixture.h"
#include "tests/support/table_content.h"

#include <QTest>

namespace {

// The two states differ in every field, and in the number of loans, so a mixture of old and new
// files cannot pass for either.
const DataDirState kOld{{QStringLiteral("旧甲"), QStringLiteral("旧乙")},
                        QStringLiteral("旧社"),
                        QStringLiteral("旧密码"),
                        "[旧村]\r\nyy=旧村\r\n",
                        "[main]\r\nw=800\r\n"};
const DataDirState kNew{{QStringLiteral("新甲"), QStringLiteral("新乙"), QStringLiteral("新丙")},
                        QStringLiteral("新社"),
                        QStringLiteral("新密码"),
                        "[青山]\r\nyy=青山\r\n[绿水]\r\nyy=绿水\r\n",
                        "[main]\r\nw=1024\r\nh=768\r\n"};

// Each state is written once: its password hashes are slow by design.
const QVector<BackupPart>& newParts()
{
    // Built on the first call and then shared by reference. Tests that need other parts work on a
    // copy.
    static const QVector<BackupPart> parts = backupPartsOf(kNew);
    return parts;
}

QString oldStateFolder()
{
    // The static folder lasts until the program ends. Fixtures copy from it and must not write
    // into it, or later tests would start from a changed state.
    static QTemporaryDir folder;
    // Initialising this static is what writes the files, once. It has to follow folder, whose path
    // it uses.
    static const bool written =
        writeDataDirState(kOld, DataDir(folder.path()), tablekeys::ledgerPassword());
    Q_UNUSED(written);
    return folder.path();
}

// A data directory in the old state with its ledger open, as the main window has it, and a
// backup file of the new state.
struct ImportFixture : SessionFixture
{
    ImportFixture()
    {
        // No memo file is among them, so a test that needs one has to write it itself.
        for (const QString& name : {filenames::Ledger, filenames::Settings, filenames::Villages,
                                    filenames::WindowGeometry})
            QVERIFY(files::copy(DataDir(oldStateFolder()).path(name), path(name)));
        QVERIFY(ledger::open(store, dir.path()));
        session.unitName = kOld.unitName;
        // The host's callbacks merely count. A test can then tell a refreshed display from a
        // program that was told to end.
        host.refreshDisplay = [this] { ++refreshed; };
        host.endProgram = [this] { ++ended; };
        host.drives = &drives;
    }

    // Writes the container to a file outside the data directory and answers the two prompts.
    void chooseBackup(const QByteArray& container)
    {
        writeBytes(backupPath, container);
        // Answers are queued in the order of the questions: first whether to import at all, then
        // which file.
        prompts.answerYesNo(YesNo::Yes);
        prompts.answerOpenFile(backupPath);
    }

    // Declared before backupPath, whose initialiser calls it. As a folder of its own it also keeps
    // the backup file out of the digests of the data directory.
    QTemporaryDir elsewhere;
    QString backupPath = elsewhere.filePath(QStringLiteral("U盘备份2012年3月4日8时0分0秒.bf"));
    ScriptedRemovableDrives drives;
    MaintenanceHost host;
    int refreshed = 0;
    int ended = 0;
};

// A different key can be passed to make a container that is well formed but does not open with the
// usual one.
QByteArray containerOf(const QVector<BackupPart>& parts,
                       const QString& key = tablekeys::backupKey())
{
    return writeBackupContainer(parts, BackupSeal::BuiltInKey, key);
}

// The new state's backup as made by an officer with the login password (none: the built-in key).
// Each is sealed once: the key derivation is slow by design.
QByteArray newBackupUnder(const QString& password)
{
    // Keyed by password, so rows of a table that use the same one get the same container bytes.
    static QMap<QString, QByteArray> made;
    if (!made.contains(password))
        made[password] =
            password.isEmpty()
                ? containerOf(newParts())
                : writeBackupContainer(newParts(), BackupSeal::LoginPassword, password);
    return made[password];
}

// Takes the parts by value, so the list shared by newParts() is not altered.
QVector<BackupPart> withPart(QVector<BackupPart> parts, const BackupPart& extra)
{
    parts.append(extra);
    return parts;
}

// Without a value the ledger keeps its place in the list but has no content. That is different
// from leaving the part out.
QVector<BackupPart> withLedger(QVector<BackupPart> parts, const std::optional<QByteArray>& ledger)
{
    for (BackupPart& part : parts) {
        if (part.name == filenames::Ledger)
            part.content = ledger;
    }
    return parts;
}

} // namespace

class TestDataImport : public QObject
{
    Q_OBJECT

private slots:
    void importReplacesEveryFile();
    void firstVersionContainerImports();
    void sealedBackupOpensWithItsPasswordOnly_data();
    void sealedBackupOpensWithItsPasswordOnly();
    void declinedOrCancelledChangesNothing_data();
    void declinedOrCancelledChangesNothing();
    void cancelledImportChangesNothing_data();
    void cancelledImportChangesNothing();
    void dialogStartsOnTheBackupDrive_data();
    void dialogStartsOnTheBackupDrive();
    void refusedContainerTouchesNothing_data();
    void refusedContainerTouchesNothing();
    void ledgerOfAnOldVersionEndsTheProgram();
    void damagedLedgerIsNamedBeforeItIsKeptAside_data();
    void damagedLedgerIsNamedBeforeItIsKeptAside();
};

void TestDataImport::importReplacesEveryFile()
{
    ImportFixture f;
    // A memo file the backup marks missing leaves with the rest.
    QVERIFY(files::writeAll(f.path(filenames::SettingsMemo), "old memo"));
    // Taken after the memo file is written, so its hash is there to compare with the copy that is
    // kept.
    const QMap<QString, QByteArray> old = treeDigest(f.dir.path());
    f.chooseBackup(containerOf(newParts()));
    // Cancel is not offered while the files are put in place: pressed then, it is not heard.
    f.prompts.cancelWork({4, 0});

    runImport(f.session, f.host);

    // Three texts and no more: a sound ledger is replaced without a further warning.
    QCOMPARE(f.prompts.shownTexts(),
             QStringList({import_texts::Question, import_texts::Filter, import_texts::Imported}));
    const WorkRecord& work = f.prompts.works().front();
    QCOMPARE(work.caption, import_texts::Caption);
    // Reading, checking and preparing can be cancelled; the fourth step, which replaces the files,
    // cannot. The cancel queued for step 4 therefore leaves cancelled false.
    QCOMPARE(work.cancelOffered, (QList<bool>{true, true, true, false}));
    QVERIFY(!work.cancelled);
    QCOMPARE(work.percents.count(100), 1);
    QCOMPARE(f.prompts.shown().first().title, titles::Question);
    QCOMPARE(f.prompts.shown().first().icon, PromptIcon::Question);
    QCOMPARE(f.refreshed, 1);
    QCOMPARE(f.ended, 0);

    // The ledger is open, current and keyed; the loans, the blacklist's header and the settings
    // are the backup's, and its login password is accepted.
    QVERIFY(RecordStore::isEncrypted(f.path(filenames::Ledger)));
    QCOMPARE(f.store.current(), ledger::kAlias);
    QCOMPARE(loanNames(f.store), kNew.loans);
    QVERIFY(f.store.goTo(ledger::kHeaderRecord));
    // The new password must pass and the old one must fail. The first check alone would also be
    // met by a header that accepts anything.
    QVERIFY(headerCheckPasses(f.store.text(ledger::址), kNew.loginPassword));
    QVERIFY(!headerCheckPasses(f.store.text(ledger::址), kOld.loginPassword));
    QCOMPARE(f.session.unitName, kNew.unitName);
    // The settings are read through the same store, so the ledger is made current again below
    // before its trail is read.
    QVERIFY(settings::open(f.store, f.session.dataDir()));
    QVERIFY(verifyPassword(settings::storedPassword(f.store), kNew.loginPassword));
    QCOMPARE(readBytes(f.path(filenames::Villages)), kNew.villages);
    QCOMPARE(readBytes(f.path(filenames::WindowGeometry)), kNew.geometry);
    QVERIFY(!files::exists(f.path(filenames::SettingsMemo)));

    // The replaced files are kept whole, to be put back by hand.
    const QString keep = keepFolderName(QStringLiteral("导入前"), f.clock.now());
    // Includes the memo file, although the backup had none to put in its place. The folder lies
    // inside the data directory, and its name comes from the clock.
    for (const QString& name : {filenames::Ledger, filenames::Settings, filenames::SettingsMemo,
                                filenames::Villages, filenames::WindowGeometry})
        QCOMPARE(fileHash(f.path(keep + u'/' + name)), old.value(name));

    // The ledger that arrived says so in its trail, with where the replaced one is kept.
    QVERIFY(f.store.setCurrent(ledger::kAlias));
    const std::vector<trail::Entry> entries =
        trail::trailBetween(f.store, f.clock.now(), f.clock.now());
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries.front().command, QStringLiteral("U盘导入"));
    QCOMPARE(entries.front().note, QStringLiteral("导入前的资料在") + keep);
    // The header is a record but no loan, so 4 records give 3 loans.
    QCOMPARE(entries.front().loans, f.store.recordCount() - 1);
}

// Backups made before containers named their seal are opened as they always were.
void TestDataImport::firstVersionContainerImports()
{
    ImportFixture f;
    // A login password is set, but no password answer is queued: the old container has to open
    // with the built-in key without asking.
    QVERIFY(f.session.loginPassword.set(QStringLiteral("现在的密码")));
    f.chooseBackup(firstVersionContainer(newParts(), tablekeys::backupKey()));

    runImport(f.session, f.host);

    QCOMPARE(f.prompts.shownTexts().last(), import_texts::Imported);
    QCOMPARE(loanNames(f.store), kNew.loans);
}

// The password a backup was sealed with (empty: none was set) × the officer's current login
// password × the answers typed when asked (a missing answer cancels).
void TestDataImport::sealedBackupOpensWithItsPasswordOnly_data()
{
    QTest::addColumn<QString>("sealedWith");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("cancelled");  // after the typed answers
    QTest::addColumn<QString>("refusal"); // empty: imported

    const QString old = QStringLiteral("旧密码2025");
    const QString changed = QStringLiteral("新密码2026");
    const QString wrong = QStringLiteral("不知道");
    // The two refusals differ: one follows the third wrong answer, the other a cancelled question.
    const QString wrongThrice = kBackupNotOpenedByPassword;
    const QString none = backup_seal_texts::NoPassword;

    QTest::newRow("no password, none now")
        << QString() << QString() << QStringList() << false << QString();
    // Sealed with the built-in key, so a password set later makes no difference and nothing is
    // asked.
    QTest::newRow("no password, one set since")
        << QString() << changed << QStringList() << false << QString();
    // The current login password is tried first, so an officer who has not changed it is not
    // asked.
    QTest::newRow("password, the same now") << old << old << QStringList() << false << QString();
    QTest::newRow("password, changed, answered right")
        << old << changed << QStringList{old} << false << QString();
    // The second answer is the current password, which did not open the backup before and counts
    // as a wrong try now.
    QTest::newRow("password, changed, right at the third try")
        << old << changed << QStringList{wrong, changed, old} << false << QString();
    QTest::newRow("password, changed, wrong three times")
        << old << changed << QStringList{wrong, changed, wrong} << false << wrongThrice;
    QTest::newRow("password, changed, cancelled")
        << old << changed << QStringList() << true << none;
    QTest::newRow("password, none now, answered right")
        << old << QString() << QStringList{old} << false << QString();
    QTest::newRow("password, none now, wrong then cancelled")
        << old << QString() << QStringList{wrong} << true << none;
    // Each empty answer uses up a try like any wrong one. It does not make the import fall back on
    // the built-in key.
    QTest::newRow("password, none now, empty answers")
        << old << QString() << QStringList{QString(), QString(), QString()} << false << wrongThrice;
}

void TestDataImport::sealedBackupOpensWithItsPasswordOnly()
{
    QFETCH(QString, sealedWith);
    QFETCH(QString, current);
    QFETCH(QStringList, typed);
    QFETCH(bool, cancelled);
    QFETCH(QString, refusal);
    ImportFixture f;
    QVERIFY(f.session.loginPassword.set(current));
    const QMap<QString, QByteArray> before = treeDigest(f.dir.path());
    f.chooseBackup(newBackupUnder(sealedWith));
    for (const QString& answer : typed)
        f.prompts.answerPassword(answer);
    // Queued after the typed answers, so the cancel comes at the question that follows them.
    if (cancelled)
        f.prompts.answerPassword(std::nullopt);

    runImport(f.session, f.host);

    // Nothing may be left over: an import that asked fewer questions than planned would leave an
    // answer in the queue.
    QCOMPARE(f.prompts.pendingAnswers(), 0);
    QStringList asked;
    QStringList askedTitles;
    for (const ScriptedPrompts::Shown& shown : f.prompts.shown()) {
        if (shown.kind == ScriptedPrompts::Kind::InputPassword) {
            asked << shown.text;
            askedTitles << shown.title;
        }
    }
    // One wrong answer followed by a cancel makes two questions, while a password that fits at
    // once makes none.
    const int questions = int(typed.size()) + (cancelled ? 1 : 0);
    QCOMPARE(asked, QStringList(questions, backup_seal_texts::AskPassword));
    // From the second question on, the title says that the last answer was wrong, while the text
    // stays the same.
    if (questions > 1)
        QCOMPARE(askedTitles.last(), backup_seal_texts::WrongPassword);
    if (refusal.isEmpty()) {
        QCOMPARE(f.prompts.shownTexts().last(), import_texts::Imported);
        QCOMPARE(loanNames(f.store), kNew.loans);
        return;
    }
    QCOMPARE(f.prompts.shownTexts().last(), import_texts::Refused + refusal);
    // The digest covers the whole directory, so a temporary file left behind by the refused import
    // would show as well.
    QCOMPARE(treeDigest(f.dir.path()), before);
    QCOMPARE(loanNames(f.store), kOld.loans);
    QCOMPARE(f.refreshed, 0);
}

void TestDataImport::declinedOrCancelledChangesNothing_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QStringList>("texts");
    // Saying no is answered with a text, but cancelling the file dialog is not: there the last
    // text is the dialog's own filter.
    QTest::newRow("No") << false << QStringList({import_texts::Question, import_texts::Declined});
    QTest::newRow("dialog cancelled")
        << true << QStringList({import_texts::Question, import_texts::Filter});
}

void TestDataImport::declinedOrCancelledChangesNothing()
{
    QFETCH(bool, confirmed);
    QFETCH(QStringList, texts);
    ImportFixture f;
    const QMap<QString, QByteArray> before = treeDigest(f.dir.path());
    f.prompts.answerYesNo(confirmed ? YesNo::Yes : YesNo::No);
    if (confirmed)
        f.prompts.answerOpenFile(std::nullopt);

    runImport(f.session, f.host);

    QCOMPARE(f.prompts.shownTexts(), texts);
    QCOMPARE(treeDigest(f.dir.path()), before);
    // The ledger must still be open and current, since the program goes on working with it.
    QCOMPARE(f.store.current(), ledger::kAlias);
    QCOMPARE(loanNames(f.store), kOld.loans);
    QCOMPARE(f.refreshed, 0);
}

void TestDataImport::cancelledImportChangesNothing_data()
{
    QTest::addColumn<int>("step");
    // The steps: reading the backup, checking the ledger, preparing the new files.
    QTest::newRow("while the backup is read") << 1;
    QTest::newRow("while the ledger is checked") << 2;
    // The latest point at which a cancel is heard. New files have been begun by then, and none may
    // remain.
    QTest::newRow("while the new files are prepared") << 3;
}

void TestDataImport::cancelledImportChangesNothing()
{
    QFETCH(int, step);
    ImportFixture f;
    // The content is compared as well as the files, because the ledger must also be readable
    // through the store after the cancel.
    const QStringList ledgerBefore = tableContent(f.store);
    const QMap<QString, QByteArray> before = treeDigest(f.dir.path());
    f.chooseBackup(containerOf(newParts()));
    f.prompts.cancelWork({step, 0});

    runImport(f.session, f.host);

    QCOMPARE(f.prompts.shownTexts(),
             QStringList({import_texts::Question, import_texts::Filter, LongWork::CancelledText}));
    QVERIFY(f.prompts.works().front().cancelled);
    QCOMPARE(treeDigest(f.dir.path()), before);
    QCOMPARE(f.store.current(), ledger::kAlias);
    QCOMPARE(tableContent(f.store), ledgerBefore);
    QCOMPARE(f.refreshed, 0);
}

void TestDataImport::dialogStartsOnTheBackupDrive_data()
{
    QTest::addColumn<QStringList>("drives");
    QTest::addColumn<QString>("start"); // empty: the data directory
    QTest::newRow("no drive") << QStringList() << QString();
    // With two drives the dialog has to start on the second, the last in the list.
    QTest::newRow("last drive") << QStringList(
                                       {QStringLiteral("/media/u/A"), QStringLiteral("/media/u/B")})
                                << QStringLiteral("/media/u/B");
}

void TestDataImport::dialogStartsOnTheBackupDrive()
{
    QFETCH(QStringList, drives);
    QFETCH(QString, start);
    ImportFixture f;
    // The host holds a pointer to this object, so drives set after the fixture was built are still
    // seen by the import.
    f.drives.set(drives);
    f.prompts.answerYesNo(YesNo::Yes);
    // Cancelled at once, as only the folder in which the dialog starts matters here. It is then
    // also the last thing shown.
    f.prompts.answerOpenFile(std::nullopt);

    runImport(f.session, f.host);

    const ScriptedPrompts::Shown& dialog = f.prompts.shown().last();
    QCOMPARE(dialog.kind, ScriptedPrompts::Kind::OpenFile);
    QCOMPARE(dialog.detail, start.isEmpty() ? f.session.dataDir().root() : start);
    QCOMPARE(dialog.text, QStringLiteral("备份文件 (*.bf)"));
}

void TestDataImport::refusedContainerTouchesNothing_data()
{
    QTest::addColumn<QByteArray>("container");
    const QVector<BackupPart>& parts = newParts();
    const QByteArray good = containerOf(parts);
    QByteArray tampered = good;
    // Flips a single bit in the middle of the container; the length stays right, so the content
    // itself has to be checked.
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 0x01);
    QTest::newRow("a byte changed") << tampered;
    QTest::newRow("cut off") << good.left(good.size() - 10);
    QTest::newRow("another key") << containerOf(parts, tablekeys::backupKey() + u'7');
    QTest::newRow("foreign file") << QByteArray("[main]\r\nw=800\r\n");
    QTest::newRow("empty file") << QByteArray();
    // From here on the containers are sealed correctly with the usual key. They have to be refused
    // for what they hold.
    QTest::newRow("name leaving the folder")
        << containerOf(withPart(parts, {QStringLiteral("../x"), QByteArray("x")}));
    QTest::newRow("name with a folder")
        << containerOf(withPart(parts, {QStringLiteral("sub/x"), QByteArray("x")}));
    QTest::newRow("file not of the data directory")
        << containerOf(withPart(parts, {filenames::Journal, QByteArray("x")}));
    // The parts already include the villages file, so with this one the name occurs twice and it
    // would be unclear which content counts.
    QTest::newRow("a file twice") << containerOf(
        withPart(parts, {filenames::Villages, QByteArray("x")}));
    QTest::newRow("no ledger") << containerOf(withLedger(parts, std::nullopt));
    // Begins like a database file and is filled up with x to 4096 bytes, so a look at the first
    // bytes would not be enough to refuse it.
    QTest::newRow("ledger not a table")
        << containerOf(withLedger(parts, QByteArray("SQLite format 3").leftJustified(4096, 'x')));
    // A real table that opens, but with the wrong fields for a ledger.
    QTest::newRow("ledger of another kind")
        << containerOf(withLedger(parts, parts[0].content)); // the settings table
}

void TestDataImport::refusedContainerTouchesNothing()
{
    QFETCH(QByteArray, container);
    ImportFixture f;
    const QMap<QString, QByteArray> before = treeDigest(f.dir.path());
    f.chooseBackup(container);

    runImport(f.session, f.host);

    // The question, the file dialog and one refusal. The checks below ask that a reason follows
    // the fixed opening of that refusal.
    QCOMPARE(f.prompts.shown().size(), 3);
    const ScriptedPrompts::Shown& refusal = f.prompts.shown().last();
    QVERIFY2(refusal.text.startsWith(import_texts::Refused) &&
                 refusal.text.size() > import_texts::Refused.size(),
             qPrintable(refusal.text));
    QCOMPARE(refusal.icon, PromptIcon::Error);
    QCOMPARE(treeDigest(f.dir.path()), before);
    QCOMPARE(f.store.current(), ledger::kAlias);
    QCOMPARE(loanNames(f.store), kOld.loans);
    QCOMPARE(f.session.unitName, kOld.unitName);
    QCOMPARE(f.refreshed, 0);
}

void TestDataImport::ledgerOfAnOldVersionEndsTheProgram()
{
    ImportFixture f;
    const QString old = f.elsewhere.filePath(QStringLiteral("old.qmv"));
    RecordStore store;
    // Only the first 37 fields, as a ledger from before the later ones were added. It is made
    // without a password, so the import has to encrypt it.
    QVERIFY(store.create(old, ledger::fieldDefs().mid(0, 37)));
    f.chooseBackup(containerOf(withLedger(newParts(), files::readAll(old))));

    runImport(f.session, f.host);

    // The next start upgrades it.
    QCOMPARE(f.prompts.shownTexts().last(), import_texts::Imported);
    QVERIFY(RecordStore::isEncrypted(f.path(filenames::Ledger)));
    // The program is told to end instead of refreshing the display, because the ledger now in
    // place lacks fields until it has been upgraded.
    QCOMPARE(f.ended, 1);
    QCOMPARE(f.refreshed, 0);
}

// The macro needs just the class declaration above, so it can stand before the definitions of the
// last test.
QTEST_GUILESS_MAIN(TestDataImport)
void TestDataImport::damagedLedgerIsNamedBeforeItIsKeptAside_data()
{
    QTest::addColumn<bool>("imported");
    QTest::newRow("officer imports all the same") << true;
    QTest::newRow("officer goes back by the day's snapshot instead") << false;
}

void TestDataImport::damagedLedgerIsNamedBeforeItIsKeptAside()
{
    QFETCH(bool, imported);
    ImportFixture f;
    // The damage is done before the digest is taken, so "unchanged" below means still damaged in
    // the same way.
    QVERIFY(tornLedger(f.store, f.dir.path()));
    const QMap<QString, QByteArray> before = treeDigest(f.dir.path());
    f.chooseBackup(containerOf(newParts()));
    // The second yes or no, which answers the warning about the damaged ledger. The first went to
    // the opening question.
    f.prompts.answerYesNo(imported ? YesNo::Yes : YesNo::No);

    runImport(f.session, f.host);

    const auto shown = f.prompts.shown();
    QVERIFY(shown.size() >= 3);
    // Index 2 comes after the question and the file dialog, so the warning appears once a backup
    // is chosen and before anything is replaced.
    QCOMPARE(shown[2].title, titles::Warning);
    QVERIFY2(shown[2].text.contains(QStringLiteral("台帐文件已损坏")) &&
                 shown[2].text.contains(QStringLiteral("数据恢复")) &&
                 shown[2].text.endsWith(import_texts::OverDamagedLedger),
             qPrintable(shown[2].text));
    if (imported) {
        QCOMPARE(shown.last().text, import_texts::Imported);
        QCOMPARE(loanNames(f.store), kNew.loans);
        return;
    }
    // Question, dialog, warning and refusal. Having said no, the officer must find the damaged
    // ledger where it was, not moved to the folder for replaced files.
    QCOMPARE(shown.size(), 4);
    QVERIFY(shown.last().text.startsWith(import_texts::Refused + QStringLiteral("台帐文件已损坏")));
    QCOMPARE(treeDigest(f.dir.path()), before);
    QCOMPARE(f.refreshed, 0);
}

#include "test_data_import.moc"
