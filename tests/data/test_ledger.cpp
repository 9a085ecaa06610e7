/*
 * Checks how the ledger file is opened, created when missing and rebuilt when it has fewer fields
 * than the current layout, and how its header record is stamped. Most tests start from an empty
 * temporary directory or from the 40-field ledger of makeOldLedger and then call
 * ledger::openOrCreate on a fresh RecordStore. Where opening has to fail, a hash of the file taken
 * before and after shows that not a byte of it changed.
 */
#include "data/ledger.h"
#include "data/table_keys.h"
#include "platform/clock.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An older ledger with the first 40 fields: a header holding a blacklist, three loans and one
// record without a name.
void makeOldLedger(const QString& dir)
{
    // QVERIFY leaves just this helper when it fails, not the test that called it; the test is
    // marked as failed but runs on.
    RecordStore store;
    const QString path = QDir(dir).filePath(ledger::kFileName);
    QVERIFY(store.create(path, ledger::fieldDefs().mid(0, 40), tablekeys::ledgerPassword()));
    QVERIFY(store.open(path, ledger::kAlias, tablekeys::ledgerPassword()));
    // The blank record becomes record 1, the header, and stays current, so the next two writes go
    // into it.
    QVERIFY(store.addBlankRecord());
    QVERIFY(store.write(ledger::笔记, QStringLiteral("王五110101199001011234\r\n")));
    // A value in the header that the upgrade is expected not to carry over, unlike 笔记.
    QVERIFY(store.write(ledger::址, QStringLiteral("检验")));
    QVERIFY(store.addRecord({QStringLiteral("张三"), QStringLiteral("城关镇东村"), 1000.0}));
    // An empty name marks the record the upgrade must leave out. The file then holds four records:
    // the header, 张三, this one and 李四.
    QVERIFY(store.addRecord({QString(), QStringLiteral("无名")}));
    QVERIFY(store.addRecord({QStringLiteral("李四"), QStringLiteral("西村"), 2000.0}));
    // Goes into the record added last, 李四.
    QVERIFY(store.write(ledger::利率, 5.1));
}

} // namespace

class TestLedger : public QObject
{
    Q_OBJECT

private slots:
    void fieldsAreTheLedgerLayout_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        // Not 0 only in the rows of type 10.
        QTest::addColumn<int>("length");
        QTest::newRow("名") << int(ledger::名) << QStringLiteral("名") << 10 << 20;
        QTest::newRow("址") << int(ledger::址) << QStringLiteral("址") << 10 << 40;
        QTest::newRow("科") << int(ledger::科) << QStringLiteral("科") << 4 << 0;
        QTest::newRow("jl") << int(ledger::jl) << QStringLiteral("jl") << 3 << 0;
        QTest::newRow("备") << int(ledger::备) << QStringLiteral("备") << 12 << 0;
        QTest::newRow("备2") << int(ledger::备2) << QStringLiteral("备2") << 10 << 60;
        QTest::newRow("本息日") << int(ledger::本息日) << QStringLiteral("本息日") << 8 << 0;
        QTest::newRow("利率") << int(ledger::利率) << QStringLiteral("利率") << 5 << 0;
        QTest::newRow("旧类") << int(ledger::旧类) << QStringLiteral("旧类") << 10 << 4;
        QTest::newRow("相片2") << int(ledger::相片2) << QStringLiteral("相片2") << 11 << 0;
        QTest::newRow("提前还日") << int(ledger::提前还日) << QStringLiteral("提前还日") << 10
                                  << 20;
    }

    void fieldsAreTheLedgerLayout()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(int, length);
        // The size is checked first because at() below needs an index within the list.
        QCOMPARE(ledger::fieldDefs().size(), ledger::kFieldCount);
        // Field numbers start at 1 and the list at 0, so field 1 is at index 0.
        const FieldDef& def = ledger::fieldDefs().at(number - 1);
        QCOMPARE(def.name, name);
        QCOMPARE(int(def.type), type);
        QCOMPARE(def.maxLength, length);
    }

    void missingLedgerIsCreatedWithItsHeader()
    {
        QTemporaryDir dir;
        RecordStore store;
        QVERIFY2(ledger::openOrCreate(store, dir.path()), qPrintable(store.lastError()));
        QCOMPARE(store.current(), ledger::kAlias);
        QCOMPARE(store.fieldCount(), 46);
        // The header alone; a new ledger has no loans.
        QCOMPARE(store.recordCount(), 1);
        QVERIFY(RecordStore::isEncrypted(QDir(dir.path()).filePath(ledger::kFileName)));
        int visited = 0;
        // The lambda counts and returns true, which lets the walk go on. The header must not be
        // visited as a loan, so the count stays 0.
        ledger::forEachLoan(store, [&] { return ++visited, true; });
        QCOMPARE(visited, 0);
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath(ledger::kUpgradeFileName)));
    }

    void olderLedgerIsUpgraded()
    {
        QTemporaryDir dir;
        makeOldLedger(dir.path());
        RecordStore store;
        QVERIFY2(ledger::openOrCreate(store, dir.path()), qPrintable(store.lastError()));
        QCOMPARE(store.fieldCount(), 46);
        // Four old records less the one without a name.
        QCOMPARE(store.recordCount(), 3);
        QVERIFY(store.goTo(ledger::kHeaderRecord));
        QCOMPARE(store.text(ledger::名), QString());
        QCOMPARE(store.text(ledger::笔记), QStringLiteral("王五110101199001011234\r\n"));
        QCOMPARE(store.text(ledger::址), QString());
        QStringList names;
        ledger::forEachLoan(store, [&] {
            names << store.text(ledger::名);
            return true;
        });
        QCOMPARE(names, QStringList({QStringLiteral("张三"), QStringLiteral("李四")}));
        // The walk above leaves the store on the last loan, 李四, whose rate was written as 5.1. The
        // field holds a 32-bit real, so the comparison is made as float; as double, 5.1 and 5.1f
        // differ.
        QCOMPARE(store.read(ledger::利率).toFloat(), 5.1f);
        QCOMPARE(store.text(ledger::按揭), QString());
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath(ledger::kUpgradeFileName)));
    }

    void failedUpgradeLeavesTheOldLedger()
    {
        QTemporaryDir dir;
        makeOldLedger(dir.path());
        const QString path = QDir(dir.path()).filePath(ledger::kFileName);
        const QByteArray before = fileHash(path);
        // A folder where the new ledger's working file would go makes its creation fail.
        QVERIFY(QDir(dir.path()).mkdir(ledger::kUpgradeFileName + QStringLiteral(".tmp")));
        RecordStore store;
        QVERIFY(!ledger::openOrCreate(store, dir.path()));
        QVERIFY(!store.lastError().isEmpty());
        QCOMPARE(fileHash(path), before);
        // A plain open accepts the older layout, so after a failed upgrade the ledger can still be
        // used with its 40 fields and four records.
        QVERIFY(ledger::open(store, dir.path()));
        QCOMPARE(store.fieldCount(), 40);
        QCOMPARE(store.recordCount(), 4);
    }

    void unreadableLedgerIsNeverReplaced()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(ledger::kFileName);
        {
            // A ledger written under a password of this test's own. It exists but cannot be
            // opened, which must not be mistaken for a missing file and answered with a new, empty
            // ledger. The block closes it before the hash is taken.
            RecordStore other;
            QVERIFY(other.create(path, ledger::fieldDefs(), QStringLiteral("0000000")));
        }
        const QByteArray before = fileHash(path);
        RecordStore store;
        QVERIFY(!ledger::openOrCreate(store, dir.path()));
        QCOMPARE(fileHash(path), before);
    }

    void stampKeepsTheCurrentLoan()
    {
        QTemporaryDir dir;
        makeOldLedger(dir.path());
        RecordStore store;
        QVERIFY(ledger::openOrCreate(store, dir.path()));
        // After the upgrade record 3 is 李四: the header is 1 and 张三 is 2. Stamping writes to record
        // 1 and has to come back here, or the caller's next write would land in the header.
        QVERIFY(store.goTo(3));
        QVERIFY(ledger::stampHeader(store, naiveTime(2012, 3, 5, 14)));
        QCOMPARE(store.recordNumber(), 3);
        QVERIFY(store.goTo(1));
        QCOMPARE(store.dateTime(ledger::本息日), naiveTime(2012, 3, 5, 14));
    }
};

QTEST_GUILESS_MAIN(TestLedger)
#include "test_ledger.moc"
