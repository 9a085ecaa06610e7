// A writer in a child process is killed at varied points; every table it was writing must then
// open, pass the engine's own check and be whole: each transaction is there entirely or not at
// all, and every step the writer reported done is there.
#include "data/record_store.h"
#include "platform/backup_cipher.h"
#include "tests/support/killed_writer.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

const QString kOld = QStringLiteral("1111111");
const QString kNew = QStringLiteral("2222222");

QVector<FieldDef> fields()
{
    return {{QStringLiteral("n"), FieldType::Int, 0},
            {QStringLiteral("a"), FieldType::Double, 0},
            {QStringLiteral("b"), FieldType::Double, 0},
            {QStringLiteral("名"), FieldType::Text, 20},
            {QStringLiteral("备"), FieldType::Memo, 0}};
}

// Record 1 counts the records and holds in a the number of the last step done; every other
// record holds a = k, b = -k and a memo of k lines. Each step keeps these rules inside one
// transaction, or in one operation of the store followed by the step's number. Writes one byte
// to progress after each step, so the parent can kill it mid-way through a later one however fast
// or slow this machine is.
[[noreturn]] void writeForever(const QString& dir, quint32 seed, int progress)
{
    QRandomGenerator random(seed);
    RecordStore store;
    const QString path = dir + QStringLiteral("/t.qmv");
    QString password = kOld;
    if (!store.open(path, QStringLiteral("t"), password)) {
        password = kNew;
        if (!store.open(path, QStringLiteral("t"), password))
            _exit(2);
    }
    store.goTo(1);
    for (int step = int(store.number(2)) + 1;; ++step) {
        const int action = int(random.bounded(10));
        if (action <= 1) {
            bool done;
            if (action == 0) {
                password = password == kOld ? kNew : kOld;
                done = store.setPassword(password);
            } else {
                done = store.copyRecords(dir + QStringLiteral("/copy.qmv"),
                                         [](const RecordStore& s) { return s.number(2) >= 0; });
            }
            if (!done || !store.goTo(1) || !store.write(2, double(step)))
                _exit(3);
        } else {
            Transaction tx(store);
            const int count = store.recordCount();
            if (action <= 4 && count > 1) {
                store.goTo(2 + int(random.bounded(count - 1)));
                store.modify({{2, double(step)}, {3, -double(step)}});
                store.appendMemo(5, {QStringLiteral("行\r\n")});
                store.write(5, QString());
                QString memo;
                for (int i = 0; i < step % 7; ++i)
                    memo += QStringLiteral("行\r\n");
                store.modify({{2, double(step % 7)}, {3, -double(step % 7)}, {5, memo}});
            } else if (action <= 7) {
                QString memo;
                for (int i = 0; i < step % 5; ++i)
                    memo += QStringLiteral("行\r\n");
                store.insertRecord(
                    2 + int(random.bounded(count)),
                    {0, double(step % 5), -double(step % 5), QStringLiteral("人"), memo});
            } else if (count > 2) {
                store.goTo(2 + int(random.bounded(count - 1)));
                store.deleteRecord();
                store.purge();
            }
            store.goTo(1);
            store.modify({{1, store.recordCount()}, {2, double(step)}});
            if (!tx.commit())
                _exit(4);
        }
        if (write(progress, "x", 1) != 1)
            _exit(5);
    }
}

// What the engine's own check says of a keyed table: "ok" when it is whole.
QString integrityCheck(const QString& path, const QString& password)
{
    RecordStore store;
    return store.open(path, QStringLiteral("t"), password, Access::ReadOnly)
               ? store.integrityReport()
               : store.lastError();
}

// Keys a backup's deciphered table into place, then waits to be killed.
[[noreturn]] void keyImage(const QString& path, const QByteArray& image, int progress)
{
    RecordStore store;
    if (write(progress, "s", 1) != 1)
        _exit(3);
    if (!store.writeTableFromImage(path, image, kOld))
        _exit(2);
    if (write(progress, "d", 1) != 1)
        _exit(3);
    for (;;)
        pause();
}

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLeavesTablesWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.qmv"));
        {
            RecordStore store;
            QVERIFY(store.create(path, fields(), kOld));
            QVERIFY(store.open(path, QStringLiteral("t"), kOld));
            QVERIFY(store.addRecord({1}));
        }
        QRandomGenerator random(20121213);
        int reported = 0; // steps reported done in all rounds so far
        for (int round = 0; round < 24; ++round) {
            KilledWriter writer(
                [&](int progress) { writeForever(dir.path(), quint32(round + 1), progress); });
            QVERIFY(writer.started());
            // Let it finish a few steps, then kill it somewhere within the next ones.
            QVERIFY(writer.awaitReports(1 + int(random.bounded(30))));
            usleep(useconds_t(random.bounded(3000)));
            const int reports = writer.kill();
            QVERIFY2(reports >= 0, "the writer stopped by itself");
            reported += reports;

            RecordStore store;
            const bool opened = store.open(path, QStringLiteral("t"), kOld) ||
                                store.open(path, QStringLiteral("t"), kNew);
            QVERIFY2(opened, qPrintable(store.lastError()));
            QCOMPARE(store.integrityReport(), QStringLiteral("ok"));
            QVERIFY(store.goTo(1));
            QCOMPARE(store.integer(1), qint64(store.recordCount()));
            // Every step reported is there; at most the one killed after its commit besides.
            const int done = int(store.number(2));
            QVERIFY2(
                done == reported || done == reported + 1,
                qPrintable(QStringLiteral("%1 steps done, %2 reported").arg(done).arg(reported)));
            reported = done;
            for (int record = 2; record <= store.recordCount(); ++record) {
                QVERIFY(store.goTo(record));
                QCOMPARE(store.number(2), -store.number(3));
                QCOMPARE(store.text(5).count(QStringLiteral("行")), int(store.number(2)));
                QCOMPARE(store.text(4), QStringLiteral("人"));
            }
            if (QFile::exists(dir.filePath(QStringLiteral("copy.qmv")))) {
                RecordStore copy;
                QVERIFY(
                    copy.open(dir.filePath(QStringLiteral("copy.qmv")), QStringLiteral("c"),
                              kOld) ||
                    copy.open(dir.filePath(QStringLiteral("copy.qmv")), QStringLiteral("c"), kNew));
                QCOMPARE(copy.fieldCount(), 5);
                QCOMPARE(copy.integrityReport(), QStringLiteral("ok"));
            }
        }
    }

    // A ledger found in the backup cipher's form is keyed from memory and renamed into place:
    // killed anywhere in that step, the file is still the backup or already the keyed ledger,
    // whole, and no file in the folder ever holds the borrowers' data unenciphered.
    void killedKeyingOfBackupNeverLeavesPlainData()
    {
        QTemporaryDir scratch;
        const QString plainPath = scratch.filePath(QStringLiteral("plain.qmv"));
        const QString marker = QStringLiteral("柳树村王秘密");
        const int loans = 1000;
        {
            RecordStore store;
            QVERIFY(store.create(plainPath, fields()));
            QVERIFY(store.open(plainPath, QStringLiteral("t")));
            Transaction tx(store);
            QVERIFY(store.addRecord({loans + 1}));
            for (int k = 1; k <= loans; ++k)
                QVERIFY(store.addRecord({0, double(k), -double(k), marker,
                                         marker + QStringLiteral("行\r\n").repeated(k % 5)}));
            QVERIFY(tx.commit());
        }
        const QByteArray image = readBytes(plainPath);
        QVERIFY(image.contains(marker.toUtf8()));
        const QString backupKey = QStringLiteral("4321");
        const QByteArray sealed = encipher(image, backupKey);
        QVERIFY(!sealed.isEmpty());

        // How long the step takes here, so the kills spread over all of it.
        const QString timedPath = scratch.filePath(QStringLiteral("timed.qmv"));
        writeBytes(timedPath, sealed);
        const std::optional<QByteArray> deciphered = readDeciphered(timedPath, backupKey);
        QVERIFY(deciphered);
        QCOMPARE(*deciphered, image);
        QElapsedTimer timer;
        timer.start();
        {
            RecordStore store;
            QVERIFY2(store.writeTableFromImage(timedPath, *deciphered, kOld),
                     qPrintable(store.lastError()));
        }
        const qint64 stepMicroseconds = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
        QCOMPARE(integrityCheck(timedPath, kOld), QStringLiteral("ok"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lnbk.qmv"));
        QRandomGenerator random(20120305);
        int leftBackup = 0;
        int leftKeyed = 0;
        const int rounds = 12;
        for (int round = 0; round <= rounds; ++round) {
            writeBytes(path, sealed);
            KilledWriter writer([&](int progress) { keyImage(path, image, progress); });
            QVERIFY(writer.started());
            QVERIFY(writer.awaitReports(1));
            // The last round lets the step finish before the kill.
            if (round == rounds)
                QVERIFY(writer.awaitReports(1));
            else
                usleep(useconds_t(random.bounded(quint32(stepMicroseconds * 3 / 2))));
            QVERIFY2(writer.kill() >= 0, "the child stopped by itself");

            for (const QFileInfo& file : QDir(dir.path()).entryInfoList(QDir::Files)) {
                const QByteArray bytes = readBytes(file.filePath());
                QVERIFY2(!bytes.startsWith(QByteArray("SQLite format 3")) &&
                             !bytes.contains(marker.toUtf8()),
                         qPrintable(file.fileName()));
            }
            if (readBytes(path) == sealed) {
                QVERIFY(round < rounds);
                ++leftBackup;
                continue;
            }
            ++leftKeyed;
            QVERIFY(RecordStore::isEncrypted(path));
            QCOMPARE(integrityCheck(path, kOld), QStringLiteral("ok"));
            RecordStore store;
            QVERIFY2(store.open(path, QStringLiteral("t"), kOld), qPrintable(store.lastError()));
            QCOMPARE(store.recordCount(), loans + 1);
            QVERIFY(store.goTo(loans + 1));
            QCOMPARE(store.number(2), double(loans));
            QCOMPARE(store.text(4), marker);
        }
        qInfo("step %lld us; kills left the backup %d times, the keyed ledger %d times",
              stepMicroseconds, leftBackup, leftKeyed);
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "test_crash_safety.moc"
