/*
 * Follows a list table through its two steps: copyToListTable copies the chosen fields of the
 * matching records into an encrypted file, and prepareListTable then renames the standard fields
 * to their display names. The tests open the resulting file with the ledger password and compare
 * its fields and records. They also check that the ledger stays the current table, since callers
 * go on working with it.
 */
#include "data/ledger.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "lists/list_table.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QFile>
#include <QTest>

class TestListTable : public QObject
{
    Q_OBJECT

private slots:
    void copyAndPrepareGiveAKeyedTableUnderDisplayNames();
    void copyOfAnUnkeyedTableIsKeyed();
    void anExtraFieldKeepsItsLedgerName();
};

// Takes a ledger of three loans, one without a name, through copying and preparing, and looks at
// the file after each step.
void TestListTable::copyAndPrepareGiveAKeyedTableUnderDisplayNames()
{
    SessionFixture f;
    QVERIFY(ledger::openOrCreate(f.store, f.session.dataDir().root()));
    QVERIFY(addLoans(f.store, {{QStringLiteral("张三"), QStringLiteral("东村"), 101, {}, {}},
                               {QString(), QStringLiteral("无名"), 102, {}, {}},
                               {QStringLiteral("李四"), QStringLiteral("西村"), 103, {}, {}}}));
    // The header is record 1, so record 3 is the nameless loan. The copy must come back to this
    // record even though it does not copy it.
    QVERIFY(f.store.goTo(3));

    QVERIFY(listtable::copyToListTable(f.session, listtable::hasName, listtable::standardFields()));
    QCOMPARE(f.store.current(), ledger::kAlias);
    QCOMPARE(f.store.recordNumber(), 3);
    QVERIFY(RecordStore::isEncrypted(listtable::path(f.session)));

    QVERIFY(listtable::prepareListTable(f.session));
    QCOMPARE(f.store.current(), ledger::kAlias);
    // Borrowers' names and accounts never lie on the disk readable by any program.
    const QString file = listtable::path(f.session);
    QVERIFY(RecordStore::isEncrypted(file));
    // An unencrypted SQLite database begins with this text, so the check does not depend on
    // isEncrypted being right.
    QVERIFY(!readBytes(file).startsWith("SQLite format 3"));
    RecordStore list;
    // Opening without the password has to fail, and the same object must still be usable for the
    // proper attempt that follows.
    QVERIFY(!list.open(file, listtable::kAlias));
    QVERIFY(list.open(file, listtable::kAlias, tablekeys::ledgerPassword()));
    const QStringList expected = {
        QStringLiteral("贷款科目"), QStringLiteral("客户名称"), QStringLiteral("借款金额"),
        QStringLiteral("借款日期"), QStringLiteral("到期日期"), QStringLiteral("时效日期"),
        QStringLiteral("利息结止"), QStringLiteral("五级分类"), QStringLiteral("贷款方式"),
        QStringLiteral("四级分类"), QStringLiteral("用途"),     QStringLiteral("管户经理"),
        QStringLiteral("本年收本"), QStringLiteral("本年收息"), QStringLiteral("所属行业"),
        QStringLiteral("贷款种类"), QStringLiteral("客户性质"), QStringLiteral("抵债资产"),
        QStringLiteral("地址电话"), QStringLiteral("按揭")};
    QStringList names;
    // Field numbers start at 1 and run up to fieldCount itself.
    for (int field = 1; field <= list.fieldCount(); ++field)
        names << list.fieldName(field);
    QCOMPARE(names, expected);
    // The header record and the nameless loan stay out.
    QCOMPARE(list.recordCount(), 2);
    // Records are numbered afresh in the list: 李四 is record 4 in the ledger but record 2 here.
    QVERIFY(list.goTo(2));
    QCOMPARE(list.text(QStringLiteral("客户名称")), QStringLiteral("李四"));
    QCOMPARE(list.integer(QStringLiteral("贷款科目")), 103);

    // A search reads the same fields under the ledger's names or the list's.
    QCOMPARE(listtable::sourceFieldNames(list, listtable::standardFields()), expected);
    QCOMPARE(listtable::sourceFieldNames(f.store, listtable::standardFields()),
             listtable::standardFields());
    // 备2 is not among the copied fields, so the lookup answers with an empty name.
    QCOMPARE(listtable::sourceFieldName(list, QStringLiteral("备2")), QString());
}

void TestListTable::copyOfAnUnkeyedTableIsKeyed()
{
    // A list made from a table without a password (a search within earlier results, say) is
    // keyed all the same.
    SessionFixture f;
    const QString plain = f.path(QStringLiteral("plain.qmv"));
    QVERIFY(f.store.create(plain, ledger::fieldDefs()));
    // The copy reads whichever table is current, here one opened under another alias while the
    // ledger was not opened at all.
    QVERIFY(f.store.open(plain, QStringLiteral("plain")));
    QVERIFY(f.store.addBlankRecord() && f.store.write(ledger::名, QStringLiteral("张三")));
    // prepareListTable is not called, so the encryption checked next must come from the copy
    // itself.
    QVERIFY(listtable::copyToListTable(f.session, listtable::hasName, listtable::standardFields()));
    QVERIFY(RecordStore::isEncrypted(listtable::path(f.session)));
}

void TestListTable::anExtraFieldKeepsItsLedgerName()
{
    SessionFixture f;
    QVERIFY(ledger::openOrCreate(f.store, f.session.dataDir().root()));
    QVERIFY(addLoans(f.store, {{QStringLiteral("张三"), QStringLiteral("东村"), 101, {}, {}}}));
    QVERIFY(listtable::copyToListTable(f.session, listtable::hasName,
                                       listtable::standardFieldsWith(QStringLiteral("展期"))));
    QVERIFY(listtable::prepareListTable(f.session));

    RecordStore list;
    QVERIFY(list.open(listtable::path(f.session), listtable::kAlias, tablekeys::ledgerPassword()));
    // The twenty standard fields plus the extra one, which goes to the end.
    QCOMPARE(list.fieldCount(), 21);
    QCOMPARE(list.fieldName(21), QStringLiteral("展期"));
    // The standard fields are still renamed when an extra one is present; just 展期 has no display
    // name to take.
    QCOMPARE(list.fieldName(19), QStringLiteral("地址电话"));
}

QTEST_GUILESS_MAIN(TestListTable)
#include "test_list_table.moc"
