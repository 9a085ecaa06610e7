// A child process imports backups (or restores days) over and over, each time switching the data
// directory between two known states, and is killed at varied points. After the next start's
// clean-up the data directory must hold one of the two states whole, and the ledger must open.
#include "data/file_replacement.h"
#include "data/ledger.h"
#include "data/settings_table.h"
#include "data/table_keys.h"
#include "maintenance/data_import.h"
#include "maintenance/day_restore.h"
#include "tests/support/data_dir_state.h"
#include "tests/support/killed_writer.h"
#include "tests/support/session_fixture.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

const DataDirState kStates[2] = {
    {{QStringLiteral("甲1"), QStringLiteral("甲2")},
     QStringLiteral("甲社"),
     QStringLiteral("甲"),
     "[甲村]\r\nyy=甲村\r\n",
     "[main]\r\nw=800\r\n"},
    {{QStringLiteral("乙1"), QStringLiteral("乙2"), QStringLiteral("乙3")},
     QStringLiteral("乙社"),
     QStringLiteral("乙"),
     "[乙村]\r\nyy=乙村\r\n[丙村]\r\nyy=丙村\r\n",
     "[main]\r\nw=1024\r\nh=768\r\n"},
};

const QString kDays[2] = {QStringLiteral("2012年3月3日"), QStringLiteral("2012年3月4日")};

QByteArray journalOf(int state)
{
    return QByteArray("journal of state ") + QByteArray::number(state);
}

// Runs change(state) for ever, switching between the two states starting with the one given,
// and writes a byte to progress after each change that is done.
[[noreturn]] void switchForever(const QString& dir, int first,
                                const std::function<bool(Session&, int state)>& change,
                                int progress)
{
    FixedClock clock(naiveTime(2012, 3, 5, 9));
    ScriptedPrompts prompts;
    RecordStore store(&clock);
    Session session(store, DataDir(dir), clock, prompts);
    QString error;
    if (!ledger::openInAnyForm(store, session.dataDir(), &error))
        _exit(2);
    for (int state = first;; state = 1 - state) {
        if (!change(session, state) || !ledger::openInAnyForm(store, session.dataDir(), &error))
            _exit(3);
        if (write(progress, "x", 1) != 1)
            _exit(4);
    }
}

// Kills the child at varied points, rounds times; after each kill the directory is cleaned up
// as the next start does and which(store) must name the state found (0 or 1, -1 for a mix).
void killRepeatedly(SessionFixture& f, int rounds, const std::function<bool(Session&, int)>& change,
                    const std::function<int(RecordStore&)>& which)
{
    QRandomGenerator random(20120305);
    int current = 0;
    for (int round = 1; round <= rounds; ++round) {
        f.store.closeAll();
        KilledWriter writer(
            [&](int progress) { switchForever(f.dir.path(), 1 - current, change, progress); });
        QVERIFY(writer.started());
        // A change lasts about as long as the one before it: kill somewhere within the next.
        qint64 last = 0;
        QVERIFY(writer.awaitReports(1 + int(random.bounded(2)), &last));
        usleep(useconds_t(random.bounded(quint32(last) + 1)));
        QVERIFY2(writer.kill() >= 0, "the child stopped by itself");

        QVERIFY(finishInterruptedReplacement(f.session.dataDir()));
        QString error;
        QVERIFY2(ledger::openInAnyForm(f.store, f.session.dataDir(), &error), qPrintable(error));
        QCOMPARE(f.store.integrityReport(), QStringLiteral("ok"));
        current = which(f.store);
        QVERIFY2(current >= 0, qPrintable(QStringLiteral("round %1: a mix of states").arg(round)));
    }
}

} // namespace

class TestReplacementCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedImportLeavesOneWholeState();
    void killedRestoreLeavesOneWholeState();
};

void TestReplacementCrash::killedImportLeavesOneWholeState()
{
    SessionFixture f;
    QVERIFY(writeDataDirState(kStates[0], f.session.dataDir(), tablekeys::ledgerPassword()));
    const QVector<BackupPart> parts[2] = {backupPartsOf(kStates[0]), backupPartsOf(kStates[1])};

    // An import keys the ledger anew, which takes a while: fewer rounds than the restore.
    killRepeatedly(
        f, 6,
        [&](Session& session, int state) {
            QString error;
            return replaceWithBackup(session, parts[state], &error) == ImportResult::Replaced &&
                   reopenAfterImport(session, &error);
        },
        [&](RecordStore& store) {
            const QStringList loans = loanNames(store);
            const QByteArray villages = readBytes(f.path(filenames::Villages));
            const QByteArray geometry = readBytes(f.path(filenames::WindowGeometry));
            RecordStore settingsStore;
            const QString unitName = settings::open(settingsStore, f.session.dataDir())
                                         ? settings::unitName(settingsStore)
                                         : QString();
            for (int state = 0; state < 2; ++state) {
                const DataDirState& s = kStates[state];
                if (loans == s.loans && villages == s.villages && geometry == s.geometry &&
                    unitName == s.unitName)
                    return state;
            }
            return -1;
        });
}

void TestReplacementCrash::killedRestoreLeavesOneWholeState()
{
    SessionFixture f;
    for (int state = 0; state < 2; ++state) {
        const DataDir day(f.path(kDays[state]));
        QVERIFY(files::makeDir(day.root()));
        RecordStore store;
        QVERIFY(store.create(day.path(filenames::Ledger), ledger::fieldDefs(),
                             tablekeys::ledgerPassword()));
        QVERIFY(
            store.open(day.path(filenames::Ledger), ledger::kAlias, tablekeys::ledgerPassword()));
        QVERIFY(store.addRecord({}));
        for (const QString& name : kStates[state].loans)
            QVERIFY(store.addRecord({name}));
        store.closeAll();
        QVERIFY(files::writeAll(day.path(filenames::Journal), journalOf(state)));
    }
    QVERIFY(files::copy(f.path(kDays[0] + u'/' + filenames::Ledger), f.path(filenames::Ledger)));
    QVERIFY(files::copy(f.path(kDays[0] + u'/' + filenames::Journal), f.path(filenames::Journal)));

    killRepeatedly(
        f, 16,
        [](Session& session, int state) {
            QString error;
            return restoreDay(session, kDays[state], &error) == RestoreResult::Replaced;
        },
        [&](RecordStore& store) {
            const QStringList loans = loanNames(store);
            const QByteArray journal = readBytes(f.path(filenames::Journal));
            for (int state = 0; state < 2; ++state) {
                if (loans == kStates[state].loans && journal == journalOf(state))
                    return state;
            }
            return -1;
        });
}

QTEST_GUILESS_MAIN(TestReplacementCrash)
#include "test_replacement_crash.moc"
