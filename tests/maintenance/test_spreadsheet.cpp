/*
 * Checks table editing at three levels: the column sum on a bare grid, the document with its
 * files, sub-table and save question, and the window whose menu items drive both. A test queues
 * answers in the session fixture's scripted prompts, runs a command, then compares the prompts
 * shown, the grid, the modified mark and the files on disk. The answers must be queued first
 * because a command asks while it runs. Cells count from 1 in the grid, but from 0 in the view's
 * model and in the expected lists.
 */
#include "maintenance/spreadsheet_document.h"
#include "maintenance/ui/spreadsheet_window.h"
#include "platform/ui/grid_view.h"
#include "tests/support/grid_state.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using Column = QStringList;

namespace {

// Shared by the document test and the window test, so that both hold the question to the same
// wording.
const QString kQuestion = QStringLiteral("文件已经被修改，是否保存？");

// A table of one row per text, the texts in column 2 (column 1 and 3 hold markers that must
// stay).
void fillColumn(GridSource& table, const Column& texts)
{
    // Sets the size before any text is written. On a document's own table this filling also sets
    // the modified mark, which the save question tests rely on.
    table.newTable(int(texts.size()), 3);
    for (int row = 1; row <= texts.size(); ++row) {
        table.setCellText(row, 1, QStringLiteral("a%1").arg(row));
        table.setCellText(row, 2, texts.at(row - 1));
        table.setCellText(row, 3, QStringLiteral("c%1").arg(row));
    }
}

// Grid row r lands at index r - 1 and the list is as long as the table, so comparing it catches
// added or lost rows as well as changed texts.
Column columnOf(const GridSource& table, int column)
{
    Column texts;
    for (int row = 1; row <= table.rowCount(); ++row)
        texts << table.cellText(row, column);
    return texts;
}

// Writes a file through a grid of its own, so no document or window under test is touched. A
// failed QVERIFY marks the test as failed but returns from this helper only.
void saveTable(const Column& texts, const QString& path)
{
    GridSource table;
    fillColumn(table, texts);
    QVERIFY(table.save(path));
}

// The action reached through the menu bar by the captions of its menus and its own caption.
QAction* findAction(const QMenuBar* bar, const QStringList& captions)
{
    QList<QAction*> actions = bar->actions();
    QAction* found = nullptr;
    for (const QString& caption : captions) {
        // From the second caption on, the search moves into the menu of the action found before.
        // An action without a menu gives an empty list, so a path that is too long finds nothing.
        if (found)
            actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
        // Cleared for each level; otherwise a caption that matches nothing here would pass off the
        // action of the level above as the result.
        found = nullptr;
        for (QAction* action : std::as_const(actions)) {
            if (action->text() == caption)
                found = action;
        }
        // QVERIFY returns without a value and cannot be used in a function that returns a pointer,
        // so the failure is handed to trigger() as a null.
        if (!found)
            return nullptr;
    }
    return found;
}

// Runs a menu command as a click would. It returns only after the command is done, including its
// prompts, so their answers must be queued beforehand. The check keeps a missing item from being
// dereferenced and names the path that was sought.
void trigger(SpreadsheetWindow& window, const QStringList& captions)
{
    QAction* action = findAction(window.menus(), captions);
    QVERIFY2(action, qPrintable(captions.join(QStringLiteral(" → "))));
    action->trigger();
}

// A window over a modified 5×4 table that has no file yet.
struct WindowFixture
{
    // Must stay declared before the window: members are built in this order and destroyed in
    // reverse, so the session outlives the window that uses it.
    SessionFixture f;
    SpreadsheetWindow window{f.session};

    WindowFixture()
    {
        // Cancels the file dialog that openAtStart() brings up, which leaves a blank table without
        // a file name.
        f.prompts.answerOpenFile(std::nullopt);
        window.openAtStart();
        // Goes straight to the grid and not through the document's newTable(), so no save question
        // comes up. The text in cell (2, 2) gives later tests something to follow.
        table().newTable(5, 4);
        table().setCellText(2, 2, QStringLiteral("22"));
        // Drops the opening dialog from the record, so that a test's first shown prompt is one it
        // caused itself.
        f.prompts.clearShown();
    }
    GridSource& table() { return window.document().table(); }
};

} // namespace

// Qt Test runs a slot that has a partner ending in _data once for each row the partner adds, and
// QFETCH reads that row's columns by name and type. Tests share no state: each builds its own
// fixture, document or table.
class TestSpreadsheet : public QObject
{
    Q_OBJECT

private slots:
    void columnSum_data()
    {
        QTest::addColumn<Column>("texts");
        QTest::addColumn<QString>("sum");
        // The caption counts 0, so 0 + 10 + 20 = 30 goes into the empty last row.
        QTest::newRow("caption, two numbers and an empty last row")
            << Column{QStringLiteral("合计"), QStringLiteral("10"), QStringLiteral("20"), {}}
            << QStringLiteral("30");
        // 0 + 12.5 - 2 = 10.5. The 99 stands in the row that receives the result and is not added.
        QTest::newRow("texts count 0, leading numbers count, the last row is replaced")
            << Column{QStringLiteral("abc"), QStringLiteral("12.5元"), QStringLiteral("-2"),
                      QStringLiteral("99")}
            << QStringLiteral("10.5");
        // In binary floating point 0.1 + 0.2 gives 0.30000000000000004, so the sum has to be
        // rounded when it is turned into text.
        QTest::newRow("fractions are written without binary noise")
            << Column{QStringLiteral("0.1"), QStringLiteral("0.2"), {}} << QStringLiteral("0.3");
        // The only row is also the last one: its 7 is overwritten by the sum of no rows.
        QTest::newRow("a single row sums nothing")
            << Column{QStringLiteral("7")} << QStringLiteral("0");
    }

    void columnSum()
    {
        QFETCH(Column, texts);
        QFETCH(QString, sum);
        GridSource table;
        fillColumn(table, texts);
        sheetcolumn::sum(table, 2);
        // Only the last entry may differ from the input, so the comparison also proves that the
        // rows summed are left as they were.
        Column expected = texts;
        expected.last() = sum;
        QCOMPARE(columnOf(table, 2), expected);
        // The neighbouring column keeps its marker in the row where the sum was written.
        QCOMPARE(columnOf(table, 3).last(), QStringLiteral("c%1").arg(texts.size()));
    }

    // The sub-table's column is added row by row below the caption row; the main table keeps its
    // own file, is marked, and is shown again.
    void columnMergeAddsTheSubTable()
    {
        SessionFixture f;
        const QString mainFile = f.path(QStringLiteral("主表.grd"));
        const QString subFile = f.path(QStringLiteral("子表.grd"));
        // The main table has five rows and the sub-table four, so the merge also meets a row
        // without a partner.
        saveTable({QStringLiteral("金额"), QStringLiteral("5"), QStringLiteral("5"),
                   QStringLiteral("未收"), QStringLiteral("3")},
                  mainFile);
        saveTable(
            {QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")},
            subFile);
        SpreadsheetDocument document(f.session);
        f.prompts.answerOpenFile(mainFile);
        QVERIFY(document.openTable());
        // The main table was just loaded and is unmodified, so opening the sub-table needs a file
        // answer but no answer to a save question.
        f.prompts.answerOpenFile(subFile);
        QVERIFY(document.openSubTable());
        QVERIFY(document.showingSubTable());
        QVERIFY(!document.isModified());

        QVERIFY(document.mergeFromSubTable(2));
        // Row 1 keeps its caption and the sub-table's 9 is ignored. Rows 2 and 3 give 5 + 1 = 6,
        // the text in row 4 counts 0 and gives 0 + 2 = 2, and row 5 has no partner and stays 3.
        QCOMPARE(columnOf(document.table(), 2),
                 (Column{QStringLiteral("金额"), QStringLiteral("6"), QStringLiteral("6"),
                         QStringLiteral("2"), QStringLiteral("3")}));
        // Merging column 2 must not touch the marker in column 1.
        QCOMPARE(columnOf(document.table(), 1).at(1), QStringLiteral("a2"));
        QVERIFY(document.isModified());
        QVERIFY(!document.showingSubTable());
        QCOMPARE(document.fileName(), mainFile);
        QCOMPARE(document.subFileName(), subFile);
    }

    void columnMergeWithoutSubTableAsksForOne()
    {
        SessionFixture f;
        SpreadsheetDocument document(f.session);
        f.prompts.answerOpenFile(std::nullopt);
        QVERIFY(!document.openSubTable()); // a cancelled choice is no choice
        // Gives column 2 a number that a wrong merge would change. The record is cleared next, so
        // that only the refusal's message is compared.
        fillColumn(document.table(), {QStringLiteral("x"), QStringLiteral("5")});
        f.prompts.clearShown();
        const QString before = gridState(document.table());

        QVERIFY(!document.mergeFromSubTable(2));
        QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("请先确定欲并入的表格")});
        QCOMPARE(gridState(document.table()), before);
    }

    // Yes saves first and goes on only when the table was written; No goes on; Cancel stops.
    void saveQuestionBeforeANewTable_data()
    {
        QTest::addColumn<YesNoCancel>("answer");
        QTest::addColumn<std::optional<QString>>("savedAs"); // the save dialog's answer
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("written");
        QTest::newRow("yes and a file name")
            << YesNoCancel::Yes << std::optional<QString>(QStringLiteral("旧表")) << true << true;
        // An empty optional stands for a cancelled dialog. The table is still unsaved then, so the
        // new table must not be made.
        QTest::newRow("yes but the save dialog cancelled")
            << YesNoCancel::Yes << std::optional<QString>() << false << false;
        // The folder in this name does not exist, which makes the write fail after a name was
        // chosen.
        QTest::newRow("yes but the file cannot be written")
            << YesNoCancel::Yes << std::optional<QString>(QStringLiteral("无此目录/旧表")) << false
            << false;
        QTest::newRow("no") << YesNoCancel::No << std::optional<QString>() << true << false;
        QTest::newRow("cancel") << YesNoCancel::Cancel << std::optional<QString>() << false
                                << false;
    }

    void saveQuestionBeforeANewTable()
    {
        QFETCH(YesNoCancel, answer);
        QFETCH(std::optional<QString>, savedAs);
        QFETCH(bool, goesOn);
        QFETCH(bool, written);
        SessionFixture f;
        SpreadsheetDocument document(f.session);
        fillColumn(document.table(), {QStringLiteral("1"), QStringLiteral("2")});
        QVERIFY(document.isModified());
        const QString before = gridState(document.table());
        f.prompts.answerYesNoCancel(answer);
        // Only Yes leads to the save dialog. For No and Cancel no file answer is queued, since
        // none would be used.
        if (answer == YesNoCancel::Yes)
            f.prompts.answerSaveFile(savedAs ? f.path(*savedAs) : savedAs);

        QCOMPARE(document.newTable(), goesOn);
        // The question comes first in the record and the save dialog, if any, second, which is why
        // the dialog is read at index 1 below.
        const ScriptedPrompts::Shown question = f.prompts.shown().first();
        QCOMPARE(question.title, QStringLiteral("询问"));
        QCOMPARE(question.text, kQuestion);
        QCOMPARE(question.icon, PromptIcon::Question);
        if (answer == YesNoCancel::Yes) {
            QCOMPARE(f.prompts.shown().at(1).title, QStringLiteral("请输入欲保存到的表格文件名："));
            // The dialog asks about replacing the file that is written, suffix and all.
            QCOMPARE(f.prompts.shown().at(1).defaultSuffix, QStringLiteral("grd"));
        }
        // When the command goes on, the old table is replaced by a blank one of 50 rows and 10
        // columns with no name and no mark. Otherwise both contents and mark must be as before.
        if (goesOn) {
            QCOMPARE(document.table().rowCount(), 50);
            QCOMPARE(document.table().columnCount(), 10);
            QVERIFY(!document.isModified());
            QVERIFY(document.fileName().isEmpty());
        } else {
            QCOMPARE(gridState(document.table()), before);
            QVERIFY(document.isModified());
        }
        // The name was answered without a suffix, so finding this file also shows that .grd was
        // added.
        const QString file = f.path(QStringLiteral("旧表.grd"));
        QCOMPARE(QFile::exists(file), written);
        // Tells a failed write from a cancelled dialog: only when a name was given and no file
        // came of it must the error be the last message.
        if (savedAs && !written && answer == YesNoCancel::Yes)
            QCOMPARE(f.prompts.shownTexts().last(), QStringLiteral("保存文件失败！"));
    }

    // Whatever would set the table aside, a Cancel keeps the window and the table as they were.
    void cancelToTheSaveQuestionKeepsEverything_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("new") << QStringList{QStringLiteral("&F.文件"),
                                            QStringLiteral("&N.新建表格")};
        QTest::newRow("open") << QStringList{QStringLiteral("&F.文件"),
                                             QStringLiteral("&O.打开表格")};
        QTest::newRow("sub-table")
            << QStringList{QStringLiteral("&F.文件"), QStringLiteral("&B.欲并入子表")};
        QTest::newRow("exit") << QStringList{QStringLiteral("&F.文件"), QStringLiteral("&X.退出")};
        // An empty command stands for closing the window itself instead of using a menu item.
        QTest::newRow("close box") << QStringList();
    }

    void cancelToTheSaveQuestionKeepsEverything()
    {
        QFETCH(QStringList, command);
        WindowFixture w;
        w.window.show();
        // The window has to be really on screen, or the later check that it is still visible would
        // mean nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const QString before = gridState(w.table());
        w.f.prompts.answerYesNoCancel(YesNoCancel::Cancel);
        // close() returns false when the window refuses the close event, which is how a Cancel
        // shows here.
        if (command.isEmpty())
            QVERIFY(!w.window.close());
        else
            trigger(w.window, command);
        // Exactly one prompt: after the Cancel no file dialog may follow.
        QCOMPARE(w.f.prompts.shownTexts(), QStringList{kQuestion});
        QVERIFY(w.window.isVisible());
        QCOMPARE(gridState(w.table()), before);
        QVERIFY(w.window.document().isModified());
        QVERIFY(!w.window.document().showingSubTable());

        // A No lets it close.
        w.f.prompts.answerYesNoCancel(YesNoCancel::No);
        QVERIFY(w.window.close());
        // No answer left over means that the second close asked again and took the No, instead of
        // closing without a question.
        QCOMPARE(w.f.prompts.pendingAnswers(), 0);
    }

    void openingTheWindow_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: the dialog is cancelled
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("rows");
        QTest::newRow("cancelled: a blank table")
            << QByteArray() << QStringList{QStringLiteral("表格文件(*.grd)")} << 50;
        QTest::newRow("damaged file: a blank table")
            << QByteArray("not a grid")
            << QStringList{QStringLiteral("表格文件(*.grd)"), QStringLiteral("打开文件失败！")}
            << 50;
        // The word is only a marker: the test writes a real three-row grid file for it. Any other
        // text that is not empty is written to the file as it stands.
        QTest::newRow("a grid file") << QByteArray("grid") // written below
                                     << QStringList{QStringLiteral("表格文件(*.grd)")} << 3;
    }

    void openingTheWindow()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, shown);
        QFETCH(int, rows);
        SessionFixture f;
        const QString path = f.path(QStringLiteral("表.grd"));
        if (file == "grid")
            saveTable({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, path);
        else if (!file.isEmpty())
            writeBytes(path, file);
        // The name may be typed without its extension.
        f.prompts.answerOpenFile(file.isEmpty() ? std::optional<QString>()
                                                : f.path(QStringLiteral("表")));
        SpreadsheetWindow window(f.session);
        window.openAtStart();

        QCOMPARE(f.prompts.shownTexts(), shown);
        QCOMPARE(f.prompts.shown().first().title, QStringLiteral("请输入欲打开的表格文件名："));
        // Only the damaged file brings up a second prompt, the error box.
        if (shown.size() > 1) {
            QCOMPARE(f.prompts.shown().last().title, QStringLiteral("错误"));
            QCOMPARE(f.prompts.shown().last().icon, PromptIcon::Error);
        }
        QCOMPARE(window.document().table().rowCount(), rows);
        // Three rows occur only when the file was loaded, so the row count decides which name is
        // expected. After a cancel or a failed load the name stays empty.
        QCOMPARE(window.document().fileName(), rows == 3 ? path : QString());
        QVERIFY(!window.document().isModified());
        QCOMPARE(window.windowTitle(), QStringLiteral("表格"));
    }

    // A size of 0 or below, or a cancelled box, leaves the table alone and unmarked.
    void rowHeightAndColumnWidth_data()
    {
        QTest::addColumn<bool>("rows"); // the row-height item, else the column-width item
        QTest::addColumn<std::optional<int>>("typed");
        QTest::addColumn<int>("size");
        QTest::newRow("row height") << true << std::optional<int>(120) << 120;
        QTest::newRow("row height 0") << true << std::optional<int>(0) << 0;
        // The expected size is 0 and not -5: a refused value leaves the height at what it was.
        QTest::newRow("row height negative") << true << std::optional<int>(-5) << 0;
        QTest::newRow("row height cancelled") << true << std::optional<int>() << 0;
        QTest::newRow("column width") << false << std::optional<int>(300) << 300;
        QTest::newRow("column width 0") << false << std::optional<int>(0) << 0;
    }

    void rowHeightAndColumnWidth()
    {
        QFETCH(bool, rows);
        QFETCH(std::optional<int>, typed);
        QFETCH(int, size);
        WindowFixture w;
        // The fixture's table starts out modified. Saving it clears the mark, so that the last
        // check sees only what the size command did.
        w.f.prompts.answerSaveFile(w.f.path(QStringLiteral("t")));
        trigger(w.window, {QStringLiteral("&F.文件"), QStringLiteral("&S.保存表格")});
        QVERIFY(!w.window.document().isModified());
        // A block is first row, first column, number of rows, number of columns: this one covers
        // rows 2 and 3 and columns 2 and 3.
        w.window.grid()->select(GridBlock{2, 2, 2, 2});
        w.f.prompts.clearShown();
        w.f.prompts.answerInt(typed);

        trigger(w.window, {QStringLiteral("&D.行列"),
                           rows ? QStringLiteral("&H.置行高") : QStringLiteral("&W.置列宽")});
        const ScriptedPrompts::Shown box = w.f.prompts.shown().first();
        QCOMPARE(box.title, rows ? QStringLiteral("新行高") : QStringLiteral("新列宽"));
        QCOMPARE(box.text, rows ? QStringLiteral("请输入新行高（单位0.1毫米）")
                                : QStringLiteral("请输入新列宽（单位0.1毫米）"));
        QCOMPARE(box.detail, QStringLiteral("0"));
        for (int i = 1; i <= 4; ++i) {
            const int expected = (i == 2 || i == 3) ? size : 0;
            QCOMPARE(rows ? w.table().rowHeight(i) : w.table().columnWidth(i), expected);
        }
        QCOMPARE(w.window.document().isModified(), size > 0);
    }

    // Texts, merges, header counts, sizes and styles survive a save and an open through the
    // window's own items.
    void aSavedTableOpensBackUnchanged()
    {
        WindowFixture w;
        // This reference is used again after the New and Open commands, so the document must keep
        // the same grid object and replace only its contents.
        GridSource& table = w.table();
        table.setCellText(1, 1, QStringLiteral("收回情况"));
        table.setCellText(3, 2, QStringLiteral("12.5"));
        table.setCellText(5, 4, QStringLiteral("2008年8月8日"));
        table.merge(GridBlock{1, 1, 1, 3});
        table.setHeaderRows(1);
        table.setHeaderColumns(1);
        table.setRowHeight(2, 2, 80);
        table.setColumnWidth(4, 1, 400);
        table.setAlignment(GridBlock{3, 2, 1, 2}, 9);
        table.setDiagonal(GridBlock{2, 1, 1, 1}, diagonal::Both);
        table.setInputFormat(GridBlock{5, 4, 1, 1}, CellFormat::DateTime);
        table.setBackground(GridBlock{4, 1, 1, 4}, 0xFF336699u);
        // Taken after the last change and before the save, as the state the reopened table has to
        // match.
        const QString before = gridState(table);

        w.f.prompts.answerSaveFile(w.f.path(QStringLiteral("报表")));
        trigger(w.window, {QStringLiteral("&F.文件"), QStringLiteral("&A.另存为")});
        const QString file = w.f.path(QStringLiteral("报表.grd"));
        QCOMPARE(w.f.prompts.shown().first().title, QStringLiteral("请输入欲另存到的表格文件名："));
        QCOMPARE(w.f.prompts.shown().first().defaultSuffix, QStringLiteral("grd"));
        QCOMPARE(w.window.document().fileName(), file);
        QVERIFY(!w.window.document().isModified());
        // The blank table clears the old contents, so the final match can only come from the file.
        // The table has just been saved, so no question is asked.
        trigger(w.window, {QStringLiteral("&F.文件"), QStringLiteral("&N.新建表格")});
        QCOMPARE(table.rowCount(), 50);

        w.f.prompts.answerOpenFile(file);
        trigger(w.window, {QStringLiteral("&F.文件"), QStringLiteral("&O.打开表格")});
        QCOMPARE(gridState(table), before);
        QVERIFY(!w.window.document().isModified());
        QCOMPARE(w.f.prompts.pendingAnswers(), 0);
    }

    // The sub-table is only read: nothing can be typed into it, and saving after it writes the
    // main table's own file.
    void saveAfterTheSubTableWritesTheMainFile()
    {
        WindowFixture w;
        const QString mainFile = w.f.path(QStringLiteral("主表.grd"));
        const QString subFile = w.f.path(QStringLiteral("子表.grd"));
        saveTable({QStringLiteral("x"), QStringLiteral("4")}, mainFile);
        saveTable({QStringLiteral("y"), QStringLiteral("1")}, subFile);
        // Fingerprint of the sub-table's file, compared after the save to show that the merge and
        // the save did not write to it.
        const QByteArray subHash = fileHash(subFile);
        // The fixture's table is modified, so opening the main file asks first; the No discards
        // it.
        w.f.prompts.answerYesNoCancel(YesNoCancel::No);
        w.f.prompts.answerOpenFile(mainFile);
        trigger(w.window, {QStringLiteral("&F.文件"), QStringLiteral("&O.打开表格")});
        w.f.prompts.answerOpenFile(subFile);
        trigger(w.window, {QStringLiteral("&F.文件"), QStringLiteral("&B.欲并入子表")});
        QVERIFY(w.window.windowTitle().contains(QStringLiteral("子表.grd")));
        QCOMPARE(w.window.grid()->source(), &w.window.document().subTable());
        QAbstractItemModel* model = w.window.grid()->model();
        // The model counts from 0, so index (1, 1) is grid cell (2, 2), the one holding the
        // number.
        const QModelIndex cell = model->index(1, 1);
        QVERIFY(!(model->flags(cell) & Qt::ItemIsEditable));
        QVERIFY(!model->setData(cell, QStringLiteral("99")));
        QCOMPARE(w.window.document().subTable().cellText(2, 2), QStringLiteral("1"));

        // While the sub-table is shown the commands change the main table.
        w.window.grid()->setCursor(2, 2);
        // Merges the cursor's column, 2, and switches the view back to the main table, where the
        // same cell can be edited again.
        trigger(w.window, {QStringLiteral("&C.单元格"), QStringLiteral("&R.本列并表")});
        QCOMPARE(w.window.grid()->source(), &w.table());
        QCOMPARE(w.window.windowTitle(), QStringLiteral("表格"));
        QVERIFY(model->flags(cell) & Qt::ItemIsEditable);
        trigger(w.window, {QStringLiteral("&F.文件"), QStringLiteral("&S.保存表格")});

        QCOMPARE(fileHash(subFile), subHash);
        // Reads the file into a fresh grid, so the result is checked on disk and not in the
        // window: the caption stays and 4 + 1 = 5.
        GridSource saved;
        QVERIFY(saved.load(mainFile));
        QCOMPARE(columnOf(saved, 2), (Column{QStringLiteral("x"), QStringLiteral("5")}));
        QVERIFY(!w.window.document().isModified());
        QCOMPARE(w.f.prompts.pendingAnswers(), 0);
    }

    // The cell items act on the selected block of the main table, with the codes of the grid
    // component, and mark the table.
    void cellItemsActOnTheBlock_data()
    {
        QTest::addColumn<QStringList>("item");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("diagonal");
        const QString alignment = QStringLiteral("&A.对齐方式");
        const QString lines = QStringLiteral("&L.边框或线条");
        // The alignment rows expect this value to show that aligning leaves the lines alone; the
        // line rows expect alignment 0 in turn.
        const int kept = diagonal::Double; // the lines drawn beforehand
        QTest::newRow("top left") << QStringList{alignment, QStringLiteral("&1.上左")} << 1 << kept;
        // The codes do not follow the numbers in the captions: item 2 gives 3 and item 3 gives 2.
        QTest::newRow("top right")
            << QStringList{alignment, QStringLiteral("&2.上右")} << 3 << kept;
        QTest::newRow("centre") << QStringList{alignment, QStringLiteral("&3.中中")} << 2 << kept;
        QTest::newRow("bottom left")
            << QStringList{alignment, QStringLiteral("&4.下左")} << 7 << kept;
        QTest::newRow("bottom right")
            << QStringList{alignment, QStringLiteral("&5.下右")} << 9 << kept;
        // The single line is combined with the double one already there, so the result is both and
        // not the single line alone.
        QTest::newRow("single line")
            << QStringList{lines, QStringLiteral("&1.添加单斜线")} << 0 << diagonal::Both;
        QTest::newRow("double line")
            << QStringList{lines, QStringLiteral("&2.添加双斜线")} << 0 << diagonal::Double;
        QTest::newRow("lines removed")
            << QStringList{lines, QStringLiteral("&B.清除斜线或交叉线")} << 0 << 0;
    }

    void cellItemsActOnTheBlock()
    {
        QFETCH(QStringList, item);
        QFETCH(int, alignment);
        // This variable has the same name as the namespace, yet diagonal::Double below still
        // compiles: a name before :: is looked up only among namespaces and types.
        QFETCH(int, diagonal);
        WindowFixture w;
        // A double line is there already: a single one is added to it.
        w.table().setDiagonal(GridBlock{1, 1, 5, 4}, diagonal::Double);
        // Drawing the lines modified the table. Saving clears the mark, so the last check proves
        // that the item itself sets it.
        w.f.prompts.answerSaveFile(w.f.path(QStringLiteral("t")));
        trigger(w.window, {QStringLiteral("&F.文件"), QStringLiteral("&S.保存表格")});
        w.window.grid()->select(GridBlock{2, 2, 2, 2});

        trigger(w.window, QStringList{QStringLiteral("&C.单元格")} + item);
        // The block covers rows 2 and 3 and columns 2 and 3. Its far and near corners must change,
        // while the row below it, at (4, 2), and the column to its right, at (2, 4), must keep
        // their values.
        QCOMPARE(w.table().style(3, 3).alignment, alignment);
        QCOMPARE(w.table().style(2, 2).diagonal, diagonal);
        QCOMPARE(w.table().style(4, 2).alignment, 0);
        QCOMPARE(w.table().style(2, 4).diagonal, diagonal::Double);
        QVERIFY(w.window.document().isModified());
    }

    // Rows, columns, merges, the clipboard and the header counts, at the cursor and block.
    void editingItemsFollowTheCursor()
    {
        WindowFixture w;
        GridSource& table = w.table();
        GridView* grid = w.window.grid();
        const QString edit = QStringLiteral("&E.编辑");
        const QString rows = QStringLiteral("&D.行列");

        // The steps below build on each other: the text 22 starts at (2, 2) and each later
        // position depends on the rows, columns and cells moved before. The new row goes in above
        // the cursor and pushes the text to row 3.
        grid->setCursor(2, 2);
        trigger(w.window, {rows, QStringLiteral("&I.插入行")});
        QCOMPARE(table.rowCount(), 6);
        QCOMPARE(table.cellText(3, 2), QStringLiteral("22"));
        QCOMPARE(grid->cursorRow(), 2); // the cursor stays where it was

        grid->select(GridBlock{3, 2, 1, 1});
        trigger(w.window, {edit, QStringLiteral("&T.剪切")});
        QVERIFY(table.cellText(3, 2).isEmpty());
        // The last cell of the table, now 6 by 4, so that the deletion of columns further down
        // shifts the pasted text.
        grid->setCursor(6, 4);
        trigger(w.window, {edit, QStringLiteral("&V.粘贴")});
        QCOMPARE(table.cellText(6, 4), QStringLiteral("22"));

        grid->select(GridBlock{1, 1, 2, 3});
        trigger(w.window, {edit, QStringLiteral("&M.组合")});
        QCOMPARE(table.merges(), (QVector<GridBlock>{{1, 1, 2, 3}}));
        // A cursor inside the merged block is enough to split it; no selection is needed.
        grid->setCursor(1, 1);
        trigger(w.window, {edit, QStringLiteral("&L.分解")});
        QVERIFY(table.merges().isEmpty());

        // Selects columns 2 and 3. Deleting them leaves 4 - 2 = 2 columns and moves the pasted
        // text from column 4 to column 2.
        grid->select(GridBlock{1, 2, 1, 2});
        trigger(w.window, {rows, QStringLiteral("&O.删除列")});
        QCOMPARE(table.columnCount(), 2);
        QCOMPARE(table.cellText(6, 2), QStringLiteral("22"));

        w.f.prompts.answerInt(2);
        trigger(w.window, {edit, QStringLiteral("&E.置表头行数")});
        QCOMPARE(table.headerRows(), 2);
        const ScriptedPrompts::Shown box = w.f.prompts.shown().last();
        QCOMPARE(box.title, QStringLiteral("表头行数设置"));
        QCOMPARE(box.text, QStringLiteral("请输入表头行数:"));
        QCOMPARE(box.detail, QStringLiteral("0"));

        // The zoom items sit in a menu inside a menu, so the path has three captions.
        trigger(w.window, {rows, QStringLiteral("&S.显示比例"), QStringLiteral("&3. 200%")});
        QCOMPARE(grid->zoom(), 200);
    }

    // Typing into a cell marks the table; the grid fills the window below its menu bar.
    void editingInTheViewMarksAndTheGridFillsTheWindow()
    {
        SessionFixture f;
        SpreadsheetWindow window(f.session);
        f.prompts.answerOpenFile(std::nullopt);
        window.openAtStart();
        QVERIFY(!window.document().isModified());
        QAbstractItemModel* model = window.grid()->model();
        // Writes through the view's model, the way an editor in the cell does, and not directly to
        // the grid.
        QVERIFY(model->setData(model->index(0, 0), QStringLiteral("5")));
        QVERIFY(window.document().isModified());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(600, 400);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the first row
        // below the bar. With a bar 22 high the grid starts at 22 and is 400 - 22 - 10 = 368 high;
        // the width is 600 less 5 on either side.
        const int menuBottom = window.menus()->geometry().bottom() + 1;
        QCOMPARE(window.grid()->geometry(), QRect(5, menuBottom, 590, 400 - menuBottom - 10));
    }
};

// The tests create widgets, so they need the application object this macro sets up. The moc file
// has to be included below because the class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_MAIN(TestSpreadsheet)
#include "test_spreadsheet.moc"
