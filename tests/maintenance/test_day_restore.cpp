/*
 * Restores a data directory to the beginning of a chosen day through runDayRestore and checks what
 * the user sees and what is left on disk. The tests first put a day-start copy of the ledger in a
 * day folder, mostly with takeDailySnapshot, then usually change the directory with workOn, script
 * the answers to the date box and the question, and run the restore. The order matters: a copy
 * made after workOn would hold the later loan, and the answers must be waiting when the run asks
 * for them. Success is read from the reopened ledger, the journal and the host's two counters;
 * refusal is read from a digest of the whole directory that must not change.
 */
#include "data/file_replacement.h"
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/snapshot_folders.h"
#include "data/table_keys.h"
#include "maintenance/day_restore.h"
#include "maintenance/maintenance_commands.h"
#include "platform/backup_cipher.h"
#include "tests/support/data_dir_state.h"
#include "tests/support/session_fixture.h"

#include <QTest>

namespace {

// What loanNames must give after a successful restore; workOn adds a third name, so a ledger left
// unreplaced shows up in the comparison.
const QStringList kDayStartLoans = {QStringLiteral("甲"), QStringLiteral("乙")};
const QByteArray kDayStartJournal = "2012-03-04 甲 还息 100\r\n";
// Built from kDayStartJournal, which therefore has to stay defined above it: constants of one
// source file are initialised from top to bottom.
const QByteArray kLaterJournal = kDayStartJournal + "2012-03-05 丙 放款 5000\r\n";

// A data directory whose ledger holds two loans and is open, as the main window has it.
struct RestoreFixture : SessionFixture
{
    // The default clock makes 5 March 2012 today, and the day texts written out in the tests
    // depend on that. A test about another month passes its own time.
    explicit RestoreFixture(const QDateTime& now = naiveTime(2012, 3, 5, 9)) : SessionFixture(now)
    {
        QVERIFY(ledger::openOrCreate(store, dir.path()));
        for (const QString& name : kDayStartLoans)
            QVERIFY(store.addRecord({name}));
        QVERIFY(files::writeAll(path(filenames::Journal), kDayStartJournal));
        // Both callbacks capture this fixture by pointer and do nothing but count, so a test can
        // tell whether the run asked for a refresh or for the end of the program.
        host.refreshDisplay = [this] { ++refreshed; };
        host.endProgram = [this] { ++ended; };
    }

    // The day's work after the snapshot: a loan added and journalled.
    void workOn()
    {
        QVERIFY(store.addRecord({QStringLiteral("丙")}));
        // Replaces the whole journal, which is why kLaterJournal repeats the line of the day
        // before.
        QVERIFY(files::writeAll(path(filenames::Journal), kLaterJournal));
    }

    // Scripts the two answers in the order the run asks for them, date first, then Yes. Call it
    // before runDayRestore.
    void answer(const QString& dayText)
    {
        prompts.answerText(dayText);
        prompts.answerYesNo(YesNo::Yes);
    }

    MaintenanceHost host;
    int refreshed = 0;
    int ended = 0;
};

// A successful restore shows exactly these three, in this order. A different last text means the
// run stopped after the question.
const QStringList kRestoredTexts = {restore_texts::Prompt, restore_texts::Question,
                                    restore_texts::Restored};

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the rows for the slot of the same name without the suffix, which then runs once per row.
class TestDayRestore : public QObject
{
    Q_OBJECT

private slots:
    void restoresTheBeginningOfToday();
    void findsADayOfAnEarlierMonthInItsMonthFolder();
    void ledgerCopyInEveryForm_data();
    void ledgerCopyInEveryForm();
    void nothingRestorableChangesNothing_data();
    void nothingRestorableChangesNothing();
    void cancelOrNoChangesNothing_data();
    void cancelOrNoChangesNothing();
    void ledgerOfAnOldVersionEndsTheProgram();
};

void TestDayRestore::restoresTheBeginningOfToday()
{
    RestoreFixture f;
    takeDailySnapshot(f.session.dataDir(), f.clock.today());
    f.workOn();
    // Hashed before the run, because the run puts another file at this path; the hash is later
    // compared with the copy in the keep folder.
    const QByteArray workedOn = fileHash(f.path(filenames::Ledger));
    f.answer(QStringLiteral("2012年3月5日"));

    runDayRestore(f.session, f.host);

    QCOMPARE(f.prompts.shownTexts(), kRestoredTexts);
    const ScriptedPrompts::Shown& dateBox = f.prompts.shown().first();
    QCOMPARE(dateBox.title, restore_texts::Title);
    QCOMPARE(dateBox.detail, QStringLiteral("2012年3月5日")); // Enter alone restores today
    QCOMPARE(f.store.current(), ledger::kAlias);
    // The file on disk must be encrypted again after the restore, besides being readable through
    // the open store.
    QVERIFY(RecordStore::isEncrypted(f.path(filenames::Ledger)));
    QCOMPARE(loanNames(f.store), kDayStartLoans);
    QCOMPARE(readBytes(f.path(filenames::Journal)), kDayStartJournal);
    QCOMPARE(f.refreshed, 1);
    QCOMPARE(f.ended, 0);

    // The day's work is kept aside, to be put back by hand.
    const QString keep = keepFolderName(QStringLiteral("恢复前"), f.clock.now()) + u'/';
    QCOMPARE(fileHash(f.path(keep + filenames::Ledger)), workedOn);
    QCOMPARE(readBytes(f.path(keep + filenames::Journal)), kLaterJournal);

    // The ledger that arrived says so in its trail, with where the replaced one is kept.
    QCOMPARE(f.store.current(), ledger::kAlias);
    // Both ends of the range are the same instant, the fixture clock's present time, which is also
    // what the run's entry is expected to carry.
    const std::vector<trail::Entry> entries =
        trail::trailBetween(f.store, f.clock.now(), f.clock.now());
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries.front().command, QStringLiteral("数据恢复"));
    // keep ends in a slash for building paths, while the note names the folder without it;
    // chopped(1) takes off that one character.
    QCOMPARE(entries.front().note,
             QStringLiteral("恢复到2012年3月5日开始时；恢复前的资料在") + keep.chopped(1));
    // One record is the header and no loan: with 甲 and 乙 restored the ledger has 3 records, and
    // the entry must say 2.
    QCOMPARE(entries.front().loans, f.store.recordCount() - 1);
}

void TestDayRestore::findsADayOfAnEarlierMonthInItsMonthFolder()
{
    // The snapshot is taken on 10 February, and the clock moves on to March only after the folders
    // have been filed.
    RestoreFixture f(naiveTime(2012, 2, 10, 8));
    takeDailySnapshot(f.session.dataDir(), f.clock.today());
    // Filing as of 20 February moves the day folder of the 10th into the folder of month 2; the
    // next check makes sure the move took place, as the rest of the test depends on it.
    fileSnapshotFolders(f.session.dataDir(), QDate(2012, 2, 20));
    QVERIFY(files::exists(f.path(QStringLiteral("2/2012年2月10日/lnbk.qmv"))));
    // A journal left in a day folder of the same name gives way to the month folder's.
    QVERIFY(files::makeDir(f.path(QStringLiteral("2012年2月10日"))));
    // This day folder has a journal but no ledger. Had the run taken the journal from here, the
    // final comparison would find "stray".
    QVERIFY(files::writeAll(f.path(QStringLiteral("2012年2月10日/liushui.txt")), "stray"));
    f.clock.set(naiveTime(2012, 3, 5, 9));
    f.workOn();
    f.answer(QStringLiteral("2012年2月10日"));

    runDayRestore(f.session, f.host);

    QCOMPARE(f.prompts.shownTexts(), kRestoredTexts);
    QCOMPARE(loanNames(f.store), kDayStartLoans);
    QCOMPARE(readBytes(f.path(filenames::Journal)), kDayStartJournal);
}

void TestDayRestore::ledgerCopyInEveryForm_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("keyed") << QStringLiteral("keyed");
    QTest::newRow("plain") << QStringLiteral("plain");
    QTest::newRow("backup cipher") << QStringLiteral("backup cipher");
}

void TestDayRestore::ledgerCopyInEveryForm()
{
    QFETCH(QString, form);
    RestoreFixture f;
    const QString folder = f.path(QStringLiteral("2012年3月4日"));
    const QString copy = folder + QStringLiteral("/lnbk.qmv");
    QVERIFY(files::makeDir(folder));
    const QString password = tablekeys::ledgerPassword();
    // The last argument is the password of the copy. The backup cipher row starts from the same
    // copy as the plain row, and encipherFile then works on the finished file.
    QVERIFY(f.store.copyTable(f.path(filenames::Ledger), password, copy,
                              form == u"keyed" ? password : QString()));
    if (form == u"backup cipher")
        QVERIFY(encipherFile(copy, tablekeys::backupKey()));
    // Comes after the copy was made, so the copy lacks 丙 and the restored names differ from the
    // worked-on ones.
    f.workOn();
    f.answer(QStringLiteral("2012年3月4日"));

    runDayRestore(f.session, f.host);

    QCOMPARE(f.prompts.shownTexts(), kRestoredTexts);
    // Holds for all three rows: whatever form the copy had, the ledger put in place is encrypted.
    QVERIFY(RecordStore::isEncrypted(f.path(filenames::Ledger)));
    QCOMPARE(loanNames(f.store), kDayStartLoans);
    // No journal in the snapshot: the current one stays.
    QCOMPARE(readBytes(f.path(filenames::Journal)), kLaterJournal);
}

void TestDayRestore::nothingRestorableChangesNothing_data()
{
    QTest::addColumn<QString>("dayText");
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("message");
    const QString today = QStringLiteral("2012年3月5日");
    QTest::newRow("no snapshot that day")
        << QStringLiteral("2012年3月4日") << QString() << restore_texts::LedgerMissing;
    // The snapshot of 5 March does exist here, but its folder is named 2012年3月5日; the same day
    // written as 03月05日 is not matched to it.
    QTest::newRow("leading zeros")
        << QStringLiteral("2012年03月05日") << QString() << restore_texts::LedgerMissing;
    QTest::newRow("a path") << QStringLiteral("3/") + today << QString()
                            << restore_texts::LedgerMissing;
    QTest::newRow("folder without a ledger")
        << today << QStringLiteral("no ledger") << restore_texts::LedgerMissing;
    QTest::newRow("snapshot still being made")
        << today << QStringLiteral("unfinished") << restore_texts::LedgerMissing;
    // The added line break makes this row stricter: the message must go on to a new line after the
    // standard text, which the other rows do not ask for.
    QTest::newRow("damaged ledger copy")
        << today << QStringLiteral("damaged") << restore_texts::LedgerMissing + u'\n';
    QTest::newRow("memo file without its copy")
        << today << QStringLiteral("memo") << restore_texts::MemoMissing;
}

void TestDayRestore::nothingRestorableChangesNothing()
{
    // setUp names the damage done to the good snapshot before the run; rows with an empty setUp
    // leave it whole and differ by the day typed.
    QFETCH(QString, dayText);
    QFETCH(QString, setUp);
    QFETCH(QString, message);
    RestoreFixture f;
    takeDailySnapshot(f.session.dataDir(), f.clock.today());
    const QString copy = f.path(QStringLiteral("2012年3月5日/lnbk.qmv"));
    if (setUp == u"no ledger")
        QVERIFY(files::remove(copy));
    if (setUp == u"unfinished")
        QVERIFY(files::rename(f.path(QStringLiteral("2012年3月5日")),
                              f.path(QStringLiteral("2012年3月5日.tmp"))));
    // The file begins like an SQLite database and is filled up with '!' to 8192 bytes, so neither
    // its presence nor its opening words show that it holds no ledger.
    if (setUp == u"damaged")
        QVERIFY(files::writeAll(copy, QByteArray("SQLite format 3").leftJustified(8192, '!')));
    // Written after the snapshot was taken, so the current ledger has a memo file that the
    // snapshot lacks.
    if (setUp == u"memo")
        QVERIFY(files::writeAll(f.path(filenames::LedgerMemo), "memo"));
    f.workOn();
    // Taken after the last set-up write and just before the run; taken earlier, it would report
    // the test's own changes as the run's.
    const QMap<QString, QByteArray> before = treeDigest(f.dir.path());
    f.answer(dayText);

    runDayRestore(f.session, f.host);

    // Date box, question and message: the question comes even for a day that cannot be restored,
    // so the scripted Yes is needed in every row.
    QCOMPARE(f.prompts.shown().size(), 3);
    QVERIFY2(f.prompts.shown().last().text.startsWith(message),
             qPrintable(f.prompts.shown().last().text));
    // Covers the whole tree, so a keep folder or half-made file left behind fails as surely as a
    // changed ledger.
    QCOMPARE(treeDigest(f.dir.path()), before);
    QCOMPARE(f.store.current(), ledger::kAlias);
    QCOMPARE(loanNames(f.store), kDayStartLoans + QStringList{QStringLiteral("丙")});
    QCOMPARE(f.refreshed, 0);
}

void TestDayRestore::cancelOrNoChangesNothing_data()
{
    QTest::addColumn<bool>("dateGiven");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("date box cancelled") << false << QStringList{restore_texts::Prompt};
    QTest::newRow("No") << true << QStringList{restore_texts::Prompt, restore_texts::Question};
}

void TestDayRestore::cancelOrNoChangesNothing()
{
    QFETCH(bool, dateGiven);
    QFETCH(QStringList, texts);
    RestoreFixture f;
    takeDailySnapshot(f.session.dataDir(), f.clock.today());
    f.workOn();
    const QMap<QString, QByteArray> before = treeDigest(f.dir.path());
    // A cancelled date box ends the run before the question, so that branch scripts no second
    // answer.
    if (dateGiven) {
        f.prompts.answerText(QStringLiteral("2012年3月5日"));
        f.prompts.answerYesNo(YesNo::No);
    } else {
        f.prompts.answerText(std::nullopt);
    }

    runDayRestore(f.session, f.host);

    QCOMPARE(f.prompts.shownTexts(), texts);
    QCOMPARE(treeDigest(f.dir.path()), before);
    QCOMPARE(f.store.current(), ledger::kAlias);
    QCOMPARE(f.refreshed, 0);
}

void TestDayRestore::ledgerOfAnOldVersionEndsTheProgram()
{
    RestoreFixture f;
    const QString folder = f.path(QStringLiteral("2012年3月4日"));
    QVERIFY(files::makeDir(folder));
    RecordStore old;
    // Only the first 37 field definitions are used, under the current password: the file opens as
    // a ledger but has fewer fields than today's.
    QVERIFY(old.create(folder + QStringLiteral("/lnbk.qmv"), ledger::fieldDefs().mid(0, 37),
                       tablekeys::ledgerPassword()));
    f.answer(QStringLiteral("2012年3月4日"));

    runDayRestore(f.session, f.host);

    // The next start upgrades it.
    QCOMPARE(f.prompts.shownTexts(), kRestoredTexts);
    // The restore itself succeeds, hence the usual three texts. The difference lies in the
    // callback: the program is ended and the display is not refreshed.
    QCOMPARE(f.ended, 1);
    QCOMPARE(f.refreshed, 0);
}

// Needs no GUI application, since the prompts are scripted. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDayRestore)
#include "test_day_restore.moc"
