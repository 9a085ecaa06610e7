// A child process settles some loans and carries the year over, again and again, and is killed at
// varied points; the ledger must then open, pass the engine's own check and be entirely before or
// entirely after a carry-over: either the settled loans are all still there with this year's
// collected amounts, or they are all gone and those amounts are 0 on every loan. Never a mix.
#include "data/file_replacement.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "maintenance/year_end.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/scripted_prompts.h"
#include "tests/support/killed_writer.h"
#include "tests/support/session_fixture.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

constexpr int kLoans = 300;  // loans after each setting up
constexpr int kSettled = 30; // of them settled each time
const QString kBlacklist = QStringLiteral("黑甲 110101199001011234\r\n");
const QString kStepKey = QStringLiteral("step");
const QDateTime kHeaderStamp = naiveTime(2012, 3, 4, 17);

QDateTime stampOf(int step)
{
    return naiveTime(2012, 12, 31).addSecs(step);
}

int stepOf(const RecordStore& store)
{
    return store.sideValue(kStepKey).toInt();
}

// Adds a loan named by id after the last record, with a history long enough to fill pages.
bool addLoan(RecordStore& store, int id)
{
    return store.addRecord({QStringLiteral("L%1").arg(id, 6, 10, QLatin1Char('0'))}) &&
           store.modify({{ledger::金, double(id)},
                         {ledger::备, QStringLiteral("还本%1;").arg(id).repeated(20)}});
}

// The state before a carry-over: loans topped up to kLoans with new ids, kSettled of them
// settled, this year's collected amounts set to the step, all in one transaction.
bool setUp(RecordStore& store, int step, int* nextId, QRandomGenerator& random)
{
    Transaction transaction(store);
    while (store.recordCount() - 1 < kLoans) {
        if (!addLoan(store, (*nextId)++))
            return false;
    }
    for (int settled = 0; settled < kSettled;) {
        if (!store.goTo(ledger::kFirstLoan + int(random.bounded(kLoans))))
            return false;
        if (store.number(ledger::金) == 0)
            continue;
        if (!store.write(ledger::金, 0.0))
            return false;
        ++settled;
    }
    return store.writeToAll({{ledger::b, double(step)}, {ledger::x, double(step)}},
                            ledger::kFirstLoan) &&
           store.setSideValue(kStepKey, QByteArray::number(step)) && transaction.commit();
}

[[noreturn]] void carryOverForever(const QString& dir, int round, int progress)
{
    FixedClock clock(stampOf(0));
    ScriptedPrompts prompts;
    RecordStore store(&clock);
    if (!ledger::open(store, dir))
        _exit(2);
    Session session(store, DataDir(dir), clock, prompts);
    QRandomGenerator random(quint32(round + 1));
    int nextId = store.goTo(store.recordCount()) ? store.text(ledger::名).mid(1).toInt() + 1 : 1;
    // A round killed between setting up and carrying over left a carry-over to do first.
    int step = stepOf(store);
    bool setUpAlready = store.goTo(ledger::kFirstLoan) && store.number(ledger::b) != 0;
    for (;;) {
        if (!setUpAlready && !setUp(store, ++step, &nextId, random))
            _exit(3);
        setUpAlready = false;
        clock.set(stampOf(step));
        QString failure;
        if (!yearend::carryOverYear(session, &failure))
            _exit(4);
        if (write(progress, "x", 1) != 1)
            _exit(5);
    }
}

struct LedgerState
{
    int loans = 0;
    int settled = 0;
    QList<double> collected; // the distinct values of b and x
};

// Reads the ledger of dir, checking on the way that it is whole: the header record untouched and
// the loans in the order of their ids.
void readLedger(RecordStore& store, const QString& dir, LedgerState& state)
{
    QVERIFY2(ledger::open(store, dir), qPrintable(store.lastError()));
    QCOMPARE(store.integrityReport(), QStringLiteral("ok"));
    QVERIFY(store.goTo(ledger::kHeaderRecord));
    QVERIFY(store.text(ledger::名).isEmpty());
    QCOMPARE(store.text(ledger::笔记), kBlacklist);
    QCOMPARE(store.dateTime(ledger::本息日), kHeaderStamp);
    QCOMPARE(store.number(ledger::b), 0.0);
    QString previous;
    for (int record = ledger::kFirstLoan; record <= store.recordCount(); ++record) {
        QVERIFY(store.goTo(record));
        const QString name = store.text(ledger::名);
        QVERIFY2(name > previous, qPrintable(name));
        previous = name;
        const double balance = store.number(ledger::金);
        if (balance == 0)
            ++state.settled;
        else
            QCOMPARE(balance, double(name.mid(1).toInt()));
        for (int field : {int(ledger::b), int(ledger::x)}) {
            if (!state.collected.contains(store.number(field)))
                state.collected << store.number(field);
        }
    }
    state.loans = store.recordCount() - 1;
}

} // namespace

class TestYearEndCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedCarryOversLeaveOneWholeState()
    {
        SessionFixture f;
        QVERIFY(ledger::openOrCreate(f.store, f.dir.path()));
        QVERIFY(f.store.goTo(ledger::kHeaderRecord));
        QVERIFY(f.store.modify({{ledger::笔记, kBlacklist}, {ledger::本息日, kHeaderStamp}}));
        {
            // As after a carry-over: no settled loan, nothing collected this year.
            Transaction adding(f.store);
            for (int id = 1; id <= kLoans - kSettled; ++id)
                QVERIFY(addLoan(f.store, id));
            QVERIFY(adding.commit());
        }
        f.store.closeAll();

        QRandomGenerator random(20121231);
        int base = 0; // the last step carried over before this round
        for (int round = 1; round <= 12; ++round) {
            KilledWriter writer(
                [&](int progress) { carryOverForever(f.dir.path(), round, progress); });
            QVERIFY(writer.started());
            qint64 lastStep = 0;
            QVERIFY(writer.awaitReports(1 + int(random.bounded(3)), &lastStep));
            usleep(useconds_t(random.bounded(quint32(lastStep) + 1)));
            const int reported = writer.kill();
            QVERIFY2(reported >= 0, "the writer stopped by itself");

            LedgerState state;
            readLedger(f.store, f.dir.path(), state);
            if (QTest::currentTestFailed())
                return;
            const int step = stepOf(f.store);
            f.store.closeAll();
            // Every carry-over reported is there; the next one may be set up or even done.
            QVERIFY2(step == base + reported || step == base + reported + 1,
                     qPrintable(QStringLiteral("step %1 after %2 + %3 reported")
                                    .arg(step)
                                    .arg(base)
                                    .arg(reported)));
            const bool carriedOver = state.settled == 0;
            if (carriedOver) {
                QCOMPARE(state.loans, kLoans - kSettled);
                QCOMPARE(state.collected, QList<double>{0.0});
            } else {
                QVERIFY(step == base + reported + 1);
                QCOMPARE(state.settled, kSettled);
                QCOMPARE(state.loans, kLoans);
                QCOMPARE(state.collected, QList<double>{double(step)});
            }
            // A finished carry-over kept the state it started from.
            if (carriedOver && step > 0) {
                // A child killed while keeping it left an earlier folder of the same name.
                const QString name = keepFolderName(yearend::KeepFolderPrefix, stampOf(step));
                QString kept = f.path(name);
                for (int n = 2; files::exists(f.path(name + QStringLiteral("_%1").arg(n))); ++n)
                    kept = f.path(name + QStringLiteral("_%1").arg(n));
                LedgerState before;
                readLedger(f.store, kept, before);
                f.store.closeAll();
                if (QTest::currentTestFailed())
                    return;
                QCOMPARE(before.settled, kSettled);
                QCOMPARE(before.collected, QList<double>{double(step)});
            }
            base = carriedOver ? step : step - 1;
        }
    }
};

QTEST_GUILESS_MAIN(TestYearEndCrash)
#include "test_year_end_crash.moc"
