/*
 * Runs the list commands with real windows on a ledger of one loan. The commands block in modal
 * windows, so a test first hands onNextModal a callback that inspects and closes the next window,
 * and only then calls the command. LedgerFixture plays the main window: its ListHost callbacks
 * note the order in which they are called, and refreshing the display resets the session's modes.
 * The tests then check those calls, the session's state, the prompts and whether the list file is
 * gone.
 */
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/session.h"
#include "lists/list_table.h"
#include "lists/standard_lists.h"
#include "lists/ui/custom_list_dialog.h"
#include "lists/ui/list_commands.h"
#include "lists/ui/list_host.h"
#include "lists/ui/result_list_window.h"
#include "lists/ui/search_commands.h"
#include "lists/ui/trail_commands.h"
#include "tests/support/next_modal.h"
#include "tests/support/session_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

namespace {

// The host's callbacks capture this, so a fixture must stay where it was made; in a copy they
// would still write to the old one.
struct LedgerFixture : SessionFixture
{
    LedgerFixture()
    {
        QVERIFY(ledger::openOrCreate(store, dir.path()));
        // The ledger already has its header record, so this blank one becomes record 2, the number
        // the tests use for 张三.
        QVERIFY(store.addBlankRecord());
        QVERIFY(store.modify({{ledger::名, QStringLiteral("张三")}, {ledger::金, 1500.0}}));
        // Setting both modes to 0 makes the order of steps visible: a command that set its mode
        // before refreshing would lose it, and the test would find 0 at the end.
        host.refreshDisplay = [this] {
            calls << QStringLiteral("refresh");
            session.ListMode = 0;
            session.FormMode = 0;
            ledger::open(store, dir.path());
        };
        host.clearDisplay = [this] { calls << QStringLiteral("clear"); };
        host.setLargeTextVisible = [this](bool visible) {
            calls << (visible ? QStringLiteral("show text") : QStringLiteral("hide text"));
        };
    }

    ListHost host;
    QStringList calls;
};

// Two changes to 张三's loan, a day apart, and one to the whole ledger between them.
void addTrail(LedgerFixture& f)
{
    RecordStore& store = f.store;
    QVERIFY(store.goTo(2));
    {
        // Made before the edits, because the trail has to show the old values beside the new:
        // 1,500 and then 1,000 for the balance. record comes after the last edit, so that the
        // appended memo is included.
        trail::LoanChange change(store, QStringLiteral("还本记帐"));
        QVERIFY(store.modify({{ledger::金, 1000.0},
                              {ledger::时, naiveTime(2014, 3, 4, 9)},
                              {ledger::本日, naiveTime(2012, 3, 4, 9)}}));
        QVERIFY(store.appendMemo(ledger::备, {QStringLiteral("\r\n还本：500元")}));
        QVERIFY(change.record(naiveTime(2012, 3, 4, 9)));
    }
    // This entry belongs to no single loan. The 1 comes out as “涉及1户” in the list.
    QVERIFY(trail::recordLedgerChange(store, naiveTime(2012, 3, 4, 12), QStringLiteral("多笔修改"),
                                      QStringLiteral("管改为“李”"), 1));
    trail::LoanChange change(store, QStringLiteral("单笔修改"));
    QVERIFY(store.write(ledger::利率, 5.1f));
    QVERIFY(change.record(naiveTime(2012, 3, 5, 8, 30)));
}

// The rows of the grid, its caption row first, each as its cells joined by "|".
QStringList gridRows(ResultListWindow* window)
{
    // Rows and columns of the grid count from 1.
    QStringList rows;
    for (int row = 1; row <= window->table().rowCount(); ++row) {
        QStringList cells;
        for (int column = 1; column <= window->table().columnCount(); ++column)
            cells << window->table().cellText(row, column);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

using SearchOutcome = std::optional<itemsearch::Outcome>;

} // namespace

// An empty SearchOutcome stands for a form left without a search. Registering the type lets it
// travel through the data table; the macro must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(SearchOutcome)

class TestListCommands : public QObject
{
    Q_OBJECT

private slots:
    void customDialogListsTheCheckedColumns();
    void customListShowsChosenColumnsThenClosesTheDialog();
    void sortLeavesTheLedgerDisplacedAndTheListDeleted();
    void failedFillShowsWhyAndOpensNoWindow();
    void searchingWithinResultsGoesOnOnlyWhenTheFormListed_data();
    void searchingWithinResultsGoesOnOnlyWhenTheFormListed();
    void trailListsEntriesNewestFirstWithoutTotals();
    void ledgerTrailAsksForItsPeriod();
};

void TestListCommands::customDialogListsTheCheckedColumns()
{
    LedgerFixture fixture;
    CustomListDialog dialog(fixture.session);
    // The first three columns belong to every custom list, so their boxes are checked and cannot
    // be cleared.
    for (int number = 1; number <= 3; ++number) {
        QVERIFY(dialog.box(number)->isChecked());
        QVERIFY(!dialog.box(number)->isEnabled());
    }
    QCOMPARE(dialog.box(10)->text(), QStringLiteral("10四级分类"));
    QCOMPARE(dialog.chosenFields().size(), 22);

    // Leaves only 7 and 21 checked beside the fixed three; they are 止 and 址 in the result, which
    // follows the box numbers.
    for (int number = 4; number <= 22; ++number)
        dialog.box(number)->setChecked(number == 21 || number == 7);
    QCOMPARE(dialog.chosenFields(),
             (QStringList{QStringLiteral("科"), QStringLiteral("名"), QStringLiteral("金"),
                          QStringLiteral("止"), QStringLiteral("址")}));
}

void TestListCommands::customListShowsChosenColumnsThenClosesTheDialog()
{
    LedgerFixture fixture;
    fixture.session.ListMode = 2;
    // A QPointer turns null if the dialog is destroyed, so the list's callback can test it without
    // touching a dead widget.
    QPointer<QWidget> dialog;
    QStringList captions;
    bool dialogOpenBehindList = false;
    onNextModal([&](QWidget* modal) {
        dialog = modal;
        auto* custom = qobject_cast<CustomListDialog*>(modal);
        QVERIFY(custom);
        for (int number = 4; number <= 22; ++number)
            custom->box(number)->setChecked(number == 8);
        // Set before the click, because the list opens while the click is still being handled.
        onNextModal([&](QWidget* list) {
            auto* window = qobject_cast<ResultListWindow*>(list);
            QVERIFY(window);
            for (int column = 1; column <= window->table().columnCount(); ++column)
                captions << window->table().cellText(1, column);
            dialogOpenBehindList = dialog && dialog->isVisible();
            window->close();
        });
        custom->confirmButton()->click();
    });

    runStandardList(fixture.session, fixture.host, StandardList::Custom);

    QCOMPARE(fixture.calls.first(), QStringLiteral("refresh"));
    QVERIFY(dialogOpenBehindList);
    QCOMPARE(captions, (QStringList{QStringLiteral("科 目"), QStringLiteral("客户名称"),
                                    QStringLiteral("借 款 金 额"), QStringLiteral("五级分类")}));
    // The refresh set both modes to 0 at the start, so the command must have written 5555 and 2
    // afterwards.
    QCOMPARE(fixture.session.FormMode, 5555);
    QCOMPARE(fixture.session.ListMode, 2);
    QVERIFY(!QFileInfo::exists(listtable::path(fixture.session)));
}

void TestListCommands::sortLeavesTheLedgerDisplacedAndTheListDeleted()
{
    LedgerFixture fixture;
    fixture.session.InResultsSearch = true;
    // Starts at -1 so that the check below fails if no window opens.
    int listedRows = -1;
    onNextModal([&](QWidget* list) {
        auto* window = qobject_cast<ResultListWindow*>(list);
        QVERIFY(window);
        listedRows = window->table().rowCount();
        window->close();
    });

    runSort(fixture.session, fixture.host, SortItem::ByGuarantee);

    QCOMPARE(fixture.calls.mid(0, 3),
             (QStringList{QStringLiteral("refresh"), QStringLiteral("clear"),
                          QStringLiteral("hide text")}));
    QVERIFY(listedRows > 0);
    QCOMPARE(fixture.session.ListMode, 2);
    // Sorting ends the search within results that was switched on above.
    QVERIFY(!fixture.session.InResultsSearch);
    QVERIFY(!QFileInfo::exists(listtable::path(fixture.session)));
}

void TestListCommands::failedFillShowsWhyAndOpensNoWindow()
{
    LedgerFixture fixture;
    // A folder where the list table should go makes the copy fail.
    QVERIFY(QDir(fixture.dir.path()).mkdir(filenames::ListTable));
    fixture.session.ListMode = 2;

    // No callback is set, since no window may open.
    runStandardList(fixture.session, fixture.host, StandardList::Default);

    QCOMPARE(fixture.calls, (QStringList{QStringLiteral("refresh"), QStringLiteral("clear"),
                                         QStringLiteral("hide text")}));
    QCOMPARE(fixture.prompts.shown().size(), 1);
    const auto& shown = fixture.prompts.shown().at(0);
    QCOMPARE(shown.title, titles::Error);
    QCOMPARE(shown.icon, PromptIcon::Error);
    // The text must go on after its fixed opening, so that the user is given the reason and not
    // just the notice.
    QVERIFY2(shown.text.startsWith(QStringLiteral("列表生成失败：")) &&
                 shown.text.size() > QStringLiteral("列表生成失败：").size(),
             qPrintable(shown.text));
    // The refresh cleared ListMode, yet it must be 2 again even though the list failed.
    QCOMPARE(fixture.session.ListMode, 2);
}

void TestListCommands::searchingWithinResultsGoesOnOnlyWhenTheFormListed_data()
{
    QTest::addColumn<SearchOutcome>("outcome");
    QTest::addColumn<bool>("listed");
    QTest::newRow("form left without searching") << SearchOutcome() << false;
    QTest::newRow("stopped at the remarks")
        << SearchOutcome(itemsearch::Outcome::EmptyRemarks) << false;
    QTest::newRow("failed") << SearchOutcome(itemsearch::Outcome::Failed) << false;
    QTest::newRow("listed") << SearchOutcome(itemsearch::Outcome::Listed) << true;
}

// A search within results that shows a list leaves that list to be searched within; a form left
// with nothing shown leaves nothing, and the next query goes back to the ledger.
void TestListCommands::searchingWithinResultsGoesOnOnlyWhenTheFormListed()
{
    QFETCH(SearchOutcome, outcome);
    QFETCH(bool, listed);
    LedgerFixture fixture;
    QVERIFY(standardlists::fillList(fixture.session, StandardList::Default));
    fixture.session.InResultsSearch = true;
    fixture.session.ListMode = 2;
    bool shown = false;
    // A callback is set only when a window is due; in the other rows none may open and shown stays
    // false.
    if (listed) {
        onNextModal([&](QWidget* list) {
            shown = qobject_cast<ResultListWindow*>(list) != nullptr;
            list->close();
        });
    }

    showItemSearchResult(fixture.session, fixture.host, outcome, QStringLiteral("磁盘已满"));

    QCOMPARE(shown, listed);
    QCOMPARE(fixture.session.InResultsSearch, listed);
    QCOMPARE(fixture.session.ListMode, 2);
}

void TestListCommands::trailListsEntriesNewestFirstWithoutTotals()
{
    LedgerFixture fixture;
    addTrail(fixture);
    // The loan trail is made for the current record, so the change to the whole ledger does not
    // appear among the rows.
    fixture.session.currentRecord = 2;
    QStringList rows;
    onNextModal([&](QWidget* list) {
        rows = gridRows(qobject_cast<ResultListWindow*>(list));
        list->close();
    });

    // Gives a caption row and five field rows. The repayment changed four fields, and only its
    // first row carries the time, operation and name. The memo row shows just the appended text,
    // without its line break.
    runLoanTrail(fixture.session, fixture.host);

    // A row for each field changed, named as the main window names it, its values as the
    // display shows them: amounts grouped, dates without their time of day.
    QCOMPARE(rows, (QStringList{
                       QStringLiteral("时间|操作|客户名称|科目帐号|项目|修改前|修改后|说明"),
                       QStringLiteral("2012年3月5日 08:30|单笔修改|张三||原始利率||5.1|"),
                       QStringLiteral("2012年3月4日 09:00|还本记帐|张三||贷款余额|1,500|1,000|"),
                       QStringLiteral("||||诉讼时效||2014年3月4日|"),
                       QStringLiteral("||||还款记录||还本：500元|"),
                       QStringLiteral("||||收本日||2012年3月4日|"),
                   }));
    QVERIFY(!QFileInfo::exists(listtable::path(fixture.session)));

    // Without a current loan there is nothing to list.
    fixture.session.currentRecord = 0;
    runLoanTrail(fixture.session, fixture.host);
    QCOMPARE(fixture.prompts.shownTexts(), QStringList{QStringLiteral("您还未选中客户")});
}

void TestListCommands::ledgerTrailAsksForItsPeriod()
{
    LedgerFixture fixture;
    addTrail(fixture);
    QStringList rows;
    onNextModal([&](QWidget* list) {
        rows = gridRows(qobject_cast<ResultListWindow*>(list));
        list->close();
    });
    // The answers are used in order, first day and then last day. Both mean 4 March 2012, in two
    // accepted forms, so the entry of 5 March falls outside the period.
    fixture.prompts.answerText(QStringLiteral("20120304"));
    fixture.prompts.answerText(QStringLiteral("2012年3月4日"));

    runLedgerTrail(fixture.session, fixture.host);

    // The period's days are offered as this month up to today.
    QCOMPARE(fixture.prompts.shown().at(0).detail, QStringLiteral("2012年3月1日"));
    QCOMPARE(fixture.prompts.shown().at(1).detail, QStringLiteral("2012年3月5日"));
    // The caption, the ledger change and the four rows of the repayment. Entries at 09:00 and
    // 12:00 are in, so the last day counts beyond its midnight.
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.at(1), QStringLiteral("2012年3月4日 12:00|多笔修改||||||管改为“李”，涉及1户"));
    QVERIFY(rows.at(2).startsWith(QStringLiteral("2012年3月4日 09:00|还本记帐|张三")));

    fixture.prompts.clearShown();
    // An unreadable first date ends the command at once: the last day is not asked for and no
    // window opens.
    fixture.prompts.answerText(QStringLiteral("三月"));
    runLedgerTrail(fixture.session, fixture.host);
    QCOMPARE(fixture.prompts.shownTexts(),
             (QStringList{QStringLiteral("请输入起始日期"),
                          QStringLiteral("日期无法识别，请按\"20080808\"格式填写")}));
}

// Widgets need a QApplication, which QTEST_MAIN provides when Qt Widgets is in use.
QTEST_MAIN(TestListCommands)
#include "test_list_commands.moc"
