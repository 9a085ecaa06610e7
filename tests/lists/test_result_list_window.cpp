/*
 * Drives the result list window over a small real ledger and checks what it shows, saves, exports,
 * sums and cleans up. Each test builds a fixture that opens a ledger, adds two loans and copies
 * them into the list table, and must see that this worked before it constructs a window on the
 * fixture's session and host. Results are read back from the session, the recorded prompts, the
 * host callback and the files left on disk. Prompt answers are queued before the call that asks
 * for them. The sum tests differ in sharing one fixture and window across their data rows.
 */
#include "data/ledger.h"
#include "data/session.h"
#include "lists/list_table.h"
#include "lists/ui/list_host.h"
#include "lists/ui/result_list_window.h"
#include "platform/ui/grid_view.h"
#include "tests/support/grid_gestures.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QStringEncoder>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {

// A ledger of two named loans listed into the list table, and a host that records what the
// window asks of the main window.
struct ListedLedger
{
    // The host callback captures this, so a fixture has to stay at one address; the tests keep it
    // as a local or behind a unique_ptr.
    ListedLedger()
    {
        host.setLargeTextVisible = [this](bool visible) { largeText.append(visible); };
        // The steps depend on each other and stop at the first failure, which leaves ok false. A
        // constructor cannot use QVERIFY to end the test, so the caller has to check ok.
        ok = ledger::openOrCreate(f.store, f.session.dataDir().root()) &&
             addLoans(f.store,
                      {{QStringLiteral("张三"), QStringLiteral("东村"), 320123000045, {}, {}},
                       {QStringLiteral("李四"), QStringLiteral("西村"), 102, {}, {}}}) &&
             listtable::copyToListTable(f.session, listtable::hasName,
                                        listtable::standardFields()) &&
             listtable::prepareListTable(f.session);
    }
    // Builds the list again from the ledger as it now stands, without adding the loans a second
    // time. A window deletes the list table when it closes, so a second window needs this first.
    bool relist()
    {
        return listtable::copyToListTable(f.session, listtable::hasName,
                                          listtable::standardFields()) &&
               listtable::prepareListTable(f.session);
    }

    SessionFixture f;
    ListHost host;
    QList<bool> largeText;
    bool ok = false;
};

} // namespace

class TestResultListWindow : public QObject
{
    Q_OBJECT

private slots:
    void showsTheListWithTheSearchButton();
    void closingDeletesTheListTableAndDisplacesTheLedger();
    void savingTwiceInOneRunAsksOnce_data();
    void savingTwiceInOneRunAsksOnce();
    void exportStartsInTheDataDirectory();
    void exportWhileTheGridReadsTheList();
    void failedSaveIsReportedAndStillCloses();
    void selectionSumIsTheTooltip();
    void selectionSumAddsTheSelectedRows_data();
    void selectionSumAddsTheSelectedRows();
    void cleanupTestCase();

private:
    // One listed ledger and its window serve every row of the sum table: each gesture starts
    // with a press that leaves a single cell selected.
    std::unique_ptr<ListedLedger> m_sumLedger;
    // Declared after the ledger so that it is destroyed before the session and host it was built
    // on.
    std::unique_ptr<ResultListWindow> m_sumWindow;
};

void TestResultListWindow::showsTheListWithTheSearchButton()
{
    ListedLedger l;
    QVERIFY(l.ok);
    l.f.session.unitName = QStringLiteral("东乡信用社");
    ResultListWindow window(l.f.session, l.host);
    QCOMPARE(window.windowTitle(), QStringLiteral("东乡信用社Taliborn"));
    QVERIFY(window.searchButton()->isEnabled());
    QVERIFY(window.searchButton()->isVisibleTo(&window));
    {
        // A list of chosen columns may lack those the search reads.
        ListedLedger chosen;
        QVERIFY(chosen.ok);
        // Set before the window is constructed, because the button's state is checked straight
        // afterwards.
        chosen.f.session.FormMode = 5555;
        ResultListWindow custom(chosen.f.session, chosen.host);
        QVERIFY(!custom.searchButton()->isEnabled());
    }
    QCOMPARE(window.grid()->source(), &window.table());
    // The two loans stand in rows 2 and 3, between row 1 and a closing total row, which makes
    // four.
    QCOMPARE(window.table().rowCount(), 4);
    QCOMPARE(window.table().cellText(3, 2), QStringLiteral("李四"));
    QCOMPARE(window.size(), QSize(953, 698));
    // The list stays keyed while it is shown.
    QVERIFY(RecordStore::isEncrypted(listtable::path(l.f.session)));

    // A whole twelve-digit account number (a six-digit subject code and six more) fits its
    // column.
    window.show();
    QTableView* view = window.grid()->tableView();
    // Model indexes count from 0 while the grid's rows and columns count from 1: index (1, 0) is
    // row 2, column 1, the account of the first loan.
    const QModelIndex account = view->model()->index(1, 0);
    QCOMPARE(account.data().toString(), QStringLiteral("320123000045"));
    QVERIFY2(view->sizeHintForIndex(account).width() <= window.grid()->columnPixelWidth(1),
             qPrintable(QString::number(view->sizeHintForIndex(account).width())));
}

void TestResultListWindow::closingDeletesTheListTableAndDisplacesTheLedger()
{
    ListedLedger l;
    QVERIFY(l.ok);
    {
        ResultListWindow window(l.f.session, l.host);
        window.show();
        QVERIFY(QFile::exists(listtable::path(l.f.session)));
        // The closing steps run inside close(), so their effects can be checked at once, while the
        // window object still exists.
        window.close();
        QCOMPARE(l.f.session.ListMode, 2);
        QVERIFY(!QFile::exists(listtable::path(l.f.session)));
        QCOMPARE(l.largeText, QList<bool>{true});
        QVERIFY(!window.grid()->source());
    }
    // Destroying the closed window does not run the closing steps again.
    QCOMPARE(l.largeText, QList<bool>{true});
    QCOMPARE(l.f.store.current(), ledger::kAlias);
}

void TestResultListWindow::savingTwiceInOneRunAsksOnce_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    // The extension is added only when it is missing, and its case does not matter: 清单.GRD keeps
    // its name and does not become 清单.GRD.grd.
    QTest::newRow("name without extension") << QStringLiteral("清单") << QStringLiteral("清单.grd");
    QTest::newRow("name with extension")
        << QStringLiteral("清单.grd") << QStringLiteral("清单.grd");
    QTest::newRow("extension in capitals")
        << QStringLiteral("清单.GRD") << QStringLiteral("清单.GRD");
}

void TestResultListWindow::savingTwiceInOneRunAsksOnce()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    ListedLedger l;
    QVERIFY(l.ok);
    // One answer serves both saves; the second has to find its file name in the session.
    l.f.prompts.answerSaveFile(l.f.path(chosen));
    {
        ResultListWindow window(l.f.session, l.host);
        window.show();
        // Saving also closes the window, so the list table is gone afterwards.
        window.saveGrid();
        QVERIFY(!window.isVisible());
    }
    const QString file = l.f.path(written);
    QCOMPARE(l.f.session.listGridFile, file);
    QCOMPARE(l.f.prompts.shown().size(), 1);
    QCOMPARE(l.f.prompts.shown().at(0).title, QStringLiteral("请输入欲保存到的表格文件名："));
    QCOMPARE(l.f.prompts.shown().at(0).text, QStringLiteral("表格文件(*.grd)"));
    QCOMPARE(l.f.prompts.shown().at(0).detail, l.f.session.dataDir().root());

    // A second list, one loan shorter, goes over the same file without a dialog.
    QVERIFY(l.f.store.goTo(3) && l.f.store.deleteRecord() && l.f.store.purge());
    QVERIFY(l.relist());
    {
        ResultListWindow window(l.f.session, l.host);
        window.saveGrid();
    }
    QCOMPARE(l.f.prompts.shown().size(), 1);
    // Reading the file back shows which list it holds: the first had four rows, the second has
    // three, with the total moved up to row 3.
    GridSource saved;
    QVERIFY(saved.load(file));
    QCOMPARE(saved.rowCount(), 3);
    QCOMPARE(saved.cellText(3, 1), QStringLiteral("合计"));
}

void TestResultListWindow::exportStartsInTheDataDirectory()
{
    ListedLedger l;
    QVERIFY(l.ok);
    // If the two directories were the same, a proposal based on the current directory would pass
    // the check below as well.
    QVERIFY(QDir::currentPath() != l.f.session.dataDir().root());
    l.f.prompts.answerText(l.f.path(QStringLiteral("清单.xls")));
    ResultListWindow window(l.f.session, l.host);
    window.exportSpreadsheet();
    // The first prompt's detail is the proposed file, in native separators. The answer names
    // another file, and that one is read below.
    QCOMPARE(l.f.prompts.shown().at(0).detail,
             QDir::toNativeSeparators(l.f.path(QStringLiteral("电子表格1"))));
    QCOMPARE(l.f.prompts.shownTexts().last(), QStringLiteral("已转换"));
    QVERIFY(readBytes(l.f.path(QStringLiteral("清单.xls"))).contains("320123000045"));
}

void TestResultListWindow::exportWhileTheGridReadsTheList()
{
    // The grid reads its rows from the list table, which the export renames; the rename must not
    // wait for the grid's read to end (the export runs before control returns to the event loop).
    ListedLedger l;
    QVERIFY(l.ok);
    l.f.prompts.answerText(l.f.path(QStringLiteral("清单.xls")));
    ResultListWindow window(l.f.session, l.host);
    // Reading a cell first makes sure the list table has been read from before the export starts.
    QCOMPARE(window.table().cellText(2, 2), QStringLiteral("张三"));
    QElapsedTimer timer;
    timer.start();
    window.exportSpreadsheet();
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(l.f.prompts.shownTexts().last(), QStringLiteral("已转换"));
    QStringEncoder gbk("GB18030");
    // The encoder returns a proxy that converts on assignment, so the type is spelled out as
    // QByteArray; auto would keep the proxy.
    const QByteArray renamed = gbk.encode(QStringLiteral("贷款用途"));
    QVERIFY(readBytes(l.f.path(QStringLiteral("清单.xls"))).contains(renamed));
    // The list must still be readable through the same table after the rename.
    QCOMPARE(window.table().cellText(3, 2), QStringLiteral("李四"));
}

void TestResultListWindow::failedSaveIsReportedAndStillCloses()
{
    ListedLedger l;
    QVERIFY(l.ok);
    // The directory does not exist, so the write fails. Presetting the file name also skips the
    // file dialog, which leaves the error as the only prompt.
    l.f.session.listGridFile = l.f.path(QStringLiteral("没有的目录/清单.grd"));
    ResultListWindow window(l.f.session, l.host);
    window.show();
    window.saveGrid();
    QVERIFY(!window.isVisible());
    QCOMPARE(l.f.prompts.shown().size(), 1);
    QCOMPARE(l.f.prompts.shown().at(0).title, QStringLiteral("错误"));
    QCOMPARE(l.f.prompts.shown().at(0).text, QStringLiteral("保存文件失败！"));
    QCOMPARE(l.f.prompts.shown().at(0).icon, PromptIcon::Error);
    QVERIFY(!QFile::exists(listtable::path(l.f.session)));
}

void TestResultListWindow::selectionSumIsTheTooltip()
{
    ListedLedger l;
    QVERIFY(l.ok);
    ResultListWindow window(l.f.session, l.host);
    window.table().setCellText(2, 3, QStringLiteral("100.5"));
    window.table().setCellText(3, 3, QStringLiteral("20"));
    // The selection is given as first row, first column, row count and column count: rows 2 and 3
    // of column 3, so 100.5 + 20 = 120.5. A single cell shows its own text instead of a sum.
    window.grid()->select({2, 3, 2, 1});
    QCOMPARE(window.grid()->toolTip(), QStringLiteral("120.5"));
    window.grid()->select({2, 2, 1, 1});
    QCOMPARE(window.grid()->toolTip(), QStringLiteral("张三"));
}

void TestResultListWindow::selectionSumAddsTheSelectedRows_data()
{
    QTest::addColumn<GridGesture>("gesture");
    QTest::addColumn<QString>("sum");
    // Row r of column 3 holds 2^(r − 2), so a sum names the rows it added: rows 5 to 10 add up
    // to 8 + 16 + … + 256 = 504.
    using G = GridGesture;
    QTest::newRow("drag down") << G{G::Drag, {5, 3}, {10, 3}, {}} << QStringLiteral("504");
    QTest::newRow("drag up") << G{G::Drag, {10, 3}, {5, 3}, {}} << QStringLiteral("504");
    // Only the leftmost selected column is summed, whichever end the drag starts from: row 6 gives
    // 2^4 = 16, where adding column 5 would give 1016.
    QTest::newRow("drag right") << G{G::Drag, {6, 3}, {6, 5}, {}} << QStringLiteral("16");
    QTest::newRow("drag left") << G{G::Drag, {6, 5}, {6, 3}, {}} << QStringLiteral("16");
    // Three presses extend the selection from row 5 to row 8: 8 + 16 + 32 + 64 = 120.
    QTest::newRow("shift+down") << G{G::ShiftKeys,
                                     {5, 3},
                                     {},
                                     {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}}
                                << QStringLiteral("120");
    // Rows 5 to 9 give 8 + 16 + 32 + 64 + 128 = 248; column 4 adds nothing.
    QTest::newRow("shift+click") << G{G::ShiftClick, {5, 3}, {9, 4}, {}} << QStringLiteral("248");
}

void TestResultListWindow::selectionSumAddsTheSelectedRows()
{
    QFETCH(GridGesture, gesture);
    QFETCH(QString, sum);
    // Built by whichever data row runs first. If the ledger fails, the window stays null and the
    // next row tries again.
    if (!m_sumWindow) {
        m_sumLedger = std::make_unique<ListedLedger>();
        QVERIFY(m_sumLedger->ok);
        m_sumWindow = std::make_unique<ResultListWindow>(m_sumLedger->f.session, m_sumLedger->host);
        GridSource& table = m_sumWindow->table();
        // The list starts with four rows. Rows 2 to 13 are then overwritten, the loans and the
        // total among them, with 1 up to 2048 in column 3.
        while (table.rowCount() < 13)
            table.appendRow();
        for (int row = 2; row <= 13; ++row) {
            table.setCellText(row, 3, QString::number(1 << (row - 2)));
            table.setCellText(row, 5, QStringLiteral("1000"));
        }
        m_sumWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_sumWindow.get()));
    }

    gridgestures::perform(*m_sumWindow->grid(), gesture);
    QCOMPARE(m_sumWindow->grid()->toolTip(), sum);
}

void TestResultListWindow::cleanupTestCase()
{
    // The window goes first, since it was built on the ledger's session and host.
    m_sumWindow.reset();
    m_sumLedger.reset();
}

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestResultListWindow)
#include "test_result_list_window.moc"
