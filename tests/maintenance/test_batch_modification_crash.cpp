// A child process hands every loan from one manager to the other and back, again and again, and
// is killed at varied points. The change rewrites every page of a ledger larger than the usual
// page cache, all held in memory until its commit; the ledger must then open, pass the engine's
// own check and have all its loans with one manager: never some handed over and some not.
#include "data/ledger.h"
#include "data/record_store.h"
#include "maintenance/batch_modification.h"
#include "platform/clock.h"
#include "tests/support/killed_writer.h"
#include "tests/support/session_fixture.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

constexpr int kLoans = 3000;
const QString kFirst = QStringLiteral("张");
const QString kSecond = QStringLiteral("李");

[[noreturn]] void handOverForever(const QString& dir, int progress)
{
    FixedClock clock(naiveTime(2012, 12, 31));
    RecordStore store(&clock);
    if (!ledger::open(store, dir) || !store.goTo(ledger::kFirstLoan))
        _exit(2);
    QString manager = store.text(ledger::管);
    for (;;) {
        const QString next = manager == kFirst ? kSecond : kFirst;
        if (!batch::modifyLoans(store, batch::managerChange(manager, next), clock.now()).ok)
            _exit(3);
        manager = next;
        if (write(progress, "x", 1) != 1)
            _exit(4);
    }
}

} // namespace

class TestBatchModificationCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedHandOversLeaveOneManager()
    {
        SessionFixture f;
        QVERIFY(ledger::openOrCreate(f.store, f.dir.path()));
        {
            // Notes long enough that every loan takes pages of its own: the ledger outgrows the
            // usual page cache several times.
            Transaction adding(f.store);
            for (int id = 1; id <= kLoans; ++id) {
                QVERIFY(
                    f.store.addRecord({QStringLiteral("L%1").arg(id, 5, 10, QLatin1Char('0'))}));
                QVERIFY(f.store.modify(
                    {{ledger::管, kFirst},
                     {ledger::备, QStringLiteral("还本%1;").arg(id).repeated(200)}}));
            }
            QVERIFY(adding.commit());
        }
        f.store.closeAll();

        QRandomGenerator random(20121231);
        for (int round = 1; round <= 8; ++round) {
            KilledWriter writer([&](int progress) { handOverForever(f.dir.path(), progress); });
            QVERIFY(writer.started());
            qint64 lastChange = 0;
            QVERIFY(writer.awaitReports(1 + int(random.bounded(2)), &lastChange));
            usleep(useconds_t(random.bounded(quint32(lastChange) + 1)));
            QVERIFY2(writer.kill() >= 0, "the writer stopped by itself");

            QVERIFY2(ledger::open(f.store, f.dir.path()), qPrintable(f.store.lastError()));
            QCOMPARE(f.store.integrityReport(), QStringLiteral("ok"));
            QCOMPARE(f.store.recordCount() - ledger::kHeaderRecord, kLoans);
            int withFirst = 0;
            for (int record = ledger::kFirstLoan; record <= f.store.recordCount(); ++record) {
                QVERIFY(f.store.goTo(record));
                withFirst += f.store.text(ledger::管) == kFirst ? 1 : 0;
            }
            f.store.closeAll();
            QVERIFY2(withFirst == 0 || withFirst == kLoans,
                     qPrintable(
                         QStringLiteral("%1 of %2 loans handed over").arg(withFirst).arg(kLoans)));
        }
    }
};

QTEST_GUILESS_MAIN(TestBatchModificationCrash)
#include "test_batch_modification_crash.moc"
