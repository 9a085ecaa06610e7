/*
 * Checks item searches against a small ledger whose loans differ just enough to show which field
 * was compared and how. A test fills an ItemSearch, passes it to itemsearch::run or runItemSearch,
 * and reads the outcome, the session's flags and the list table. Searching within results takes a
 * fixed order: make a list, call startWithinResults, which makes it the table to search, delete
 * the list file as its window would on closing, then search. A later query goes through the list
 * that the search produced.
 */
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/long_work.h"
#include "data/session.h"
#include "lists/item_search.h"
#include "lists/list_table.h"
#include "lists/range_queries.h"
#include "lists/standard_lists.h"
#include "lists/ui/search_commands.h"
#include "tests/lists/listed_table.h"
#include "tests/support/empty_ledger.h"

#include <QFile>
#include <QTest>

// Registers both types with QVariant, which addColumn and QFETCH need to carry them through the
// data tables. The macro has to stand at global scope, before the first use.
Q_DECLARE_METATYPE(ItemSearch)
Q_DECLARE_METATYPE(itemsearch::Outcome)

namespace {

// Loans that each condition must tell apart: names with 张 and a company in capitals, accounts
// with 1230 at the start, inside and transposed, amounts 50000 and 50000.5, guaranteed loans
// with and without a guarantee date, a 信用 loan, a settled loan and one whose guarantee still
// runs, and a nameless record that matches the amount but is no loan. The due and limitation
// dates cross (老张 falls due on the day 张三's limitation ends), and 张三's limitation carries
// the time of day of the posting that set it; address, purpose, class, industry, kind and
// foreclosed assets each pick out their own loans.
struct SearchLedger : EmptyLedger
{
    // The order of the loans matters: results are compared as lists of names, and they are
    // expected in the order added here.
    SearchLedger()
    {
        // Account 5512300001 has 1230 in its middle. The guarantee ended on 2011-06-30 with a
        // balance still owed, so this loan marks the exact day from which a guarantee query lists
        // it.
        addLoan({{ledger::名, QStringLiteral("张三")},
                 {ledger::址, QStringLiteral("东村")},
                 {ledger::金, 50000.0},
                 {ledger::借, naiveTime(2008, 8, 8)},
                 {ledger::到, naiveTime(2010, 8, 8)},
                 {ledger::时, naiveTime(2012, 8, 8, 14, 30)},
                 {ledger::科, qint64(5512300001)},
                 {ledger::类, QStringLiteral("正常")},
                 {ledger::旧类, QStringLiteral("逾期")},
                 {ledger::式, QStringLiteral("担保")},
                 {ledger::保, naiveTime(2011, 6, 30)},
                 {ledger::管, QStringLiteral("王五")},
                 {ledger::用途, QStringLiteral("养殖")},
                 {ledger::行, QStringLiteral("农业")},
                 {ledger::性, QStringLiteral("个体")},
                 {ledger::产, QStringLiteral("房屋")},
                 {ledger::备2, QStringLiteral("退休教师")}});
        // Close to 张三 but different where it counts: the amount is 0.5 higher, the loan date is a
        // day later, and account 1203000002 never contains 1230. 正常 stands in 旧类 here but in 类 for
        // 张三, so mixing up the two classes would show.
        addLoan({{ledger::名, QStringLiteral("老张")},
                 {ledger::址, QStringLiteral("西村")},
                 {ledger::金, 50000.5},
                 {ledger::借, naiveTime(2008, 8, 9)},
                 {ledger::到, naiveTime(2012, 8, 8, 9)},
                 {ledger::时, naiveTime(2014, 8, 8)},
                 {ledger::科, qint64(1203000002)},
                 {ledger::类, QStringLiteral("次级")},
                 {ledger::旧类, QStringLiteral("正常")},
                 {ledger::式, QStringLiteral("信用")},
                 {ledger::管, QStringLiteral("李六")},
                 {ledger::用途, QStringLiteral("种植")},
                 {ledger::种, QStringLiteral("短期")},
                 {ledger::性, QStringLiteral("集体")}});
        // With security, a balance and no guarantee date, this is the loan that shows an unset
        // date counting as run out. Its address 东村口 is found by 东村 only if part of the text is
        // enough.
        addLoan({{ledger::名, QStringLiteral("ABC公司")},
                 {ledger::址, QStringLiteral("东村口")},
                 {ledger::金, 8000.0},
                 {ledger::借, naiveTime(2008, 8, 8)},
                 {ledger::到, naiveTime(2010, 8, 8)},
                 {ledger::时, naiveTime(2012, 8, 8)},
                 {ledger::科, qint64(1230000003)},
                 {ledger::类, QStringLiteral("可疑")},
                 {ledger::旧类, QStringLiteral("逾期")},
                 {ledger::式, QStringLiteral("抵押")},
                 {ledger::管, QStringLiteral("王五")},
                 {ledger::种, QStringLiteral("短期")},
                 {ledger::性, QStringLiteral("集体")}});
        // The guarantee ended in 2010, but nothing is owed any more, which keeps this loan out of
        // the guarantee queries.
        addLoan({{ledger::名, QStringLiteral("李四")},
                 {ledger::金, 0.0},
                 {ledger::科, qint64(9000000004)},
                 {ledger::式, QStringLiteral("保证")},
                 {ledger::保, naiveTime(2010, 1, 1)},
                 {ledger::行, QStringLiteral("农业")},
                 {ledger::备2, QStringLiteral("已退休")}});
        // Guaranteed until 2013-01-01, later than any date the guarantee rows ask about. It has no
        // account or loan date, so searches on those items also meet unset fields.
        addLoan({{ledger::名, QStringLiteral("王二")},
                 {ledger::金, 1000.0},
                 {ledger::式, QStringLiteral("担保")},
                 {ledger::保, naiveTime(2013, 1, 1)},
                 {ledger::用途, QStringLiteral("养殖场")},
                 {ledger::产, QStringLiteral("房屋一间")}});
        // Without a name this record must never be listed, though its amount and method fit the
        // searches for 50000 and 担.
        addLoan({{ledger::金, 50000.0}, {ledger::式, QStringLiteral("担保")}});
    }

    // Lists every loan and searches within that list, as "在结果中查" does.
    void searchWithinAllLoans()
    {
        // startWithinResults needs the list that fillList makes. A failed QVERIFY returns from
        // this helper only; the test runs on with the failure recorded.
        QVERIFY(standardlists::fillList(session, StandardList::Default));
        QVERIFY(itemsearch::startWithinResults(session));
        QFile::remove(listtable::path(session)); // the result list window deletes it on closing
    }

    ListedTable listed() { return readListedTable(store, listtable::path(session)); }
};

// Takes a pointer to member so that a data row can name the one item it fills in; the other items
// keep their defaults.
ItemSearch with(QString ItemSearch::*item, const QString& text)
{
    ItemSearch search;
    search.*item = text;
    return search;
}

// The captions of a standard list. Tests compare the whole sequence, so a moved column fails as
// well as a renamed one.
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

class TestItemSearch : public QObject
{
    Q_OBJECT

private slots:
    void eachItemFindsItsLoans_data();
    void eachItemFindsItsLoans();
    void remarksAndGuaranteeAddTheirColumn_data();
    void remarksAndGuaranteeAddTheirColumn();
    void withinResultsRemarksAndGuaranteeEmptyTheirBox_data();
    void withinResultsRemarksAndGuaranteeEmptyTheirBox();
    void nothingAskedListsNothing();
    void cancelledSearchLeavesTheListAsItWas();
    void aSecondSearchWithinResultsNarrowsTheFirst();
    void aQueryAfterASearchWithinResultsSearchesItsList();
};

void TestItemSearch::eachItemFindsItsLoans_data()
{
    QTest::addColumn<ItemSearch>("search");
    QTest::addColumn<bool>("withinResults");
    QTest::addColumn<QStringList>("names");
    // Runs each search once on the ledger and once within a list of the named loans. As no other
    // record may be found anyway, both runs must give the same names.
    const auto both = [](const char* title, const ItemSearch& search, const QStringList& names) {
        for (const bool withinResults : {false, true})
            QTest::addRow("%s%s", title, withinResults ? ", within results" : "")
                << search << withinResults << names;
    };
    both("name contains 张", with(&ItemSearch::name, QStringLiteral("张")),
         {QStringLiteral("张三"), QStringLiteral("老张")});
    both("name ignores case", with(&ItemSearch::name, QStringLiteral("abc")),
         {QStringLiteral("ABC公司")});
    // 1230 is sought anywhere in the number: 5512300001 and 1230000003 match, 1203000002 does not.
    both("account anywhere", with(&ItemSearch::account, QStringLiteral("1230")),
         {QStringLiteral("张三"), QStringLiteral("ABC公司")});
    // 50000.5 must not be rounded into a match, and the nameless record with exactly 50000 stays
    // out.
    both("amount exactly", with(&ItemSearch::amount, QStringLiteral("50000")),
         {QStringLiteral("张三")});
    both("loan date same day", with(&ItemSearch::loanDate, QStringLiteral("20080808")),
         {QStringLiteral("张三"), QStringLiteral("ABC公司")});
    // A limitation date moved by a posting carries its time of day and is still that day.
    both("limitation same day", with(&ItemSearch::limitationDate, QStringLiteral("20120808")),
         {QStringLiteral("张三"), QStringLiteral("ABC公司")});
    // Dates may be typed in several forms; this row and the next cover 年月日 and unpadded hyphens
    // beside the plain eight digits.
    both("due date same day", with(&ItemSearch::dueDate, QStringLiteral("2010年8月8日")),
         {QStringLiteral("张三"), QStringLiteral("ABC公司")});
    // 老张 falls due at 9 o'clock on that day, so only the day may be compared. 张三 and ABC公司 have
    // the same day as their limitation date and would appear if the wrong field were searched.
    both("due date with a time of day", with(&ItemSearch::dueDate, QStringLiteral("2012-8-8")),
         {QStringLiteral("老张")});
    both("address contains", with(&ItemSearch::address, QStringLiteral("东村")),
         {QStringLiteral("张三"), QStringLiteral("ABC公司")});
    both("purpose contains", with(&ItemSearch::purpose, QStringLiteral("养殖")),
         {QStringLiteral("张三"), QStringLiteral("王二")});
    both("five-level class exactly", with(&ItemSearch::fiveClass, QStringLiteral("次级")),
         {QStringLiteral("老张")});
    both("four-level class exactly", with(&ItemSearch::fourClass, QStringLiteral("逾期")),
         {QStringLiteral("张三"), QStringLiteral("ABC公司")});
    both("industry contains", with(&ItemSearch::industry, QStringLiteral("农")),
         {QStringLiteral("张三"), QStringLiteral("李四")});
    both("kind contains", with(&ItemSearch::kind, QStringLiteral("短期")),
         {QStringLiteral("老张"), QStringLiteral("ABC公司")});
    both("foreclosed assets contain", with(&ItemSearch::assets, QStringLiteral("房屋")),
         {QStringLiteral("张三"), QStringLiteral("王二")});
    both("nature contains the item", with(&ItemSearch::nature, QStringLiteral("集体")),
         {QStringLiteral("老张"), QStringLiteral("ABC公司")});
    // 担 is found in 担保 but not in 保证, so 李四 is absent.
    both("method contains", with(&ItemSearch::method, QStringLiteral("担")),
         {QStringLiteral("张三"), QStringLiteral("王二")});
    // The items are not combined. 老张's manager is 李六, so both conditions together would find
    // nothing; the manager, as the later item, replaces the name and gives 王五's two loans.
    ItemSearch nameAndManager = with(&ItemSearch::name, QStringLiteral("老张"));
    nameAndManager.manager = QStringLiteral("王五");
    both("the last used item decides", nameAndManager,
         {QStringLiteral("张三"), QStringLiteral("ABC公司")});

    // Remarks and guarantee are refused within results, so these rows search the ledger only and
    // do not go through both.
    QTest::newRow("remarks") << with(&ItemSearch::remarks, QStringLiteral("退休")) << false
                             << QStringList{QStringLiteral("张三"), QStringLiteral("李四")};
    // Secured loans with a balance whose guarantee has run out, an unset date counting as run
    // out; never the 信用 loan, the settled one or one guaranteed beyond the date.
    QTest::newRow("guarantee") << with(&ItemSearch::guaranteeDate, QStringLiteral("20120301"))
                               << false
                               << QStringList{QStringLiteral("张三"), QStringLiteral("ABC公司")};
    // The date asked for is inclusive: 张三's guarantee, ending on 2011-06-30, is listed for that
    // day but not, in the next row, for 2011-06-29. ABC公司 has no date and appears in both.
    QTest::newRow("guarantee on its last day")
        << with(&ItemSearch::guaranteeDate, QStringLiteral("2011-6-30")) << false
        << QStringList{QStringLiteral("张三"), QStringLiteral("ABC公司")};
    QTest::newRow("guarantee the day before")
        << with(&ItemSearch::guaranteeDate, QStringLiteral("2011-6-29")) << false
        << QStringList{QStringLiteral("ABC公司")};
}

void TestItemSearch::eachItemFindsItsLoans()
{
    QFETCH(ItemSearch, search);
    QFETCH(bool, withinResults);
    QFETCH(QStringList, names);
    SearchLedger f;
    if (withinResults)
        f.searchWithinAllLoans();
    QString error;
    QCOMPARE(itemsearch::run(f.session, search, &error), itemsearch::Outcome::Listed);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(f.store.current(), ledger::kAlias);
    const ListedTable listed = f.listed();
    // Compares only the first twenty, because remarks and guarantee searches append a column of
    // their own.
    QCOMPARE(listed.fieldNames.mid(0, 20), kStandardDisplayNames);
    QCOMPARE(listed.column(QStringLiteral("客户名称")), names);
}

void TestItemSearch::remarksAndGuaranteeAddTheirColumn_data()
{
    QTest::addColumn<ItemSearch>("search");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<int>("listMode");
    QTest::addColumn<bool>("remarksColumn");
    QTest::newRow("remarks") << with(&ItemSearch::remarks, QStringLiteral("教师"))
                             << QStringLiteral("备2") << 0 << true;
    QTest::newRow("guarantee") << with(&ItemSearch::guaranteeDate, QStringLiteral("20120301"))
                               << QStringLiteral("保") << 1178 << false;
    // A later item decides the list; the remarks still leave their flag.
    ItemSearch remarksThenManager = with(&ItemSearch::remarks, QStringLiteral("教师"));
    remarksThenManager.manager = QStringLiteral("王五");
    QTest::newRow("remarks, then manager") << remarksThenManager << QString() << 0 << true;
}

void TestItemSearch::remarksAndGuaranteeAddTheirColumn()
{
    QFETCH(ItemSearch, search);
    QFETCH(QString, extra);
    QFETCH(int, listMode);
    QFETCH(bool, remarksColumn);
    SearchLedger f;
    // Leftovers of an earlier list, set so that the test can tell whether run replaces ListMode
    // and clears ExtensionColumn.
    f.session.ListMode = 2;
    f.session.ExtensionColumn = true;
    QCOMPARE(itemsearch::run(f.session, search), itemsearch::Outcome::Listed);
    const ListedTable listed = f.listed();
    QCOMPARE(listed.fieldNames.size(), extra.isEmpty() ? 20 : 21);
    if (!extra.isEmpty()) {
        QCOMPARE(listed.fieldNames.last(), extra);
        // Only the first row is checked: in the guarantee list that is 张三 with his date, while
        // ABC公司 follows with none.
        QVERIFY(!listed.column(extra).first().isEmpty());
    }
    QCOMPARE(f.session.ListMode, listMode);
    QCOMPARE(f.session.RemarksColumn, remarksColumn);
    QVERIFY(!f.session.ExtensionColumn);
}

void TestItemSearch::withinResultsRemarksAndGuaranteeEmptyTheirBox_data()
{
    QTest::addColumn<ItemSearch>("search");
    QTest::addColumn<itemsearch::Outcome>("outcome");
    // The name alone would find 张三 and 老张. The remarks stop the search even so, before any list is
    // made.
    ItemSearch nameAndRemarks = with(&ItemSearch::name, QStringLiteral("张"));
    nameAndRemarks.remarks = QStringLiteral("退休");
    QTest::newRow("remarks") << nameAndRemarks << itemsearch::Outcome::EmptyRemarks;
    QTest::newRow("guarantee") << with(&ItemSearch::guaranteeDate, QStringLiteral("20120301"))
                               << itemsearch::Outcome::EmptyGuarantee;
}

void TestItemSearch::withinResultsRemarksAndGuaranteeEmptyTheirBox()
{
    QFETCH(ItemSearch, search);
    QFETCH(itemsearch::Outcome, outcome);
    SearchLedger f;
    f.searchWithinAllLoans();
    QCOMPARE(itemsearch::run(f.session, search), outcome);
    // Nothing else happens: no list, the context as it was, the results still to search.
    QVERIFY(!QFile::exists(listtable::path(f.session)));
    QCOMPARE(f.session.ListMode, 2);
    QVERIFY(!f.session.RemarksColumn);
    // lsk is the table of results being searched. It is still current, so the next search can go
    // straight on within it and find 李四.
    QCOMPARE(f.store.current(), QStringLiteral("lsk"));
    QCOMPARE(itemsearch::run(f.session, with(&ItemSearch::name, QStringLiteral("李"))),
             itemsearch::Outcome::Listed);
    QCOMPARE(f.listed().column(QStringLiteral("客户名称")), QStringList{QStringLiteral("李四")});
}

void TestItemSearch::nothingAskedListsNothing()
{
    SearchLedger f;
    // An empty search is no error: with no list table present, one is made with the standard
    // columns and no rows.
    QCOMPARE(itemsearch::run(f.session, ItemSearch()), itemsearch::Outcome::Listed);
    const ListedTable empty = f.listed();
    QCOMPARE(empty.fieldNames, kStandardDisplayNames);
    QVERIFY(empty.rows.isEmpty());

    // A list table already there is shown as it is.
    QVERIFY(standardlists::fillList(f.session, StandardList::Default));
    QCOMPARE(itemsearch::run(f.session, ItemSearch()), itemsearch::Outcome::Listed);
    // These are the five named loans; the sixth record has no name.
    QCOMPARE(f.listed().rows.size(), 5);
    QCOMPARE(f.store.current(), ledger::kAlias);
}

void TestItemSearch::cancelledSearchLeavesTheListAsItWas()
{
    SearchLedger f;
    QVERIFY(standardlists::fillList(f.session, StandardList::Default));
    const ListedTable before = f.listed();
    ItemSearch search;
    search.name = QStringLiteral("张");
    f.prompts.cancelWork({1, 2});

    QString error;
    // nullopt means that the work was stopped by the user, which is kept apart from the values of
    // Outcome.
    QCOMPARE(runItemSearch(f.session, search, &error), std::nullopt);

    QCOMPARE(f.prompts.shownTexts(), QStringList{LongWork::CancelledText});
    QCOMPARE(f.listed().rows, before.rows);

    // The same call without a cancellation replaces the five rows by one, so the stopped run has
    // left nothing behind that holds up the next.
    search.name = QStringLiteral("老张");
    QCOMPARE(runItemSearch(f.session, search, &error), itemsearch::Outcome::Listed);
    QCOMPARE(f.listed().rows.size(), 1);
    // Completion is reported exactly once, neither left out nor repeated.
    QCOMPARE(f.prompts.works().back().percents.count(100), 1);
}

void TestItemSearch::aSecondSearchWithinResultsNarrowsTheFirst()
{
    SearchLedger f;
    QVERIFY(standardlists::fillList(f.session, StandardList::Default));
    // Besides preparing the table to search, this marks the session as searching within results
    // and sets its form and range modes. The table, lsk.qmv, has to be encrypted on disk.
    QVERIFY(itemsearch::startWithinResults(f.session));
    QVERIFY(f.session.InResultsSearch);
    QCOMPARE(f.session.FormMode, 9999);
    QCOMPARE(f.session.RangeMode, 2);
    QVERIFY(RecordStore::isEncrypted(f.path(QStringLiteral("lsk.qmv"))));
    QFile::remove(listtable::path(f.session));

    QCOMPARE(itemsearch::run(f.session, with(&ItemSearch::manager, QStringLiteral("王五"))),
             itemsearch::Outcome::Listed);
    // Called again, it makes the list just produced, 张三 and ABC公司, the table to search in place of
    // the list of all loans.
    QVERIFY(itemsearch::startWithinResults(f.session));
    QFile::remove(listtable::path(f.session));
    // 老张 is in the ledger but not among the first results.
    QCOMPARE(itemsearch::run(f.session, with(&ItemSearch::name, QStringLiteral("张"))),
             itemsearch::Outcome::Listed);
    QCOMPARE(f.listed().column(QStringLiteral("客户名称")), QStringList{QStringLiteral("张三")});
    QCOMPARE(f.listed().fieldNames, kStandardDisplayNames);
}

void TestItemSearch::aQueryAfterASearchWithinResultsSearchesItsList()
{
    SearchLedger f;
    f.searchWithinAllLoans();
    // Leaves 张三 and ABC公司 as the list shown. startWithinResults is not called again, so the
    // queries below must pick up that list by themselves.
    QCOMPARE(itemsearch::run(f.session, with(&ItemSearch::manager, QStringLiteral("王五"))),
             itemsearch::Outcome::Listed);
    QFile::remove(listtable::path(f.session)); // the officer has seen the list and closed it

    // "&4.到期日期" within results goes through what was shown, not the list before it: 老张
    // falls due within the range but was not shown.
    f.session.RangeMode = 199;
    // 张三 and ABC公司 are due on 2010-08-08 and 老张 on 2012-08-08, all three between the limits, so
    // only the table searched can keep 老张 out.
    QVERIFY(rangequeries::fill(f.session,
                               {QStringLiteral("20100101"), QStringLiteral("20121231"), {}, {}}));
    QCOMPARE(f.listed().column(QStringLiteral("客户名称")),
             (QStringList{QStringLiteral("张三"), QStringLiteral("ABC公司")}));

    // Each further query goes through the list the one before it showed: ABC公司 was made on
    // 8 August 2008 too, but the balance range left it out.
    const auto range = [&f](int code, const QString& from, const QString& to) {
        QFile::remove(listtable::path(f.session));
        f.session.RangeMode = code;
        QVERIFY(rangequeries::fill(f.session, {from, to, {}, {}}));
    };
    // 10000 to 60000 keeps 张三 with 50000 and drops ABC公司 with 8000. The next range ends on the
    // very day of 张三's loan, so its last day has to be included.
    range(88, QStringLiteral("10000"), QStringLiteral("60000"));
    range(99, QStringLiteral("20080807"), QStringLiteral("20080808"));
    QCOMPARE(f.listed().column(QStringLiteral("客户名称")), QStringList{QStringLiteral("张三")});
    QCOMPARE(f.store.current(), ledger::kAlias);
}

QTEST_GUILESS_MAIN(TestItemSearch)
#include "test_item_search.moc"
