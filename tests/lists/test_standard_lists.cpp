#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/session.h"
#include "lists/list_table.h"
#include "lists/standard_lists.h"
#include "tests/lists/listed_table.h"
#include "tests/support/empty_ledger.h"

#include <QTest>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(StandardList)

namespace {

struct LedgerFixture : EmptyLedger
{
    // A portfolio with every class word of the lists, and a nameless record that carries bad
    // classes but must never be listed. (The class fields hold two characters.)
    void addClassifiedLoans()
    {
        const std::vector<std::pair<QString, std::pair<QString, QString>>> loans = {
            {QStringLiteral("甲"), {QStringLiteral("正常"), QStringLiteral("正常")}},
            {QStringLiteral("乙"), {QStringLiteral("次级"), QStringLiteral("逾期")}},
            {QString(), {QStringLiteral("次级"), QStringLiteral("逾期")}},
            {QStringLiteral("丙"), {QStringLiteral("关注"), QStringLiteral("呆滞")}},
            {QStringLiteral("丁"), {QStringLiteral("可疑"), QStringLiteral("正常")}},
            {QStringLiteral("戊"), {QStringLiteral("损失"), QStringLiteral("呆账")}},
        };
        for (const auto& [name, classes] : loans)
            addLoan({{ledger::名, name},
                     {ledger::类, classes.first},
                     {ledger::旧类, classes.second},
                     {ledger::金, 100.0}});
    }

    ListedTable listed() { return readListedTable(store, listtable::path(session)); }
};

const QStringList kStandardDisplayNames = {
    QStringLiteral("贷款科目"), QStringLiteral("客户名称"), QStringLiteral("借款金额"),
    QStringLiteral("借款日期"), QStringLiteral("到期日期"), QStringLiteral("时效日期"),
    QStringLiteral("利息结止"), QStringLiteral("五级分类"), QStringLiteral("贷款方式"),
    QStringLiteral("四级分类"), QStringLiteral("用途"),     QStringLiteral("管户经理"),
    QStringLiteral("本年收本"), QStringLiteral("本年收息"), QStringLiteral("所属行业"),
    QStringLiteral("贷款种类"), QStringLiteral("客户性质"), QStringLiteral("抵债资产"),
    QStringLiteral("地址电话"), QStringLiteral("按揭"),
};

} // namespace

class TestStandardLists : public QObject
{
    Q_OBJECT

private slots:
    void emptyLedgerListsNothing_data();
    void emptyLedgerListsNothing();
    void eachListTakesItsClasses_data();
    void eachListTakesItsClasses();
    void customListTakesChosenColumnsInFixedOrder_data();
    void customListTakesChosenColumnsInFixedOrder();
};

void TestStandardLists::emptyLedgerListsNothing_data()
{
    QTest::addColumn<StandardList>("list");
    QTest::addColumn<int>("fields");
    QTest::newRow("default") << StandardList::Default << 20;
    QTest::newRow("custom, all columns") << StandardList::Custom << 22;
    QTest::newRow("bad by term") << StandardList::BadByTerm << 20;
    QTest::newRow("bad by risk") << StandardList::BadByRisk << 20;
    QTest::newRow("good") << StandardList::Good << 20;
}

void TestStandardLists::emptyLedgerListsNothing()
{
    QFETCH(StandardList, list);
    QFETCH(int, fields);
    LedgerFixture fixture;
    QString error;
    QVERIFY2(standardlists::fillList(fixture.session, list, &error), qPrintable(error));

    QCOMPARE(fixture.store.current(), ledger::kAlias);
    QVERIFY(RecordStore::isEncrypted(listtable::path(fixture.session)));
    const ListedTable table = fixture.listed();
    QVERIFY(table.opened);
    QCOMPARE(table.fieldNames.size(), fields);
    QCOMPARE(table.rows.size(), 0);
}

void TestStandardLists::eachListTakesItsClasses_data()
{
    QTest::addColumn<StandardList>("list");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("default: every named loan")
        << StandardList::Default
        << QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                       QStringLiteral("丁"), QStringLiteral("戊")};
    QTest::newRow("bad by term: 逾期 呆滞 呆账 in 旧类")
        << StandardList::BadByTerm
        << QStringList{QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("戊")};
    QTest::newRow("bad by risk: 次级 可疑 损失 in 类")
        << StandardList::BadByRisk
        << QStringList{QStringLiteral("乙"), QStringLiteral("丁"), QStringLiteral("戊")};
    QTest::newRow("good: 正常 关注 in 类")
        << StandardList::Good << QStringList{QStringLiteral("甲"), QStringLiteral("丙")};
}

void TestStandardLists::eachListTakesItsClasses()
{
    QFETCH(StandardList, list);
    QFETCH(QStringList, names);
    LedgerFixture fixture;
    fixture.addClassifiedLoans();
    fixture.session.FormMode = 88;
    QString error;
    QVERIFY2(standardlists::fillList(fixture.session, list, &error), qPrintable(error));

    QCOMPARE(fixture.session.FormMode, 0);
    const ListedTable table = fixture.listed();
    QCOMPARE(table.fieldNames, kStandardDisplayNames);
    QCOMPARE(table.column(QStringLiteral("客户名称")), names);
    // The ledger is left as it was.
    QCOMPARE(fixture.store.recordCount(), 7);
}

void TestStandardLists::customListTakesChosenColumnsInFixedOrder_data()
{
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QStringList>("fields");
    const QStringList alwaysListed{QStringLiteral("贷款科目"), QStringLiteral("客户名称"),
                                   QStringLiteral("借款金额")};
    QTest::newRow("no box checked: account, name, balance") << QList<int>{} << alwaysListed;
    QTest::newRow("boxes 1 to 3 unchecked still list their fields")
        << QList<int>{5} << alwaysListed + QStringList{QStringLiteral("到期日期")};
    QTest::newRow("columns follow the box numbers, not the order of checking")
        << QList<int>{22, 19, 4, 20}
        << alwaysListed + QStringList{QStringLiteral("借款日期"), QStringLiteral("保"),
                                      QStringLiteral("展期"), QStringLiteral("按揭")};
    QTest::newRow("all boxes")
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}
        << alwaysListed + QStringList{QStringLiteral("借款日期"), QStringLiteral("到期日期"),
                                      QStringLiteral("时效日期"), QStringLiteral("利息结止"),
                                      QStringLiteral("五级分类"), QStringLiteral("贷款方式"),
                                      QStringLiteral("四级分类"), QStringLiteral("用途"),
                                      QStringLiteral("管户经理"), QStringLiteral("本年收本"),
                                      QStringLiteral("本年收息"), QStringLiteral("所属行业"),
                                      QStringLiteral("贷款种类"), QStringLiteral("客户性质"),
                                      QStringLiteral("抵债资产"), QStringLiteral("保"),
                                      QStringLiteral("展期"),     QStringLiteral("地址电话"),
                                      QStringLiteral("按揭")};
}

void TestStandardLists::customListTakesChosenColumnsInFixedOrder()
{
    QFETCH(QList<int>, checked);
    QFETCH(QStringList, fields);
    LedgerFixture fixture;
    fixture.addLoan({{ledger::名, QStringLiteral("甲")},
                     {ledger::金, 2500.5},
                     {ledger::科, qint64(101001)},
                     {ledger::保, naiveTime(2013, 6, 1)}});
    standardlists::CustomChoice choice{};
    for (int box : checked)
        choice[size_t(box - 1)] = true;
    QString error;
    QVERIFY2(standardlists::fillCustomList(fixture.session, choice, &error), qPrintable(error));

    QCOMPARE(fixture.session.FormMode, 5555);
    const ListedTable table = fixture.listed();
    QCOMPARE(table.fieldNames, fields);
    QCOMPARE(table.rows.size(), 1);
    QCOMPARE(
        table.rows.at(0).mid(0, 3),
        (QStringList{QStringLiteral("101001"), QStringLiteral("甲"), QStringLiteral("2500.5")}));
    if (fields.contains(QStringLiteral("保")))
        QCOMPARE(table.column(QStringLiteral("保")), QStringList{QStringLiteral("2013-06-01")});
}

QTEST_GUILESS_MAIN(TestStandardLists)
#include "test_standard_lists.moc"
