/*
 * Runs the program's start, refresh and close without any window, through prepareMainWindow,
 * refreshLedger and closeProgram. Each test builds its own fixture with a data directory, a record
 * store, a session and scripted prompts, calls one of these functions and then looks at what it
 * left in the session, the store and the files. Tests that need an earlier ledger write it through
 * the same store and call closeAll first, so that the start has to open it from disk. Prompts are
 * recorded instead of displayed, which lets a test check both what was said and that nothing else
 * was.
 */
#include "app/main_window_lifecycle.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/snapshot_folders.h"
#include "data/table_keys.h"
#include "interest/pending_journal.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/scripted_prompts.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/without_permission_override.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Fixture = SessionFixture;

} // namespace

class TestMainWindowLifecycle : public QObject
{
    Q_OBJECT

private slots:
    // The data directory starts empty, so everything found afterwards was made by the start
    // itself. With no unit name and no change time, the caption is only its fixed middle part and
    // ends at the colon.
    void firstStartCreatesLedgerAndJournal()
    {
        Fixture f;
        QString caption;
        QVERIFY(prepareMainWindow(f.session, &caption));
        QCOMPARE(f.store.current(), ledger::kAlias);
        QCOMPARE(f.store.fieldCount(), ledger::kFieldCount);
        // The one record is the header; loans come after it, so the first loan added becomes
        // record 2.
        QCOMPARE(f.store.recordCount(), 1);
        QVERIFY(files::exists(f.path(filenames::Journal)));
        QCOMPARE(files::length(f.path(filenames::Journal)), qint64(0));
        QCOMPARE(caption, QStringLiteral("Taliborn  上次对资料库修改时间:"));
        QCOMPARE(f.session.currentRecord, 169);
        QCOMPARE(f.session.standardListFields.size(), 20);
        QCOMPARE(f.session.standardListFields.first(), QStringLiteral("科"));
        QCOMPARE(f.session.standardListFields.last(), QStringLiteral("按揭"));
        QVERIFY(f.prompts.shown().isEmpty());
    }

    // Each thing prepared here has one visible result: the header's 笔记 becomes the session's
    // blacklist with its line break kept, the header stamp ends the caption, and the unit name
    // begins it.
    void existingLedgerGivesCaptionBlacklistAndFilesSnapshots()
    {
        Fixture f;
        QVERIFY(ledger::openOrCreate(f.store, f.dir.path()));
        QVERIFY(f.store.goTo(1));
        QVERIFY(f.store.write(ledger::笔记, QStringLiteral("王五110101199001011234\r\n")));
        // The stamp comes out without padding and cut to the hour: 14:00 on 1 March 2012 reads
        // 2012年3月1日14时.
        QVERIFY(ledger::stampHeader(f.store, naiveTime(2012, 3, 1, 14)));
        f.store.closeAll();
        QVERIFY(files::writeAll(f.path(filenames::Journal), "\r\nold entry"));
        // The folder lies directly in the data directory; the start must move it under its month,
        // so the one for 4 March 2012 ends up inside folder 3.
        QVERIFY(files::makeDir(f.path(snapshotFolderName(QDate(2012, 3, 4)))));
        f.session.unitName = QStringLiteral("城关信用社");

        QString caption;
        QVERIFY(prepareMainWindow(f.session, &caption));
        QCOMPARE(caption,
                 QStringLiteral("城关信用社Taliborn  上次对资料库修改时间:2012年3月1日14时"));
        QCOMPARE(f.session.blacklist, QStringLiteral("王五110101199001011234\r\n"));
        QVERIFY(files::exists(f.path(QStringLiteral("3/2012年3月4日"))));
        // No snapshot belongs to December, so this folder shows that month folders are made
        // whether or not there is anything to put in them.
        QVERIFY(files::exists(f.path(QStringLiteral("12"))));
        // An existing journal keeps its content; only a missing one is created empty.
        QCOMPARE(files::readAll(f.path(filenames::Journal)).value(), QByteArray("\r\nold entry"));
    }

    // The start goes on without the villages, but says why the tree has none.
    void villageListThatIsNotTextIsNamed()
    {
        Fixture f;
        const QString path = f.path(filenames::Villages);
        // The explicit length is needed because the fourth byte is zero: without it the array
        // would stop after three bytes.
        const QByteArray bytes("\x1f\x8b\x08\0[青山]\r\nyy=青山\r\n", 21);
        writeBytes(path, bytes);

        QString caption;
        QVERIFY(prepareMainWindow(f.session, &caption));
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().title, titles::Warning);
        QCOMPARE(f.prompts.shown().first().text,
                 kVillagesNotRead + QStringLiteral("不是文本文件：") + path);
        // The start must not replace or repair a file it could not read.
        QCOMPARE(readBytes(path), bytes);
    }

    // Every ledger that cannot be opened stops the start with the same first line; the second
    // says why, so the officer knows whether it is the password, the file or its permissions.
    void unopenableLedgerStopsTheStartSayingWhy_data()
    {
        // The damage column selects how the test spoils the ledger path; reason is a piece of text
        // that the second line of the error must contain.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");

        QTest::newRow("another key") << QStringLiteral("key") << QStringLiteral("密码不对");
        QTest::newRow("truncated") << QStringLiteral("truncate") << QStringLiteral("损坏");
        QTest::newRow("not a table") << QStringLiteral("foreign") << QStringLiteral("不是数据表");
        QTest::newRow("read-only file") << QStringLiteral("read-only") << QStringLiteral("只读");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("不是文件");
    }

    void unopenableLedgerStopsTheStartSayingWhy()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);

        Fixture f;
        const QString path = f.path(filenames::Ledger);
        if (damage == QLatin1String("key")) {
            // A sound table under a different password, made through a separate store so that the
            // fixture's own store has nothing open when the start runs.
            RecordStore other;
            QVERIFY(other.create(path, ledger::fieldDefs(), QStringLiteral("0000000")));
        } else if (damage == QLatin1String("foreign")) {
            writeBytes(path, QByteArray("not a ledger at all"));
        } else if (damage == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else {
            // Truncation and the read-only flag both need a real ledger, closed again before its
            // file is touched.
            QVERIFY(ledger::openOrCreate(f.store, f.dir.path()));
            f.store.closeAll();
        }
        // Content and size are both read before writeBytes is entered, so the file is cut to its
        // first half: 8192 bytes would leave 4096.
        if (damage == QLatin1String("truncate"))
            writeBytes(path, readBytes(path).left(int(QFileInfo(path).size() / 2)));
        if (damage == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        const QByteArray before = fileHash(path);

        QString caption;
        bool prepared = false;
        {
            // A process that may override file permissions would open the read-only ledger and
            // nothing would be refused, so that row is skipped if the override is still in force.
            // The block limits the guard to the start itself.
            const WithoutPermissionOverride permissions;
            if (damage == QLatin1String("read-only") && permissions.overridden())
                QSKIP("this process may write into read-only files");
            prepared = prepareMainWindow(f.session, &caption);
        }
        QVERIFY(!prepared);
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().title, titles::Error);
        const QStringList lines = f.prompts.shown().first().text.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(), ledger::kCreateFailedMessage);
        // The path and the reason must stand in the same line, whatever words surround them.
        QVERIFY2(lines.last().contains(path) && lines.last().contains(reason),
                 qPrintable(lines.last()));
        // A refused ledger must stay as it was, so that it can still be restored or opened with
        // the right password.
        QCOMPARE(fileHash(path), before);
    }

    void refreshReturnsToTheLedger()
    {
        Fixture f;
        QString caption;
        QVERIFY(prepareMainWindow(f.session, &caption));
        // Copies the ledger into a list table and opens that, so that the list and not the ledger
        // is current when the refresh begins.
        QVERIFY(f.store.copyRecords(f.path(filenames::ListTable), {}, {}, QString()));
        QVERIFY(f.store.open(f.path(filenames::ListTable), QStringLiteral("xdqd")));
        f.session.ListMode = 2;
        f.session.FormMode = 6;
        f.session.InResultsSearch = true;
        // Nothing in the ledger has changed since the start, so the refresh must give the same
        // caption again, besides resetting the modes and the search flag.
        QCOMPARE(refreshLedger(f.session), caption);
        QCOMPARE(f.store.current(), ledger::kAlias);
        QCOMPARE(f.session.ListMode, 0);
        QCOMPARE(f.session.FormMode, 0);
        QVERIFY(!f.session.InResultsSearch);

        // Another table current without the displaced mark is a conflict the program cannot
        // recover from.
        QVERIFY(f.store.open(f.path(filenames::ListTable), QStringLiteral("xdqd")));
        // The first refresh cleared the session's modes, so nothing now explains why the list
        // table is current. The refresh gives an empty result, shows one message and leaves no
        // table current.
        QVERIFY(!refreshLedger(f.session));
        QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("系统冲突请关闭后重新打开")});
        QCOMPARE(f.store.current(), QString());
    }

    void journalLineLeftPendingIsAppendedOnce()
    {
        Fixture f;
        QVERIFY(ledger::openOrCreate(f.store, f.dir.path()));
        QVERIFY(files::writeAll(f.path(filenames::Journal), "\r\nold entry"));
        // A posting killed after its commit and before its journal line.
        QVERIFY(f.store.begin());
        // The pending line is stored inside the transaction, so it is committed together with the
        // posting and a later start can find it.
        QVERIFY(journal::recordPending(f.store, f.path(filenames::Journal), "\r\nnew entry"));
        QVERIFY(f.store.commit());
        f.store.closeAll();

        QString caption;
        QVERIFY(prepareMainWindow(f.session, &caption));
        QCOMPARE(files::readAll(f.path(filenames::Journal)).value(),
                 QByteArray("\r\nold entry\r\nnew entry"));
        // The second start must find nothing pending. If the first one appended the line without
        // clearing the mark, "new entry" would stand in the journal twice.
        f.store.closeAll();
        QVERIFY(prepareMainWindow(f.session, &caption));
        QCOMPARE(files::readAll(f.path(filenames::Journal)).value(),
                 QByteArray("\r\nold entry\r\nnew entry"));
    }

    void closingPurgesCleansAndProtects()
    {
        Fixture f;
        QString caption;
        QVERIFY(prepareMainWindow(f.session, &caption));
        QVERIFY(f.store.addRecord({QStringLiteral("张三")}));
        QVERIFY(f.store.addRecord({QStringLiteral("李四")}));
        // Record 1 is the header, so 张三 is record 2 and 李四 record 3. Once closing has purged the
        // deleted record, two remain and 李四 has moved up to 2.
        QVERIFY(f.store.goTo(2));
        QVERIFY(f.store.deleteRecord());
        // A leftover sorted copy, which closing must delete.
        QVERIFY(f.store.copyRecords(f.path(filenames::SortedLedger)));
        // The ledger loses its password (as a restore can leave it).
        QVERIFY(f.store.setPassword(QString()));
        QVERIFY(!RecordStore::isEncrypted(f.path(filenames::Ledger)));

        closeProgram(f.session);
        QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("别忘了做好U盘备份.再见")});
        QCOMPARE(f.store.current(), QString());
        QVERIFY(!files::exists(f.path(filenames::SortedLedger)));
        QVERIFY(RecordStore::isEncrypted(f.path(filenames::Ledger)));
        // Being encrypted is not enough: opening through ledger::open shows that closing set the
        // password the program itself uses.
        QVERIFY(ledger::open(f.store, f.dir.path()));
        QCOMPARE(f.store.recordCount(), 2);
        QVERIFY(f.store.goTo(2));
        QCOMPARE(f.store.text(ledger::名), QStringLiteral("李四"));
    }
};

// Creates no GUI application, so the functions tested here must not build widgets.
QTEST_GUILESS_MAIN(TestMainWindowLifecycle)
#include "test_main_window_lifecycle.moc"
