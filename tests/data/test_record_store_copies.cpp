// Copies, sorts and appends of a table.
#include "tests/data/record_store_fixture.h"

#include <QFile>
#include <QTest>

// Tests the calls that write a table into another file or into another open table. One store holds
// source and results open together under different aliases, and setCurrent chooses which of them
// the next call works on. Writing a copy does not open it, so the tests open it before looking
// inside.
class TestRecordStoreCopies : public RecordStoreFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void copySortAndAppend()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("src.qmv"));
        QVERIFY(store.goTo(3));
        QVERIFY(store.deleteRecord()); // 丙 is marked and left out of every copy

        // The condition is asked with the store standing on the record in question. 甲, 乙 and 丁
        // pass with 50, 40 and 20, and 戊 fails with 10.
        const Condition atLeast20 = [](const RecordStore& s) { return s.number(2) >= 20; };
        QVERIFY2(
            store.copyRecords(path(QStringLiteral("copy.qmv")), atLeast20,
                              {QStringLiteral("金"), QStringLiteral("名"), QStringLiteral("无此")},
                              QString()),
            qPrintable(store.lastError()));
        // The copy has the fields in the order they were named, 金 before 名, and the unknown third
        // name is passed over without an error. The password argument was empty, so the file is
        // not encrypted although its source is.
        QCOMPARE(store.recordNumber(), 3); // the source keeps its position
        QVERIFY(!RecordStore::isEncrypted(path(QStringLiteral("copy.qmv"))));
        QVERIFY(store.open(path(QStringLiteral("copy.qmv")), QStringLiteral("copy")));
        QCOMPARE(store.fieldCount(), 2);
        QCOMPARE(store.fieldName(1), QStringLiteral("金"));
        // 名 is field 2 in this copy, so the names are collected here from field 2.
        QStringList copied;
        for (store.first(); !store.isAfterLast(); store.skip())
            copied << store.text(2);
        QCOMPARE(copied, QStringLiteral("甲,乙,丁").split(QLatin1Char(',')));
        QCOMPARE(store.creationTime(), m_clock.now());

        // Sorting by a text key follows GBK order (甲 before 乙 before 丁 …); by a computed key
        // ascending, equal keys keeping their order.
        QVERIFY(store.setCurrent(QStringLiteral("t")));
        QVERIFY(store.sort(path(QStringLiteral("byname.qmv")), QStringLiteral("名")));
        QVERIFY(RecordStore::isEncrypted(path(QStringLiteral("byname.qmv"))));
        // The key is 1 for 乙 with 40 and 0 for 丁 with 20 and 戊 with 10; the condition leaves out
        // 甲. 丁 and 戊 tie and keep their order, which gives 丁, 戊, 乙.
        QVERIFY(store.sort(path(QStringLiteral("bykey.qmv")), NumericKey([](const RecordStore& s) {
                               return s.number(2) > 25 ? 1 : 0;
                           }),
                           [](const RecordStore& s) { return s.text(1) != QStringLiteral("甲"); }));
        QVERIFY(store.open(path(QStringLiteral("byname.qmv")), QStringLiteral("n"), kPassword));
        // This is the order of the GBK codes. Sorting by Unicode code point would give 丁, 乙, 戊, 甲
        // instead.
        QCOMPARE(names(store), QStringLiteral("丁,甲,戊,乙").split(QLatin1Char(',')));
        // A keyed copy takes its source's salt, so its key needs no second derivation; a copy of
        // a table without password gets a salt of its own, not the engine's plain header.
        QCOMPARE(saltOf(path(QStringLiteral("byname.qmv"))),
                 saltOf(path(QStringLiteral("src.qmv"))));
        QVERIFY(opensWithPassphrase(path(QStringLiteral("byname.qmv")), kPassword));
        QVERIFY(!opensWithPassphrase(path(QStringLiteral("byname.qmv")), QStringLiteral("1")));
        QVERIFY(store.setCurrent(QStringLiteral("copy")));
        // The empty condition and the empty field list stand for no restriction; only the password
        // differs from the source.
        QVERIFY(store.copyRecords(path(QStringLiteral("keyedcopy.qmv")), {}, {}, kPassword));
        const QByteArray salt = saltOf(path(QStringLiteral("keyedcopy.qmv")));
        QVERIFY(!salt.startsWith("SQLite format 3"));
        QVERIFY(salt != saltOf(path(QStringLiteral("src.qmv"))));
        QVERIFY(opensWithPassphrase(path(QStringLiteral("keyedcopy.qmv")), kPassword));
        QVERIFY(store.open(path(QStringLiteral("bykey.qmv")), QStringLiteral("k"), kPassword));
        QCOMPARE(names(store), QStringLiteral("丁,戊,乙").split(QLatin1Char(',')));

        // Append matches fields by name; fields the source lacks stay blank.
        QVERIFY(store.setCurrent(QStringLiteral("copy")));
        // Copies from the table open as t into the current one. The condition sees the source
        // record, so text(1) is the name there, though in the target the name is field 2.
        QVERIFY(store.append(QStringLiteral("t"), [](const RecordStore& s) {
            return s.text(1) == QStringLiteral("戊");
        }));
        QCOMPARE(store.recordCount(), 4);
        QVERIFY(store.goTo(4));
        QCOMPARE(store.text(QStringLiteral("名")), QStringLiteral("戊"));
        QCOMPARE(store.number(QStringLiteral("金")), 10.0);
        QVERIFY(!store.append(QStringLiteral("nosuch")));

        QVERIFY(store.setCurrent(QStringLiteral("t")));
        // Takes over the twelve fields and the password but no records.
        QVERIFY(store.copyStructure(path(QStringLiteral("empty.qmv"))));
        QVERIFY(store.open(path(QStringLiteral("empty.qmv")), QStringLiteral("e"), kPassword));
        QCOMPARE(store.recordCount(), 0);
        QCOMPARE(store.fieldCount(), 12);

        // An open table is never overwritten by a copy.
        QVERIFY(store.setCurrent(QStringLiteral("t")));
        // copy.qmv is still open under the alias copy, so the call has to fail.
        QVERIFY(!store.copyRecords(path(QStringLiteral("copy.qmv"))));
    }

    void copyOfRecordsByNumber()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("numbered.qmv"));
        QVERIFY(store.goTo(3));
        QVERIFY(store.deleteRecord());
        // Some records, and every record in order: a record marked deleted is left out of both.
        QVERIFY2(store.copyRecordsAt(path(QStringLiteral("some.qmv")), {1, 3, 4}),
                 qPrintable(store.lastError()));
        QVERIFY(store.copyRecordsAt(path(QStringLiteral("every.qmv")), {1, 2, 3, 4, 5}));
        QCOMPARE(store.recordNumber(), 3);
        // Record 6 does not exist, so the whole call is refused, record 2 included, and no file is
        // left behind.
        QVERIFY(!store.copyRecordsAt(path(QStringLiteral("beyond.qmv")), {2, 6}));
        QVERIFY(!QFile::exists(path(QStringLiteral("beyond.qmv"))));
        QVERIFY(store.open(path(QStringLiteral("some.qmv")), QStringLiteral("s"), kPassword));
        QCOMPARE(names(store), QStringLiteral("甲,丁").split(QLatin1Char(',')));
        QVERIFY(store.open(path(QStringLiteral("every.qmv")), QStringLiteral("e"), kPassword));
        QCOMPARE(names(store), QStringLiteral("甲,乙,丁,戊").split(QLatin1Char(',')));
    }

    void copyOfRecordsContaining_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("copied");
        // 甲 has ABC in capitals. 丁 has the full-width letters, which count as different
        // characters, and 戊 is deleted, so 甲 alone is copied.
        QTest::newRow("letters regardless of case")
            << QStringLiteral("abc") << QStringLiteral("甲");
        QTest::newRow("mixed with Chinese") << QStringLiteral("走访Abc") << QStringLiteral("甲");
        // Case is ignored among full-width letters too: the memo of 丁 has them as capitals.
        QTest::newRow("full-width letters") << QStringLiteral("ａｂｃ") << QStringLiteral("丁");
        QTest::newRow("percent sign literally") << QStringLiteral("0%") << QStringLiteral("乙");
        QTest::newRow("underscore literally") << QStringLiteral("a_b") << QStringLiteral("丙");
        QTest::newRow("no match") << QStringLiteral("无此") << QString();
        // An empty part is contained in any memo, even the blank one of 己; 戊 is missing because it
        // is deleted.
        QTest::newRow("empty part, memo never written")
            << QString() << QStringLiteral("甲乙丙丁己");
    }

    // 戊 holds "abc" too but is marked deleted; 己's memo was never written.
    void copyOfRecordsContaining()
    {
        QFETCH(QString, part);
        QFETCH(QString, copied);
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("notes.qmv"));
        const QStringList memos = {QStringLiteral("已走访ABC\r\n"), QStringLiteral("还清100%"),
                                   QStringLiteral("a_b"), QStringLiteral("ＡＢＣ"),
                                   QStringLiteral("abc")};
        for (int record = 1; record <= 5; ++record) {
            QVERIFY(store.goTo(record));
            QVERIFY(store.write(QStringLiteral("备"), memos.at(record - 1)));
        }
        QVERIFY(store.addRecord({QStringLiteral("己")}));
        QVERIFY(store.goTo(5));
        QVERIFY(store.deleteRecord());
        QVERIFY(store.goTo(2));

        const QString target = path(QStringLiteral("contains.qmv"));
        QVERIFY2(store.copyRecordsContaining(target, QStringLiteral("备"), part,
                                             {QStringLiteral("名"), QStringLiteral("备")}),
                 qPrintable(store.lastError()));
        QCOMPARE(store.recordNumber(), 2);
        QVERIFY(store.open(target, QStringLiteral("c"), kPassword));
        QCOMPARE(store.fieldCount(), 2);
        // With no match the joined names are empty, but the target is still made and can be opened
        // with its two fields.
        QCOMPARE(names(store).join(QString()), copied);
    }

    void copyOfRecordsContainingNeedsATextField()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("fields.qmv"));
        // One field holds numbers and the other does not exist. Both must be refused with a
        // message and without making the file.
        for (const QString& field : {QStringLiteral("金"), QStringLiteral("无此")}) {
            QVERIFY(!store.copyRecordsContaining(path(QStringLiteral("none.qmv")), field,
                                                 QStringLiteral("1")));
            QVERIFY(!store.lastError().isEmpty());
        }
        QVERIFY(!QFile::exists(path(QStringLiteral("none.qmv"))));
    }

    // Sorting every record of a table (no condition, nothing deleted) must still reorder them.
    void sortOfTheWholeTable()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("all.qmv"));
        QVERIFY(store.sort(path(QStringLiteral("allbyname.qmv")), QStringLiteral("名")));
        QVERIFY(store.open(path(QStringLiteral("allbyname.qmv")), QStringLiteral("n"), kPassword));
        // The source order is 甲, 乙, 丙, 丁, 戊, so a plain copy that skipped the sorting would fail
        // here.
        QCOMPARE(names(store), QStringLiteral("丙,丁,甲,戊,乙").split(QLatin1Char(',')));
    }
};

QTEST_GUILESS_MAIN(TestRecordStoreCopies)
#include "test_record_store_copies.moc"
