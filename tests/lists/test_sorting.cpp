/*
 * Checks how loans are sorted into the list table by each sort item, and what the sort leaves
 * behind in the session and the store. A fixture on an empty ledger can add four loans chosen so
 * that a wrong kind of comparison gives a visibly different order. The tests run the sort, check
 * the session fields and the store's current alias, then read the list table back from its file
 * and compare columns. Sorting the ledger itself is checked to write a separate encrypted copy and
 * to leave the original order alone.
 */
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "lists/list_table.h"
#include "lists/sorting.h"
#include "tests/lists/listed_table.h"
#include "tests/support/empty_ledger.h"

#include <QTest>
#include <utility>
#include <vector>

// The data tables carry SortItem through QVariant, which needs it to be a metatype.
Q_DECLARE_METATYPE(SortItem)

namespace {

struct LedgerFixture : EmptyLedger
{
    // Four loans whose orders differ by every kind of key: balances whose text order is not
    // their value order, names whose GBK order is not their Unicode order, instalment texts whose
    // text order is not their date order, and reminders set, unset and set too early.
    void addSortableLoans()
    {
        // The balances 9, 200, 10 and 50 would come out as 10, 200, 50, 9 if they were compared as
        // text.
        addLoan({{ledger::名, QStringLiteral("张三")},
                 {ledger::金, 9.0},
                 {ledger::借, naiveTime(2011, 5, 1)},
                 {ledger::保, naiveTime(2013, 1, 1)},
                 {ledger::第几期, QStringLiteral("2012年9月1日")}});
        addLoan({{ledger::名, QStringLiteral("李四")},
                 {ledger::金, 200.0},
                 {ledger::借, naiveTime(2010, 12, 31)},
                 {ledger::保, naiveTime(2012, 1, 1)},
                 {ledger::约, naiveTime(2012, 4, 1)},
                 {ledger::第几期, QStringLiteral("2012年10月1日")}});
        // No instalment text here, and a reminder on the last day of 2001, one day before the
        // earliest that is listed.
        addLoan({{ledger::名, QStringLiteral("王五")},
                 {ledger::金, 10.0},
                 {ledger::借, naiveTime(2011, 1, 15)},
                 {ledger::保, naiveTime(2014, 1, 1)},
                 {ledger::约, naiveTime(2001, 12, 31)}});
        // No guarantee date here, and a reminder on the first day that is listed.
        addLoan({{ledger::名, QStringLiteral("赵六")},
                 {ledger::金, 50.0},
                 {ledger::借, naiveTime(2012, 2, 1)},
                 {ledger::约, naiveTime(2002, 1, 1)},
                 {ledger::第几期, QStringLiteral("2012年9月15日")}});
    }

    // Reads the file anew on each call, so it shows what the sort wrote and not what the session
    // remembers.
    ListedTable listed() { return readListedTable(store, listtable::path(session)); }

    // Walks the loans in the order they are stored. The ledger has to be the store's current
    // table, because the name is read from the current record.
    QStringList ledgerNames()
    {
        QStringList names;
        ledger::forEachLoan(store, [&] {
            names << store.text(ledger::名);
            return true;
        });
        return names;
    }
};

// Takes two to four UTF-8 names; null arguments are skipped.
QStringList names(const char* a, const char* b, const char* c = nullptr, const char* d = nullptr)
{
    QStringList list{QString::fromUtf8(a), QString::fromUtf8(b)};
    for (const char* more : {c, d}) {
        if (more)
            list << QString::fromUtf8(more);
    }
    return list;
}

} // namespace

class TestSorting : public QObject
{
    Q_OBJECT

private slots:
    void emptyLedgerListsNothing_data();
    void emptyLedgerListsNothing();
    void keysOrderByTheirKind_data();
    void keysOrderByTheirKind();
    void guaranteeListingKeepsLedgerNamesAndPassword();
    void sortingNeverReordersTheLedger();
};

void TestSorting::emptyLedgerListsNothing_data()
{
    QTest::addColumn<SortItem>("item");
    QTest::addColumn<QString>("column21"); // empty: no column 21
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("listMode");
    QTest::addColumn<int>("formMode");
    QTest::addColumn<bool>("extensionColumn");
    QTest::addColumn<QString>("listKind");

    // Labels are found by the enum's value, so their order has to follow SortItem: value 0 is "1
    // balance".
    const char* const labels[sorting::kItemCount] = {
        "1 balance",    "2 account",
        "3 name",       "4 address",
        "5 loan date",  "6 due date",
        "7 limit",      "8 guarantee",
        "9 extension",  "10 class",
        "11 method",    "12 purpose",
        "13 industry",  "14 kind",
        "15 nature",    "16 manager",
        "17 b",         "18 x",
        "19 old class", "20 reminder",
        "21 mortgage",  "22 instalment paid to",
    };
    for (int i = 0; i < sorting::kItemCount; ++i) {
        const auto item = SortItem(i);
        QString column21;
        // The defaults describe a plain listing, with 20 fields and nothing set in the session;
        // the cases below list only what differs.
        int fields = 20;
        int listMode = 0;
        int formMode = 0;
        bool extension = false;
        QString kind;
        switch (item) {
        case SortItem::ByGuarantee:
            column21 = QStringLiteral("保");
            fields = 21;
            listMode = 1278;
            break;
        case SortItem::ByExtension:
            column21 = QStringLiteral("展期");
            fields = 21;
            extension = true;
            break;
        // A reminder list has seven chosen columns instead of the standard ones, and sets the form
        // mode under which the result window disables its search button.
        case SortItem::ByReminder:
            fields = 7;
            formMode = 5555;
            break;
        case SortItem::ByInstalment:
            column21 = QStringLiteral("第几期");
            fields = 21;
            kind = QStringLiteral("第几期");
            break;
        default:
            break;
        }
        // The values must follow the order and types of the addColumn calls above.
        QTest::newRow(labels[i]) << item << column21 << fields << listMode << formMode << extension
                                 << kind;
    }
}

void TestSorting::emptyLedgerListsNothing()
{
    QFETCH(SortItem, item);
    QFETCH(QString, column21);
    QFETCH(int, fields);
    QFETCH(int, listMode);
    QFETCH(int, formMode);
    QFETCH(bool, extensionColumn);
    QFETCH(QString, listKind);
    LedgerFixture fixture;
    // Left by an earlier extension listing: only a list of extension dates keeps it.
    fixture.session.ExtensionColumn = true;
    QString error;
    QVERIFY2(sorting::fillSortedList(fixture.session, item, &error), qPrintable(error));

    QCOMPARE(fixture.session.ListMode, listMode);
    QCOMPARE(fixture.session.FormMode, formMode);
    QCOMPARE(fixture.session.ExtensionColumn, extensionColumn);
    QCOMPARE(fixture.session.ListKind, listKind);
    const bool guarantee = item == SortItem::ByGuarantee;
    // A guarantee listing leaves the sorted copy current, the others the ledger. This is checked
    // before the list is read through the same store.
    QCOMPARE(fixture.store.current(), guarantee ? sorting::kSortedAlias : ledger::kAlias);
    QVERIFY(RecordStore::isEncrypted(listtable::path(fixture.session)));
    const ListedTable table = fixture.listed();
    QVERIFY(table.opened);
    QCOMPARE(table.fieldNames.size(), fields);
    // Field names count from 0, so column 21 is at index 20. The size check above ends the test
    // first if there are too few.
    if (!column21.isEmpty())
        QCOMPARE(table.fieldNames.at(20), column21);
    // An empty ledger still has its header record, which must not turn up as a loan.
    QCOMPARE(table.rows.size(), 0);
}

void TestSorting::keysOrderByTheirKind_data()
{
    QTest::addColumn<SortItem>("item");
    QTest::addColumn<QStringList>("order");
    // By value the order is 9, 10, 50, 200.
    QTest::newRow("balance by value")
        << SortItem::ByBalance << names("张三", "王五", "赵六", "李四");
    // In GBK 李 (C0EE) comes before 王 (CDF5), 张 (D5C5) and 赵 (D5D4); by Unicode 张 (U+5F20) would
    // come first.
    QTest::newRow("name by GBK bytes") << SortItem::ByName << names("李四", "王五", "张三", "赵六");
    QTest::newRow("loan date by date")
        << SortItem::ByLoanDate << names("李四", "王五", "张三", "赵六");
    // 张三 has no reminder and 王五's falls in 2001, so both are left out rather than sorted to the
    // front.
    QTest::newRow("reminder: only years after 2001")
        << SortItem::ByReminder << names("赵六", "李四");
    // The empty text comes first, then 10月 before 9月 because 1 sorts before 9, then 9月15日 before
    // 9月1日 because the digit 5 sorts before 日. By date, 张三 would come before 赵六 and 李四.
    QTest::newRow("instalment paid to by text, not date")
        << SortItem::ByInstalment << names("王五", "李四", "赵六", "张三");
}

void TestSorting::keysOrderByTheirKind()
{
    QFETCH(SortItem, item);
    QFETCH(QStringList, order);
    LedgerFixture fixture;
    fixture.addSortableLoans();
    QString error;
    QVERIFY2(sorting::fillSortedList(fixture.session, item, &error), qPrintable(error));
    // This list has display captions as field names; the guarantee listing below keeps the
    // ledger's own, so there the same column is 名.
    QCOMPARE(fixture.listed().column(QStringLiteral("客户名称")), order);
}

void TestSorting::guaranteeListingKeepsLedgerNamesAndPassword()
{
    LedgerFixture fixture;
    fixture.addSortableLoans();
    // Left over from an earlier extension list: it must not caption the guarantee column.
    fixture.session.ExtensionColumn = true;
    // Another leftover, which the listing has to reset to 0.
    fixture.session.FormMode = 88;
    QString error;
    QVERIFY2(sorting::fillSortedList(fixture.session, SortItem::ByGuarantee, &error),
             qPrintable(error));

    QCOMPARE(fixture.session.ListMode, 1278);
    QCOMPARE(fixture.session.FormMode, 0);
    QVERIFY(!fixture.session.ExtensionColumn);
    QVERIFY(RecordStore::isEncrypted(listtable::path(fixture.session)));
    const ListedTable table = fixture.listed();
    QVERIFY(table.opened);
    QCOMPARE(table.fieldNames, listtable::standardFieldsWith(QStringLiteral("保")));
    // 赵六 has no guarantee date (it reads 1899) and comes first.
    QCOMPARE(table.column(QStringLiteral("名")), names("赵六", "李四", "张三", "王五"));
    // Index 1 is 李四, the first loan that has a guarantee date.
    QCOMPARE(table.column(QStringLiteral("保")).at(1), QStringLiteral("2012-01-01"));
}

void TestSorting::sortingNeverReordersTheLedger()
{
    LedgerFixture fixture;
    fixture.addSortableLoans();
    // Taken before the sort, while the ledger is still the current table.
    const QStringList before = fixture.ledgerNames();
    QString error;
    QVERIFY2(sorting::sortLedger(fixture.session, SortItem::ByName, &error), qPrintable(error));

    QCOMPARE(fixture.store.current(), sorting::kSortedAlias);
    const QString sorted = fixture.path(filenames::SortedLedger);
    QVERIFY(RecordStore::isEncrypted(sorted));
    // The header record, whose name is empty, comes along and sorts first.
    QCOMPARE(readListedTable(fixture.store, sorted).column(QStringLiteral("名")),
             QStringList{QString()} + names("李四", "王五", "张三", "赵六"));

    // The sort left its copy current, so the ledger has to be opened again; otherwise the names
    // would be read from the sorted copy.
    QVERIFY(ledger::open(fixture.store, fixture.dir.path()));
    QCOMPARE(fixture.ledgerNames(), before);
}

// No widgets are used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestSorting)
#include "test_sorting.moc"
