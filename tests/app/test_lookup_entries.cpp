/*
 * Checks how the loan ledger is read into lookup lists, how loans are grouped under villages and
 * how typed text picks an entry. The lists run in parallel: one index stands for the same loan in
 * the names, accounts, ids, phones and addresses, and at that index the records list holds its
 * record number in the ledger. Village nodes and the selection functions speak in these indexes,
 * not in record numbers. Some tests read a real ledger built by the fixture, while the
 * table-driven ones pass plain lists and need no ledger.
 */
#include "app/lookup_entries.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/session_fixture.h"

#include <QTest>

namespace {

// A ledger of the given loans after its header record, left on record `current`.
struct LedgerFixture : SessionFixture
{
    // The header is record 1, so the loans start at record 2 and `current` 3 stands on the second
    // loan. A failed check in here returns from the constructor only: the test is marked as
    // failed, but its body still runs.
    LedgerFixture(const QVector<Loan>& loans, int current)
    {
        QVERIFY(ledger::openOrCreate(store, dir.path()));
        QVERIFY(addLoans(store, loans));
        QVERIFY(store.goTo(current));
    }
};

// The order matters, because the tests expect entries by index. The third name is the start of the
// first, the second address contains the first one's village, and the third address belongs to no
// village in the tree test. One id ends in a letter, so ids have to stay text.
const QVector<Loan> kLoans = {
    {QStringLiteral("张三丰"), QStringLiteral("河东村三组"), 201001000001,
     QStringLiteral("11010119800101001X"), QStringLiteral("13900000001")},
    {QStringLiteral("李四"), QStringLiteral("大河东村"), 121001000002,
     QStringLiteral("110101198002020022"), QStringLiteral("13900000002")},
    {QStringLiteral("张三"), QStringLiteral("城关镇"), 121001000003,
     QStringLiteral("110101198003030033"), QStringLiteral("13800000003")},
    {QStringLiteral("Wang"), QStringLiteral("西山村"), 301001000004,
     QStringLiteral("110101198004040044"), QStringLiteral("13700000004")},
};

// Keeps the order of the nodes, so comparing the result with the village list also checks their
// order.
QStringList villageNames(const QVector<VillageNode>& tree)
{
    QStringList names;
    for (const VillageNode& node : tree)
        names.append(node.village);
    return names;
}

} // namespace

class TestLookupEntries : public QObject
{
    Q_OBJECT

private slots:
    void entriesFollowRecordOrderAndKeepThePosition()
    {
        // Record 3 is neither the header, nor the first loan, nor the last record, so a read that
        // left the store elsewhere would fail the position check at the end.
        LedgerFixture f(kLoans, 3);
        const LookupEntries entries = readLookupEntries(f.store);

        QCOMPARE(entries.names, QStringList({QStringLiteral("张三丰"), QStringLiteral("李四"),
                                             QStringLiteral("张三"), QStringLiteral("Wang")}));
        // The loans are built with numeric accounts, while the entries must hold them as plain
        // decimal digits that typed text can be compared with.
        QCOMPARE(entries.accounts,
                 QStringList({QStringLiteral("201001000001"), QStringLiteral("121001000002"),
                              QStringLiteral("121001000003"), QStringLiteral("301001000004")}));
        QCOMPARE(entries.ids.at(0), QStringLiteral("11010119800101001X"));
        QCOMPARE(entries.phones.at(3), QStringLiteral("13700000004"));
        QCOMPARE(entries.addresses.at(1), QStringLiteral("大河东村"));
        // Index plus two, because the header takes record 1: entry 0 is record 2 and entry 3 is
        // record 5.
        QCOMPARE(entries.records, QVector<int>({2, 3, 4, 5}));
        QCOMPARE(f.store.recordNumber(), 3);
    }

    void emptyLedgerGivesNoEntries()
    {
        // With no loans only the header record exists, so 1 is the position to start from and to
        // return to.
        LedgerFixture f({}, 1);
        const LookupEntries entries = readLookupEntries(f.store);
        QVERIFY(entries.names.isEmpty());
        QVERIFY(entries.records.isEmpty());
        QCOMPARE(f.store.recordNumber(), 1);
    }

    void villageTreeGroupsByAddress()
    {
        LedgerFixture f(kLoans, 2);
        const LookupEntries entries = readLookupEntries(f.store);
        const QStringList villages = {QStringLiteral("西山村"), QStringLiteral("河东村"),
                                      QStringLiteral("大河东村"), QStringLiteral("北岭村"),
                                      QString()};
        // The villages are deliberately not in loan order: nodes must follow this list, and a
        // village without loans still gets its node.
        const QVector<VillageNode> tree = buildVillageTree(entries, entries.addresses, villages);

        QCOMPARE(villageNames(tree), villages);
        // Index 3 is the fourth loan, kept in record 5.
        QCOMPARE(tree.at(0).loanEntries, QVector<int>({3}));
        // "大河东村" contains "河东村": its loan is under both, in record order.
        QCOMPARE(tree.at(1).loanEntries, QVector<int>({0, 1}));
        QCOMPARE(tree.at(2).loanEntries, QVector<int>({1}));
        QVERIFY(tree.at(3).loanEntries.isEmpty());
        // An empty village name matches no address.
        QVERIFY(tree.at(4).loanEntries.isEmpty());
        // 张三 of 城关镇 names no registered village: in the lookups, in no node.
        for (const VillageNode& node : tree)
            QVERIFY(!node.loanEntries.contains(2));
        QCOMPARE(entries.names.at(2), QStringLiteral("张三"));
    }

    void villageMatching_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("villages");
        QTest::addColumn<QVector<int>>("loansPerVillage");

        // Each row gives one address and, for each village in turn, how many loans its node must
        // hold. A village matches wherever its whole name occurs in the address.
        const QStringList hedong = {QStringLiteral("Hedong")};
        QTest::newRow("case-sensitive") << QStringLiteral("hedong 2") << hedong << QVector<int>{0};
        QTest::newRow("at the end") << QStringLiteral("1 Hedong") << hedong << QVector<int>{1};
        QTest::newRow("named twice, listed once")
            << QStringLiteral("河东村河东村五组") << QStringList{QStringLiteral("河东村")}
            << QVector<int>{1};
        QTest::newRow("same first character")
            << QStringLiteral("河西村")
            << QStringList{QStringLiteral("河东村"), QStringLiteral("河西村")}
            << QVector<int>{0, 1};
        QTest::newRow("cut short") << QStringLiteral("Hedon") << hedong << QVector<int>{0};
        QTest::newRow("empty address") << QString() << hedong << QVector<int>{0};
    }

    void villageMatching()
    {
        QFETCH(QString, address);
        QFETCH(QStringList, villages);
        QFETCH(QVector<int>, loansPerVillage);
        // The addresses are a separate argument, so a single record number is enough here and the
        // other lists stay empty.
        LookupEntries entries;
        entries.records = {2};
        const QVector<VillageNode> tree = buildVillageTree(entries, {address}, villages);
        QCOMPARE(tree.size(), villages.size());
        for (int v = 0; v < tree.size(); ++v)
            QCOMPARE(tree.at(v).loanEntries.size(), loansPerVillage.at(v));
    }

    void prefixSelection_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("expected");

        const QStringList accounts = {QStringLiteral("201001000001"),
                                      QStringLiteral("121001000002"),
                                      QStringLiteral("121001000003")};
        const QStringList names = {QStringLiteral("张三丰"), QStringLiteral("Wang"),
                                   QStringLiteral("wangwu")};
        // Both the second and the third account start with 12, and the lower index, 1, must win.
        QTest::newRow("12 gives the first account starting with 12")
            << accounts << QStringLiteral("12") << 1;
        QTest::newRow("a whole account") << accounts << QStringLiteral("121001000003") << 2;
        QTest::newRow("no account starts with it") << accounts << QStringLiteral("9") << -1;
        // Every text starts with an empty prefix, hence index 0. With no texts at all the answer
        // is -1.
        QTest::newRow("empty prefix is the first entry") << accounts << QString() << 0;
        QTest::newRow("case does not matter") << names << QStringLiteral("WANG") << 1;
        QTest::newRow("Chinese prefix") << names << QStringLiteral("张三") << 0;
        QTest::newRow("no entries") << QStringList() << QStringLiteral("1") << -1;
    }

    void prefixSelection()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, prefix);
        // QTEST reads the "expected" column itself, which is why it is not fetched above.
        QTEST(firstEntryWithPrefix(texts, prefix), "expected");
    }

    void selectionWhileTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");

        QTest::newRow("partly typed name selects nothing") << QStringLiteral("张") << -1;
        QTest::newRow("whole name selects its own entry, not an earlier longer one")
            << QStringLiteral("张三") << 2;
        QTest::newRow("longer name") << QStringLiteral("张三丰") << 0;
        QTest::newRow("first of two equal names") << QStringLiteral("李四") << 1;
        QTest::newRow("exact means exact case") << QStringLiteral("wang") << -1;
        QTest::newRow("empty text selects nothing") << QString() << -1;
    }

    void selectionWhileTyping()
    {
        QFETCH(QString, typed);
        // The repeated name at 1 and 3 shows that the first one wins. The empty name at 5 would
        // equal an empty typed text, yet the expected answer for that is still -1.
        const QStringList names = {QStringLiteral("张三丰"), QStringLiteral("李四"),
                                   QStringLiteral("张三"),   QStringLiteral("李四"),
                                   QStringLiteral("Wang"),   QString()};
        QTEST(exactThenPrefix(names, typed), "expected");
    }
};

// Runs without a GUI application, as nothing here needs widgets. The include below it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLookupEntries)
#include "test_lookup_entries.moc"
