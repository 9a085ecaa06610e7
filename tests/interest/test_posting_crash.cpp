// Postings in a child process are killed at varied points, and one is killed between its commit
// and its journal line. After each kill and the next start, the ledger passes the engine's own
// check, every posting the child reported done is in it, each posting is there entirely or not at
// all, the trail holds an entry for each posting and no other, and the journal holds exactly one
// line for every posting in the ledger.
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "interest/pending_journal.h"
#include "interest/posting.h"
#include "interest/repayment_journal.h"
#include "platform/gbk.h"
#include "tests/support/killed_writer.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QDeadlineTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <sys/stat.h>

namespace {

constexpr int kLoans = 6;
constexpr int kStepsPerRound = 100000;
const QDateTime kNow = naiveTime(2012, 3, 5, 9);

QString loanName(int index)
{
    return QStringLiteral("户%1").arg(index);
}

// A data directory holding a ledger of kLoans loans and an empty journal.
void makeLedger(SessionFixture& f)
{
    QVERIFY(ledger::openOrCreate(f.store, f.dir.path()));
    QVector<Loan> loans;
    for (int i = 1; i <= kLoans; ++i)
        loans.append({loanName(i), QStringLiteral("东村"), i, {}, {}});
    QVERIFY(addLoans(f.store, loans));
    f.store.closeAll();
    writeBytes(f.path(filenames::Journal), {});
}

// Posts interest of `step` yuan to the loan at record, as the repayment dialog does: each
// posting's amount is its own step number, so the ledger and the journal tell them apart.
PostingOutcome post(Session& session, int record, int step)
{
    session.store().goTo(record);
    return postRepayment(session, {{}, QString::number(step), {}, QStringLiteral("20120305")},
                         limitationFlag(session.store(), session.clock().now()), nullptr);
}

// The child's session over the ledger of dir; ends the child when the ledger does not open.
struct ChildSession
{
    explicit ChildSession(const QString& dir) : session(store, DataDir(dir), clock, prompts)
    {
        if (!ledger::open(store, dir))
            _exit(2);
    }
    FixedClock clock{kNow};
    ScriptedPrompts prompts;
    RecordStore store{&clock};
    Session session;
};

// Posts to random loans for ever, writing one byte to progress after each posting.
[[noreturn]] void postForever(const QString& dir, int round, int progress)
{
    ChildSession child(dir);
    QRandomGenerator random{quint32(round)};
    for (int step = round * kStepsPerRound + 1;; ++step) {
        if (post(child.session, ledger::kFirstLoan + int(random.bounded(kLoans)), step) !=
            PostingOutcome::MoneyPosted)
            _exit(3);
        child.prompts.clearShown();
        if (write(progress, "x", 1) != 1)
            _exit(4);
    }
}

// What a start finds: the postings in the ledger (step → loan name, from each loan's repayment
// history) and the lines of the journal (the same), after the start has appended any line still
// pending. Fails the test when a loan's interest total disagrees with its history, when a line is
// in the journal twice, or when the journal holds anything but whole lines.
void startAndRead(SessionFixture& f, QMap<int, QString>* posted, QMap<int, QString>* journalled)
{
    RecordStore& store = f.store;
    QVERIFY2(ledger::open(store, f.dir.path()), qPrintable(store.lastError()));
    QCOMPARE(store.integrityReport(), QStringLiteral("ok"));
    const QString journalPath = f.path(filenames::Journal);
    QString error;
    QVERIFY2(journal::appendPending(store, journalPath, &error), qPrintable(error));

    static const QRegularExpression historyLine(QStringLiteral("付息：(\\d+)元"));
    posted->clear();
    for (int record = ledger::kFirstLoan; record <= store.recordCount(); ++record) {
        QVERIFY(store.goTo(record));
        double total = 0;
        for (auto it = historyLine.globalMatch(store.text(ledger::备)); it.hasNext();) {
            const int step = it.next().captured(1).toInt();
            posted->insert(step, store.text(ledger::名));
            total += step;
        }
        QCOMPARE(store.number(ledger::息), total);
        // The trail holds an entry for each posting in the history, the newest with the total.
        int postings = 0;
        for (auto it = historyLine.globalMatch(store.text(ledger::备)); it.hasNext(); it.next())
            ++postings;
        const std::vector<trail::Entry> entries = trail::loanTrail(store, store.recordId());
        QCOMPARE(int(entries.size()), postings);
        if (!entries.empty()) {
            const auto interest =
                std::find_if(entries.front().changes.begin(), entries.front().changes.end(),
                             [](const trail::FieldChange& c) { return c.field == ledger::息; });
            QVERIFY(interest != entries.front().changes.end());
            QCOMPARE(interest->after.toDouble(), total);
        }
    }
    store.closeAll();

    static const QRegularExpression line(QStringLiteral("\r\n2012年3月5日(户\\d)还利息(\\d+)元"));
    const QString text = gbk::decode(readBytes(journalPath));
    journalled->clear();
    qsizetype matched = 0;
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int step = match.captured(2).toInt();
        QVERIFY2(!journalled->contains(step), qPrintable(match.captured()));
        journalled->insert(step, match.captured(1));
        matched += match.capturedLength();
    }
    QCOMPARE(matched, text.size());
}

} // namespace

class TestPostingCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedPostingsLeaveLedgerAndJournalWhole();
    void killBetweenCommitAndJournal_data();
    void killBetweenCommitAndJournal();
};

void TestPostingCrash::killedPostingsLeaveLedgerAndJournalWhole()
{
    SessionFixture f;
    makeLedger(f);
    QRandomGenerator random(20121213);
    QMap<int, QString> kept; // the postings found so far: a later round must find them all again
    for (int round = 1; round <= 16; ++round) {
        KilledWriter writer([&](int progress) { postForever(f.dir.path(), round, progress); });
        QVERIFY(writer.started());
        // Let it finish a few postings, then kill it somewhere within the next one.
        qint64 lastPosting = 0;
        QVERIFY(writer.awaitReports(1 + int(random.bounded(6)), &lastPosting));
        usleep(useconds_t(random.bounded(quint32(lastPosting) + 1)));
        const int reported = writer.kill();
        QVERIFY2(reported >= 0, "the poster stopped by itself");

        QMap<int, QString> posted;
        QMap<int, QString> journalled;
        startAndRead(f, &posted, &journalled);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(journalled, posted);
        // This round's postings run from its first step on without a gap: every one reported,
        // and at most the one killed after its commit besides.
        const int first = round * kStepsPerRound + 1;
        int done = 0;
        for (auto it = posted.lowerBound(first); it != posted.end(); ++it, ++done)
            QCOMPARE(it.key(), first + done);
        QVERIFY2(
            done == reported || done == reported + 1,
            qPrintable(QStringLiteral("%1 postings done, %2 reported").arg(done).arg(reported)));
        for (auto it = posted.lowerBound(first); it != posted.end(); ++it)
            kept.insert(it.key(), it.value());
        QCOMPARE(posted, kept);
    }
}

void TestPostingCrash::killBetweenCommitAndJournal_data()
{
    QTest::addColumn<bool>("appendedBeforeKill");
    QTest::newRow("killed before the append") << false;
    // As if the kill came after the append and before the pending line was cleared.
    QTest::newRow("line appended, pending line not cleared") << true;
}

void TestPostingCrash::killBetweenCommitAndJournal()
{
    QFETCH(bool, appendedBeforeKill);
    SessionFixture f;
    makeLedger(f);
    const QString journalPath = f.path(filenames::Journal);
    // A journal that is a pipe with nothing at its other end holds the child between its commit
    // and its append: opening the journal waits for the other end.
    QVERIFY(QFile::remove(journalPath));
    QCOMPARE(mkfifo(QFile::encodeName(journalPath).constData(), 0600), 0);

    KilledWriter writer([&](int progress) {
        ChildSession child(f.dir.path());
        post(child.session, ledger::kFirstLoan, 150);
        if (write(progress, "x", 1) == 1) // the journal was written after all
            pause();
        _exit(4);
    });
    QVERIFY(writer.started());
    bool committed = false;
    for (QDeadlineTimer deadline(5000); !committed && !deadline.hasExpired(); usleep(2000)) {
        RecordStore probe;
        committed = probe.open(f.path(ledger::kFileName), ledger::kAlias,
                               tablekeys::ledgerPassword(), Access::ReadOnly) &&
                    probe.goTo(ledger::kFirstLoan) && probe.number(ledger::息) == 150.0;
    }
    QVERIFY2(committed, "the posting was not committed");
    QCOMPARE(writer.kill(), 0);

    const QByteArray entry =
        journal::entryBytes(kNow.date(), loanName(1), {}, QStringLiteral("150"));
    QVERIFY(QFile::remove(journalPath));
    writeBytes(journalPath, appendedBeforeKill ? entry : QByteArray());

    QMap<int, QString> posted;
    QMap<int, QString> journalled;
    startAndRead(f, &posted, &journalled);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(readBytes(journalPath), entry);
    QCOMPARE(journalled, posted);
    startAndRead(f, &posted, &journalled); // a second start appends nothing
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(readBytes(journalPath), entry);
}

QTEST_GUILESS_MAIN(TestPostingCrash)
#include "test_posting_crash.moc"
