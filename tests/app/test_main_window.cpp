/*
 * Drives the real main window over a fresh data directory and checks its menus, start, layout,
 * mouse handling, refresh, about items and closing. Each test builds its own fixture, prepares
 * files if it needs them, and only then creates the window, because the window opens or creates
 * the ledger while it is being constructed. Messages go to scripted prompts, which record the
 * texts so that tests can compare exactly what was shown. Whether the program has ended is read
 * from the window itself. The closing test has to stay last, since ending the program asks the
 * event loop to exit.
 */
#include "app/ui/about_window.h"
#include "app/ui/lookup_combo.h"
#include "app/ui/main_menu.h"
#include "app/ui/main_window.h"
#include "app/ui/name_box.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/scripted_prompts.h"
#include "platform/ui/proportional_layout.h"
#include "platform/window_geometry.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <memory>

// Lets a MenuCommand be stored in a QVariant, which the test data columns need. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(MenuCommand)

namespace {

// Nothing follows the colon, since a new ledger has no modification time to show. The refresh test
// shows the same caption with a time.
const QString kFirstStartCaption = QStringLiteral("Taliborn  上次对资料库修改时间:");

// A session over a fresh data directory and the main window made on it.
struct Fixture : SessionFixture
{
    // Counts the calls of the callback given to the window: one after a good start, none when the
    // ledger can't be opened.
    int loginClosed = 0;
    // Members are destroyed in reverse order and before the base class, so the window goes first,
    // while the counter and the session it uses still exist.
    std::unique_ptr<MainWindow> window;

    // Kept apart from the constructor so that a test can first write a ledger or geometry file for
    // the window to find. The callback captures this fixture, which therefore must not be moved or
    // copied after the call.
    MainWindow& create()
    {
        window = std::make_unique<MainWindow>(session, [this] { ++loginClosed; });
        return *window;
    }
};

// The action reached through the menu bar by the captions of its menus and its own caption.
QAction* findAction(const QMenuBar* bar, const QStringList& captions)
{
    // Walks down one level per caption: the first is looked up on the bar, each later one in the
    // submenu of the action found before it. The result is null if a caption is missing, if the
    // path goes on below an item without a submenu, or if the path is empty. Among equal captions
    // on one level the last one wins.
    QList<QAction*> actions = bar->actions();
    QAction* found = nullptr;
    for (const QString& caption : captions) {
        if (found) {
            if (!found->menu())
                return nullptr;
            actions = found->menu()->actions();
        }
        // Cleared before each level, or a caption missing here would return the parent menu's
        // action as if it had been found.
        found = nullptr;
        for (QAction* action : actions) {
            if (action->text() == caption)
                found = action;
        }
        if (!found)
            return nullptr;
    }
    return found;
}

// Separators are included as empty strings, so the expected lists have a QString() at those places
// and the indexes match those of the menu's actions.
QStringList captionsOf(const QList<QAction*>& actions)
{
    QStringList captions;
    for (const QAction* action : actions)
        captions << action->text();
    return captions;
}

// A point of the background that no visible control covers.
QPoint backgroundPoint(QWidget* background)
{
    // Samples every third pixel, row by row, and takes the first point without a visible child. As
    // the scan starts at (2, 2), a point that was found is never (0, 0), so the null point
    // returned at the end clearly means that there was none.
    for (int y = 2; y < background->height(); y += 3) {
        for (int x = 2; x < background->width(); x += 3) {
            if (!background->childAt(x, y))
                return {x, y};
        }
    }
    return {};
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void menuCaptionsShortcutsAndIdentifiers_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<MenuCommand>("command");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("enabled");

        // Captions are compared with their ampersand, which marks the access key and is part of
        // the action's text.
        const QString run = QStringLiteral("&Y.程序运行");
        const QString lend = QStringLiteral("&F.贷款发放");
        const QString collect = QStringLiteral("&S.贷款收回");
        const QString print = QStringLiteral("&D.资料打印");
        const QString other = QStringLiteral("&Q.其他功能");
        const QString about = QStringLiteral("&G.关于软件");
        // An empty key becomes an empty key sequence, so rows without a shortcut check that the
        // action has none.
        auto row = [](const char* name, const QStringList& path, MenuCommand command,
                      const char* key, bool enabled) {
            QTest::newRow(name) << path << command << QString::fromLatin1(key) << enabled;
        };
        row("refresh F1", {run, QStringLiteral("&C.刷新显示")}, MenuCommand::Refresh, "F1", true);
        row("close F4", {run, QStringLiteral("&B.关闭程序")}, MenuCommand::CloseProgram, "F4",
            true);
        row("blacklist import", {run, QStringLiteral("&D.加黑名单"), QStringLiteral("&2.导入")},
            MenuCommand::BlacklistImport, "", true);
        row("alarm clock", {run, QStringLiteral("&I.打开闹钟")}, MenuCommand::AlarmClock, "", true);
        row("loan's trail", {run, QStringLiteral("&R.修改记录"), QStringLiteral("&1.本户")},
            MenuCommand::LoanTrail, "", true);
        row("ledger's trail", {run, QStringLiteral("&R.修改记录"), QStringLiteral("&2.全部")},
            MenuCommand::LedgerTrail, "", true);
        row("new loan F2", {lend, QStringLiteral("&X.新放贷款")}, MenuCommand::NewLoan, "F2", true);
        row("modify one F3", {lend, QStringLiteral("&I.修改贷款"), QStringLiteral("单笔修改")},
            MenuCommand::ModifyLoan, "F3", true);
        row("rate tables", {lend, QStringLiteral("&{.利率调整")}, MenuCommand::RateTables, "",
            true);
        row("repay F5", {collect, QStringLiteral("&H.归还本金")}, MenuCommand::RepayPrincipal, "F5",
            true);
        row("interest F6", {collect, QStringLiteral("&J.结付利息")}, MenuCommand::PayInterest, "F6",
            true);
        row("reverse a posting", {collect, QStringLiteral("&V.撤销记帐")},
            MenuCommand::ReversePosting, "", true);
        row("compute F8", {collect, QStringLiteral("&L.利息计算")}, MenuCommand::ComputeInterest,
            "F8", true);
        row("calculator F9", {collect, QStringLiteral("&X.计算器")}, MenuCommand::Calculator, "F9",
            true);
        row("mortgage repayment F11", {collect, QStringLiteral("&0.按揭还款")},
            MenuCommand::MortgageRepayment, "F11", true);
        row("mortgage calculator F12", {collect, QStringLiteral("&$.按揭计算")},
            MenuCommand::MortgageCalculator, "F12", true);
        row("bad loans by risk",
            {print, QStringLiteral("&N.列出清单"), QStringLiteral("&3.不良贷款"),
             QStringLiteral("按风险(五级)分")},
            MenuCommand::ListBadByRisk, "", true);
        row("charts of the book", {print, QStringLiteral("&T.贷款结构图")},
            MenuCommand::PortfolioCharts, "", true);
        row("notice next month",
            {print, QStringLiteral("&M.催收通知"), QStringLiteral("&5.下月需还按揭户")},
            MenuCommand::NoticeMortgagesNextMonth, "", true);
        row("repayment month",
            {other, QStringLiteral("&T.年月查找"), QStringLiteral("&[.还款年月"),
             QStringLiteral("&6.按月查找")},
            MenuCommand::RepaymentMonth, "", true);
        row("guarantee month",
            {other, QStringLiteral("&T.年月查找"), QStringLiteral("&O.担保时效"),
             QStringLiteral("&0.按月查找")},
            MenuCommand::GuaranteeMonth, "", true);
        row("range limitation",
            {other, QStringLiteral("&C.区间查找"), QStringLiteral("&6.诉讼时效")},
            MenuCommand::RangeLimitation, "", true);
        row("loans this year", {other, QStringLiteral("&k.放款记录"), QStringLiteral("&3.本年")},
            MenuCommand::LoansThisYear, "", true);
        row("journal", {other, QStringLiteral("&E.还款记录"), QStringLiteral("&5.历年")},
            MenuCommand::RepaymentJournal, "", true);
        row("sort by extension",
            {other, QStringLiteral("&R.数据排序"), QStringLiteral("&9.按展期")},
            MenuCommand::SortByExtension, "", true);
        row("sort by reminder",
            {other, QStringLiteral("&R.数据排序"), QStringLiteral("&20.按预约")},
            MenuCommand::SortByReminder, "", true);
        row("settled beyond three years",
            {other, QStringLiteral("&J.结息情况"), QStringLiteral("&6.三年外未结息")},
            MenuCommand::UnsettledBeyondThreeYears, "", true);
        row("interest forecast",
            {other, QStringLiteral("&J.结息情况"), QStringLiteral("&7.应收利息预测")},
            MenuCommand::InterestForecast, "", true);
        row("year end", {other, QStringLiteral("&X.新年结转")}, MenuCommand::YearEnd, "", true);
        row("import from drive",
            {other, QStringLiteral("&I.资料备份"), QStringLiteral("&2.U盘导入")},
            MenuCommand::ImportFromDrive, "", true);
        row("import a loan book", {other, QStringLiteral("从电子表格导入贷款")},
            MenuCommand::ImportLoanBook, "", true);
        row("about program", {about, QStringLiteral("&W.软件说明")}, MenuCommand::AboutProgram, "",
            true);
        row("about author", {about, QStringLiteral("&Z.软件作者")}, MenuCommand::AboutAuthor, "",
            true);
    }

    void menuCaptionsShortcutsAndIdentifiers()
    {
        QFETCH(QStringList, path);
        QFETCH(MenuCommand, command);
        QFETCH(QString, shortcut);
        QFETCH(bool, enabled);
        Fixture f;
        MainWindow& window = f.create();
        QAction* action = findAction(window.menuBar(), path);
        // Stops here with the full path in the message, before a null action could be used below.
        QVERIFY2(action, qPrintable(path.join(QLatin1Char('/'))));
        // The very same action object must be reached by its captions and by its command, which
        // ties each caption to the right identifier.
        QCOMPARE(window.menu().action(command), action);
        QCOMPARE(action->shortcut(), QKeySequence(shortcut));
        QCOMPARE(action->isEnabled(), enabled);
    }

    void menuBarAndWholeSubmenus()
    {
        Fixture f;
        MainWindow& window = f.create();
        const QMenuBar* bar = window.menuBar();
        QCOMPARE(captionsOf(bar->actions()),
                 (QStringList{QStringLiteral("&Y.程序运行"), QStringLiteral("&F.贷款发放"),
                              QStringLiteral("&S.贷款收回"), QStringLiteral("&D.资料打印"),
                              QStringLiteral("&Q.其他功能"), QStringLiteral("&G.关于软件")}));
        const QString other = QStringLiteral("&Q.其他功能");
        const QStringList sorts =
            captionsOf(findAction(bar, {other, QStringLiteral("&R.数据排序")})->menu()->actions());
        // Item numbers start at 1 and indexes at 0, so index 18 is the item numbered 19 and the
        // last of the 22 has index 21.
        QCOMPARE(sorts.size(), 22);
        QCOMPARE(sorts.first(), QStringLiteral("&1.按金额"));
        QCOMPARE(sorts.at(18), QStringLiteral("&19.原形态"));
        QCOMPARE(sorts.last(), QStringLiteral("&22.还款到"));
        QCOMPARE(
            captionsOf(findAction(bar, {other, QStringLiteral("&T.年月查找")})->menu()->actions()),
            (QStringList{QStringLiteral("&A.借款年月"), QStringLiteral("&B.到期年月"),
                         QStringLiteral("&[.还款年月"), QStringLiteral("&V.诉讼时效"),
                         QStringLiteral("&O.担保时效")}));
        // The trail comes after a separator at the end, every earlier item where it was.
        QCOMPARE(captionsOf(window.menu().programMenu()->actions()),
                 (QStringList{QStringLiteral("&C.刷新显示"), QStringLiteral("&D.加黑名单"),
                              QStringLiteral("&A.数据恢复"), QStringLiteral("&L.打开表格"),
                              QStringLiteral("&I.打开闹钟"), QStringLiteral("&B.关闭程序"),
                              QString(), QStringLiteral("&R.修改记录")}));
        QVERIFY(window.menu().programMenu()->actions().at(6)->isSeparator());
        QCOMPARE(window.menu().otherMenu()->title(), other);
        // The import of a loan book comes after a separator at the end.
        const QList<QAction*> others = window.menu().otherMenu()->actions();
        // Eleven items at 0 to 10, the separator at 11 and the import at 12 make 13 actions.
        QCOMPARE(others.size(), 13);
        QCOMPARE(others.at(10)->text(), QStringLiteral("&I.资料备份"));
        QVERIFY(others.at(11)->isSeparator());
        QCOMPARE(others.at(12)->text(), QStringLiteral("从电子表格导入贷款"));
        const QList<QAction*> collect =
            findAction(bar, {QStringLiteral("&S.贷款收回")})->menu()->actions();
        // Seven items at 0 to 6, then the separator at 7 and the reversal at 8. Placed at the end,
        // the reversal leaves the indexes of the others unchanged.
        QCOMPARE(collect.size(), 9);
        QCOMPARE(collect.at(6)->text(), QStringLiteral("&$.按揭计算"));
        QVERIFY(collect.at(7)->isSeparator());
        QCOMPARE(collect.at(8)->text(), QStringLiteral("&V.撤销记帐"));

        const QList<QAction*> print =
            findAction(bar, {QStringLiteral("&D.资料打印")})->menu()->actions();
        QCOMPARE(captionsOf(print),
                 (QStringList{QStringLiteral("&N.列出清单"), QStringLiteral("&K.还款证明"),
                              QStringLiteral("&M.催收通知"), QStringLiteral("&O.打印开始"),
                              QString(), QStringLiteral("&T.贷款结构图")}));
        QVERIFY(print.at(4)->isSeparator());

        // This menu belongs to the window but not to the menu bar, which the last check of this
        // test confirms.
        QMenu* tree = window.menu().treeMenu();
        QCOMPARE(tree->title(), QStringLiteral("右健"));
        QCOMPARE(captionsOf(tree->actions()),
                 (QStringList{QStringLiteral("归还本金"), QStringLiteral("归还利息"),
                              QStringLiteral("计算利息"), QStringLiteral("修改资料"),
                              QStringLiteral("插入贷户"), QStringLiteral("注销村名"), QString(),
                              QStringLiteral("修改记录")}));
        QVERIFY(tree->actions().at(6)->isSeparator());
        QVERIFY(!bar->actions().contains(tree->menuAction()));
    }

    void everyCommandIsEnabled()
    {
        Fixture f;
        MainWindow& window = f.create();
        const QList<MenuCommand> commands = window.menu().commands();
        // Counts on the enumerators running from 0 with TreeLoanTrail as the last. A command added
        // after it has to take its place here.
        QCOMPARE(commands.size(), int(MenuCommand::TreeLoanTrail) + 1);
        for (MenuCommand command : commands)
            QVERIFY2(window.menu().action(command)->isEnabled(),
                     qPrintable(window.menu().action(command)->text()));
    }

    void firstStartCreatesLedgerAndCaption()
    {
        // The directory holds no ledger yet, so creating the window must make one, leave it as the
        // current table, call the callback once and show no message.
        Fixture f;
        MainWindow& window = f.create();
        QVERIFY(!window.hasEnded());
        QVERIFY(files::exists(f.path(filenames::Ledger)));
        QCOMPARE(f.store.current(), ledger::kAlias);
        QCOMPARE(window.windowTitle(), kFirstStartCaption);
        QCOMPARE(f.loginClosed, 1);
        QVERIFY(f.prompts.shown().isEmpty());

        // The remembered geometry's defaults, and what follows every resize.
        QCOMPARE(window.size(), QSize(988, 718));
        const MainControls& c = window.controls();
        QCOMPARE(c.nameLookup->dropDownHeight(), 500);
        QCOMPARE(c.accountLookup->dropDownHeight(), 450);
        QCOMPARE(c.idLookup->dropDownHeight(), 350);
        QCOMPARE(c.phoneLookup->dropDownHeight(), 450);
        QCOMPARE(c.accountLookup->toolTip(), QStringLiteral("在此输入用户帐号可以查找用户"));
        QCOMPARE(c.phoneLookup->toolTip(), QStringLiteral("在此输入用户电话可以查找用户"));
        QCOMPARE(c.idLookup->toolTip(), QStringLiteral("在此输入用户证件号可以查找用户"));
        QCOMPARE(c.caption(DisplayRow::Address)->text(), QStringLiteral("客 户 地 址 "));
        QCOMPARE(c.caption(DisplayRow::OverdueDays)->text(), QStringLiteral("逾 期 天 数"));
        QCOMPARE(c.picturesCaption->text(), QStringLiteral("借款人相片           担保人相片"));

        // A child of a window that isn't shown reports itself as not visible, so without this step
        // the checks for hidden controls would pass for the wrong reason and those for visible
        // ones would fail.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The list view takes fixed shares of the window, cut down to whole pixels: 0.41 * 988 =
        // 405.08 gives 405, and 0.77 * 718 = 552.86 gives 552.
        QCOMPARE(c.listView->size(), QSize(int(0.41 * 988), int(0.77 * 718)));
        // The list's type is spelled out because the controls are pointers to different widget
        // classes, from which no common element type would be deduced.
        for (QWidget* hidden : std::initializer_list<QWidget*>{
                 c.villageTree, c.listView, c.firstReminderButton, c.secondReminderButton,
                 c.thirdReminderButton, c.lastReminderButton, c.nextPageButton})
            QVERIFY(!hidden->isVisible());
        QVERIFY(c.textBox->isVisible());
        QVERIFY(c.rightTextBox->isVisible());
        QVERIFY(c.nameBox->isVisible());
    }

    void unreadableLedgerEndsTheProgramWithoutClosingSteps()
    {
        Fixture f;
        // Written before the window is created, so the start finds a file that exists but can't be
        // read as a ledger.
        writeBytes(f.path(filenames::Ledger), QByteArray("not a ledger at all"));
        MainWindow& window = f.create();
        QVERIFY(window.hasEnded());
        QCOMPARE(f.prompts.shownTexts().size(), 1);
        // Only the fixed first line is compared; whatever follows the line break is left open.
        QVERIFY(f.prompts.shownTexts().first().startsWith(ledger::kCreateFailedMessage + u'\n'));
        QCOMPARE(f.loginClosed, 0);
        // Taken before closing, so the comparison shows that closing after a failed start adds no
        // message, not even the farewell that a normal close gives.
        const QStringList shown = f.prompts.shownTexts();
        window.close();
        QCOMPARE(f.prompts.shownTexts(), shown);
        // The unreadable file must keep its bytes: a failed start may not replace it with a new
        // ledger.
        QCOMPARE(readBytes(f.path(filenames::Ledger)), QByteArray("not a ledger at all"));
    }

    void doublingTheWidthDoublesEveryControl()
    {
        Fixture f;
        // The window comes back at the size its controls were drawn for.
        QVERIFY(writeWindowGeometry(f.path(filenames::WindowGeometry), windows::main().prefix,
                                    {28, 12, 858, 589}));
        MainWindow& window = f.create();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(858, 589));
        QWidget* background = window.centralWidget();
        // The layout scales from the size it captured. With the background at exactly that size,
        // the positions noted below are unscaled, so doubling the width must double them without
        // rounding.
        QCOMPARE(window.proportionalLayout().capturedSize(), background->size());

        // Direct children only, because their geometry is relative to the background. Deeper
        // widgets have coordinates relative to their own parent.
        const auto controls = background->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // Guards the loop below, which would pass without checking anything if no controls were
        // found.
        QVERIFY(controls.size() > 40);
        // Copied before the resize and matched by index afterwards, so the list of controls must
        // stay the same in between.
        QList<QRect> before;
        for (const QWidget* control : controls)
            before << control->geometry();

        window.resize(2 * 858, 589);
        // The new size may arrive only after events are processed, so this waits for it before any
        // control is measured.
        QTRY_COMPARE(background->width(), 2 * 858);
        // Only the width changes, so left edges and widths double while top edges stay where they
        // were.
        for (int i = 0; i < controls.size(); ++i) {
            const QRect now = controls.at(i)->geometry();
            QCOMPARE(now.left(), 2 * before.at(i).left());
            QCOMPARE(now.top(), before.at(i).top());
            // The list view's size follows the window instead.
            if (controls.at(i) != window.controls().listView)
                QCOMPARE(now.width(), 2 * before.at(i).width());
        }
        // Computed anew from the window's width, not doubled: 0.41 * 1716 = 703.56 gives 703,
        // while twice the earlier 351 would be 702. That rounding is why the loop leaves the list
        // view's width out.
        QCOMPARE(window.controls().listView->size(), QSize(int(0.41 * 2 * 858), int(0.77 * 589)));
    }

    void releasingOnTheBackgroundPopsUpAMenu_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("onControl");
        // The title of the one menu that must open. Empty means none, because it equals neither
        // title in the comparisons.
        QTest::addColumn<QString>("menu");
        QTest::newRow("left on background")
            << Qt::LeftButton << false << QStringLiteral("&Y.程序运行");
        QTest::newRow("right on background")
            << Qt::RightButton << false << QStringLiteral("&Q.其他功能");
        QTest::newRow("left on a caption") << Qt::LeftButton << true << QString();
    }

    void releasingOnTheBackgroundPopsUpAMenu()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, onControl);
        QFETCH(QString, menu);
        Fixture f;
        MainWindow& window = f.create();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* background = window.centralWidget();
        QLabel* caption = window.controls().caption(DisplayRow::Balance);
        QWidget* target = onControl ? static_cast<QWidget*>(caption) : background;
        const QPoint point = onControl ? caption->rect().center() : backgroundPoint(background);
        // Fails when the background has no free spot, as the click would otherwise go to a point
        // that a control may cover.
        QVERIFY(!point.isNull());

        // The menu is expected after the release. It has to open without blocking, or the release
        // call wouldn't return until the menu was closed and the visibility checks would come too
        // late.
        QTest::mousePress(target, button, {}, point);
        QTest::mouseRelease(target, button, {}, point);
        QMenu* program = window.menu().programMenu();
        QMenu* other = window.menu().otherMenu();
        QCOMPARE(program->isVisible(), menu == program->title());
        QCOMPARE(other->isVisible(), menu == other->title());
        // Closes whichever menu is open before the fixture destroys the window. Hiding one that
        // never opened does nothing.
        program->hide();
        other->hide();
    }

    void refreshReadsTheCaptionAnew()
    {
        Fixture f;
        MainWindow& window = f.create();
        // Changes the ledger without going through the window, so the new time can reach the title
        // only when the refresh reads the header again. Month, day and hour appear without leading
        // zeros.
        QVERIFY(ledger::stampHeader(f.store, naiveTime(2012, 3, 5, 8)));
        // Set to a value other than 0 so that the last check can tell that refreshing resets it.
        f.session.ListMode = 2;
        window.menu().action(MenuCommand::Refresh)->trigger();
        QVERIFY(!window.hasEnded());
        QCOMPARE(window.windowTitle(),
                 QStringLiteral("Taliborn  上次对资料库修改时间:2012年3月5日8时"));
        QCOMPARE(f.session.ListMode, 0);
    }

    void refreshWithoutTheLedgerEndsTheProgram()
    {
        Fixture f;
        MainWindow& window = f.create();
        // Closes the tables under the running window, so the refresh finds no open ledger. It must
        // then end the program with a single message, without the farewell.
        f.store.closeAll();
        window.refresh();
        QVERIFY(window.hasEnded());
        QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("系统冲突请关闭后重新打开")});
        QVERIFY(!window.isVisible());
    }

    void aboutItemsNameNoOneButTheProgram()
    {
        Fixture f;
        MainWindow& window = f.create();
        window.menu().action(MenuCommand::AboutAuthor)->trigger();
        QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("Taliborn 开发组")});

        // The about window opens over the main window without blocking it, and goes when closed.
        window.menu().action(MenuCommand::AboutProgram)->trigger();
        // Found as a child of the main window, so this also checks that the about window was
        // created with it as an ancestor.
        auto* about = window.findChild<AboutWindow*>();
        QVERIFY(about);
        QVERIFY(about->isVisible());
        const QList<QLabel*> labels = about->findChildren<QLabel*>();
        // One of the labels must show the root of the data directory exactly, with no other text
        // around it.
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) {
            return label->text() == f.session.dataDir().root();
        }));
        about->close();
        // The window may be deleted only once the event loop runs, so this keeps processing events
        // until it is gone.
        QTRY_VERIFY(!window.findChild<AboutWindow*>());
        // Still just the message from the author item: the program item opens a window and adds no
        // prompt.
        QCOMPARE(f.prompts.shown().size(), 1);
        QVERIFY(!window.hasEnded());
    }

    // Last: ending the program asks the application's event loop to exit.
    void closingRunsTheClosingStepsOnce_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F4") << true;
        QTest::newRow("close box") << false;
    }

    void closingRunsTheClosingStepsOnce()
    {
        QFETCH(bool, byKey);
        Fixture f;
        MainWindow& window = f.create();
        window.show();
        // Waits until the window is active, not merely exposed, because the F4 shortcut is
        // delivered only to an active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (byKey)
            QTest::keyClick(&window, Qt::Key_F4);
        else
            window.close();
        QVERIFY(window.hasEnded());
        QVERIFY(!window.isVisible());
        // A second close of a window that has already ended must do nothing. The farewell would
        // otherwise appear twice in the comparison below.
        window.close();
        QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("别忘了做好U盘备份.再见")});
        // All tables are closed: the ledger is left as a file only.
        QVERIFY(f.store.current().isEmpty());
    }
};

// Creates a full QApplication, which widgets need. The include below it is required because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
