// A child process adds and inserts loans and is killed at varied points; the ledger must then
// open, pass the engine's own check and be whole: the header record first and untouched, every
// loan there exactly once and in order, each added loan entirely (with its photo, rate table,
// mortgage fields and the header's stamp) or not at all, and every add the child reported done
// there.
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "loans/loan_actions.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/scripted_prompts.h"
#include "tests/support/killed_writer.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/session_fixture.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

namespace {

constexpr int kBaseLoans = 12;
constexpr int kStepsPerRound = 100000;

const QString kBlacklist = QStringLiteral("黑甲 110101199001011234\r\n");

QDateTime stampOf(int step)
{
    return naiveTime(2012, 3, 5).addSecs(step);
}

QString baseName(int index)
{
    return QStringLiteral("B%1").arg(index, 2, 10, QLatin1Char('0'));
}

// Large enough that writing it spans several pages of the file.
QByteArray photoOf(int step)
{
    return QByteArray::number(step).repeated(2000);
}

QString rateTableOf(int step)
{
    return QStringLiteral("利率表%1").arg(step % 3 + 1);
}

// Adds loans for ever, mostly inserted before a random loan. Writes one byte to progress after
// each add, so the parent can kill it mid-way through a later one.
[[noreturn]] void addForever(const QString& dir, int round, int progress)
{
    FixedClock clock(stampOf(0));
    ScriptedPrompts prompts;
    RecordStore store(&clock);
    if (!ledger::open(store, dir))
        _exit(2);
    Session session(store, DataDir(dir), clock, prompts);
    session.blacklist = kBlacklist;
    QRandomGenerator random(quint32(round + 1));
    for (int step = round * kStepsPerRound + 1;; ++step) {
        clock.set(stampOf(step));
        const bool inserting = random.bounded(4) != 0;
        session.FormMode = inserting ? 116 : 6;
        session.currentRecord = ledger::kFirstLoan + int(random.bounded(store.recordCount() - 1));
        store.goTo(session.currentRecord);
        session.loanPhotos = {photoOf(step), {}};
        LoanEntry entry;
        entry.name = QStringLiteral("N%1").arg(step);
        entry.address = QStringLiteral("东村");
        entry.amount = QString::number(step);
        entry.idNumber = QStringLiteral("ID%1").arg(step);
        entry.rateTable = rateTableOf(step);
        entry.mortgage = QStringLiteral("是");
        entry.repaymentMethod = QStringLiteral("等额本息");
        if (addLoan(session, entry, nullptr) != AddOutcome::Added)
            _exit(3);
        prompts.clearShown();
        if (write(progress, "x", 1) != 1)
            _exit(4);
    }
}

} // namespace

class TestInsertCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedAddsLeaveTheLedgerWhole()
    {
        SessionFixture f;
        QVERIFY(ledger::openOrCreate(f.store, f.dir.path()));
        QVERIFY(f.store.goTo(ledger::kHeaderRecord));
        QVERIFY(f.store.write(ledger::笔记, kBlacklist));
        QVector<Loan> loans;
        for (int i = 1; i <= kBaseLoans; ++i)
            loans.append({baseName(i), QStringLiteral("东村"), 0, {}, {}});
        QVERIFY(addLoans(f.store, loans));
        f.store.closeAll();
        IniFile villages(f.path(filenames::Villages));
        villages.setValue(QStringLiteral("东村"), QStringLiteral("yy"), QStringLiteral("东村"));
        QVERIFY(villages.save());

        QRandomGenerator random(20121213);
        QSet<int> kept; // the added loans found so far: a later round must find them all again
        for (int round = 1; round <= 24; ++round) {
            KilledWriter writer([&](int progress) { addForever(f.dir.path(), round, progress); });
            QVERIFY(writer.started());
            // Let it finish a few adds, then kill it somewhere within the next one: an add
            // lasts about as long as the one before it.
            qint64 lastAdd = 0;
            QVERIFY(writer.awaitReports(1 + int(random.bounded(8)), &lastAdd));
            usleep(useconds_t(random.bounded(quint32(lastAdd) + 1)));
            const int reported = writer.kill();
            QVERIFY2(reported >= 0, "the writer stopped by itself");

            RecordStore& store = f.store;
            QVERIFY2(ledger::open(store, f.dir.path()), qPrintable(store.lastError()));
            QCOMPARE(store.integrityReport(), QStringLiteral("ok"));
            QVERIFY(store.goTo(ledger::kHeaderRecord));
            QVERIFY(store.text(ledger::名).isEmpty());
            QCOMPARE(store.text(ledger::笔记), kBlacklist);
            const QDateTime stamp = store.dateTime(ledger::本息日);

            int nextBase = 1;
            int latest = 0;
            QSet<int> found;
            for (int record = ledger::kFirstLoan; record <= store.recordCount(); ++record) {
                QVERIFY(store.goTo(record));
                const QString name = store.text(ledger::名);
                if (name.startsWith(QLatin1Char('B'))) {
                    QCOMPARE(name, baseName(nextBase));
                    ++nextBase;
                    continue;
                }
                QVERIFY2(name.startsWith(QLatin1Char('N')), qPrintable(name));
                const int step = name.mid(1).toInt();
                QVERIFY2(!found.contains(step), qPrintable(name));
                found.insert(step);
                latest = std::max(latest, step);
                QCOMPARE(store.number(ledger::金), double(step));
                QCOMPARE(store.number(ledger::原金), double(step));
                QCOMPARE(store.text(ledger::身号), QStringLiteral("ID%1").arg(step));
                QCOMPARE(store.bytes(ledger::相片1), photoOf(step));
                QCOMPARE(store.text(ledger::sjy), rateTableOf(step));
                QCOMPARE(store.text(ledger::按揭), QStringLiteral("是"));
                QCOMPARE(store.text(ledger::还款方式), QStringLiteral("等额本息"));
            }
            QCOMPARE(nextBase, kBaseLoans + 1);
            // Every add reported is there; at most the one killed after its commit besides.
            QVERIFY2(
                latest == round * kStepsPerRound + reported ||
                    latest == round * kStepsPerRound + reported + 1,
                qPrintable(QStringLiteral("latest add %1, %2 reported").arg(latest).arg(reported)));
            // Every add of this round up to the last one kept is there, and nothing before it
            // was lost.
            for (int step = round * kStepsPerRound + 1; step <= latest; ++step)
                kept.insert(step);
            QCOMPARE(found, kept);
            if (latest > 0)
                QCOMPARE(stamp, stampOf(latest));
            store.closeAll();
        }
    }
};

QTEST_GUILESS_MAIN(TestInsertCrash)
#include "test_insert_crash.moc"
