/*
 * Joins a grid view, a menu bar and a SpreadsheetDocument into the modal spreadsheet window. Menu
 * items read the cursor or the selected block from the grid and pass it to the document or its
 * main table. The document answers with signals: showTable() then binds the grid to the table to
 * be shown, and updateCaption() renames the window. The grid works on tables owned by the
 * document, so it must be unbound before the document goes. Closing passes through done(), which
 * can refuse.
 */
#include "maintenance/ui/spreadsheet_window.h"

#include "platform/ui/grid_view.h"

#include <QClipboard>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

// The window as designed.
constexpr int kWidth = 430;
constexpr int kHeight = 309;
constexpr int kMargin = 5;

} // namespace

SpreadsheetWindow::SpreadsheetWindow(Session& session, QWidget* parent)
    : QDialog(parent), m_document(session), m_menuBar(new QMenuBar(this)),
      m_grid(new GridView(this))
{
    setModal(true);
    // Keeps the bar inside the window on platforms that would move it to a menu of the whole
    // screen; placeGrid() counts on its height there.
    m_menuBar->setNativeMenuBar(false);
    buildFileMenu();
    buildEditMenu();
    buildRowsAndColumnsMenu();
    buildCellMenu();
    resize(kWidth, kHeight);

    connect(&m_document, &SpreadsheetDocument::shownTableChanged, this,
            &SpreadsheetWindow::showTable);
    connect(&m_document, &SpreadsheetDocument::stateChanged, this,
            &SpreadsheetWindow::updateCaption);
    // The edit menu doubles as the context menu, which is why buildEditMenu() keeps it in a
    // member.
    connect(m_grid, &GridView::rightMousePressed, this,
            [this] { m_editMenu->popup(QCursor::pos()); });
    // The signals report only later changes, so the first binding and caption are made directly.
    showTable();
    updateCaption();
}

SpreadsheetWindow::~SpreadsheetWindow()
{
    // The grid is a child widget, deleted by the base class only after m_document and its tables
    // are destroyed. Unbinding here, while they still exist, keeps it from holding a pointer to a
    // dead table.
    m_grid->unbind();
}

void SpreadsheetWindow::openAtStart()
{
    // A cancelled file dialog or an unreadable file gives false; the officer then starts with a
    // new table instead.
    if (!m_document.openTable())
        m_document.newTable();
    m_grid->setCursor(1, 1);
}

// Returning without the base call keeps the window open. That is how Cancel at the save question,
// or a Yes whose save did not succeed, stops the closing.
void SpreadsheetWindow::done(int result)
{
    // Every way of closing comes here: the exit item, the close box and Escape.
    if (!m_document.maySetTableAside())
        return;
    QDialog::done(result);
}

void SpreadsheetWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeGrid();
}

void SpreadsheetWindow::buildFileMenu()
{
    QMenu* menu = m_menuBar->addMenu(QStringLiteral("&F.文件"));
    // As with the two items after it, the cursor goes to the first cell only on success; an
    // abandoned command leaves it where it was.
    menu->addAction(QStringLiteral("&N.新建表格"), this, [this] {
        if (m_document.newTable())
            m_grid->setCursor(1, 1);
    });
    menu->addAction(QStringLiteral("&O.打开表格"), this, [this] {
        if (m_document.openTable())
            m_grid->setCursor(1, 1);
    });
    menu->addAction(QStringLiteral("&B.欲并入子表"), this, [this] {
        if (m_document.openSubTable())
            m_grid->setCursor(1, 1);
    });
    menu->addAction(QStringLiteral("&S.保存表格"), this, [this] { m_document.save(); });
    menu->addAction(QStringLiteral("&A.另存为"), this, [this] { m_document.saveAs(); });
    menu->addAction(QStringLiteral("&V.打印预览"), m_grid, &GridView::printPreview);
    // reject() ends in done(), so this item asks the save question like the other ways out.
    menu->addAction(QStringLiteral("&X.退出"), this, &QDialog::reject);
}

void SpreadsheetWindow::buildEditMenu()
{
    m_editMenu = m_menuBar->addMenu(QStringLiteral("&E.编辑"));
    QMenu* menu = m_editMenu;
    menu->addAction(QStringLiteral("&T.剪切"), this, &SpreadsheetWindow::cutBlock);
    menu->addAction(QStringLiteral("&C.复制"), this, &SpreadsheetWindow::copyBlock);
    menu->addAction(QStringLiteral("&V.粘贴"), this, &SpreadsheetWindow::pasteAtCursor);
    menu->addAction(QStringLiteral("&M.组合"), this, [this] {
        const GridBlock selected = block();
        // A block of 0 rows means there is nothing to work on, and the command does nothing.
        if (selected.rows > 0)
            m_document.table().merge(selected);
    });
    // Splitting works on the cell under the cursor, not on the selected block.
    menu->addAction(QStringLiteral("&L.分解"), this, [this] {
        m_document.table().split(m_grid->cursorRow(), m_grid->cursorColumn());
    });
    menu->addAction(QStringLiteral("&E.置表头行数"), this, [this] { m_document.askHeaderRows(); });
    menu->addAction(QStringLiteral("&B.置表头列数"), this,
                    [this] { m_document.askHeaderColumns(); });
}

void SpreadsheetWindow::buildRowsAndColumnsMenu()
{
    QMenu* menu = m_menuBar->addMenu(QStringLiteral("&D.行列"));
    menu->addAction(QStringLiteral("&I.插入行"), this, [this] {
        // A cursor row of 0 is raised to 1, so the insertion is never asked for before the first
        // row; columns are treated the same way.
        keepingCursor([this] { m_document.table().insertRows(qMax(1, m_grid->cursorRow())); });
    });
    menu->addAction(QStringLiteral("&L.插入列"), this, [this] {
        keepingCursor(
            [this] { m_document.table().insertColumns(qMax(1, m_grid->cursorColumn())); });
    });
    menu->addAction(QStringLiteral("&R.删除行"), this, [this] {
        // The block is read before the change and captured by value, so the deletion uses the rows
        // selected at the time of the command.
        const GridBlock selected = block();
        keepingCursor(
            [this, selected] { m_document.table().deleteRows(selected.row, selected.rows); });
    });
    menu->addAction(QStringLiteral("&O.删除列"), this, [this] {
        const GridBlock selected = block();
        keepingCursor([this, selected] {
            m_document.table().deleteColumns(selected.column, selected.columns);
        });
    });
    menu->addAction(QStringLiteral("&H.置行高"), this,
                    [this] { m_document.askRowHeight(block()); });
    menu->addAction(QStringLiteral("&W.置列宽"), this,
                    [this] { m_document.askColumnWidth(block()); });

    QMenu* zoom = menu->addMenu(QStringLiteral("&S.显示比例"));
    const QList<QPair<QString, int>> scales = {{QStringLiteral("&1. 50%"), 50},
                                               {QStringLiteral("&2. 100%"), 100},
                                               {QStringLiteral("&3. 200%"), 200}};
    // A structured binding cannot be captured by its plain name in C++17, hence percent = percent.
    // The copy is also needed because the loop variable is gone by the time the item is clicked.
    for (const auto& [caption, percent] : scales)
        zoom->addAction(caption, this, [this, percent = percent] { m_grid->setZoom(percent); });
    zoom->addAction(QStringLiteral("&4. 等宽"), m_grid, &GridView::fitWidth);
}

void SpreadsheetWindow::buildCellMenu()
{
    QMenu* menu = m_menuBar->addMenu(QStringLiteral("&C.单元格"));
    menu->addMenu(QStringLiteral("&T.单元格类型"))
        ->addAction(QStringLiteral("&T.文本型"), this,
                    [this] { applyToBlock(&GridSource::setCellType, 0); });
    menu->addMenu(QStringLiteral("&O.输入方式"))
        ->addAction(QStringLiteral("&1.通常型"), this, [this] {
            const GridBlock selected = block();
            if (selected.rows > 0)
                m_document.table().setInputFormat(selected, CellFormat::Text);
        });

    // Codes as on a telephone keypad: 1 top left … 9 bottom right.
    QMenu* alignment = menu->addMenu(QStringLiteral("&A.对齐方式"));
    const QList<QPair<QString, int>> alignments = {{QStringLiteral("&1.上左"), 1},
                                                   {QStringLiteral("&2.上右"), 3},
                                                   {QStringLiteral("&3.中中"), 2},
                                                   {QStringLiteral("&4.下左"), 7},
                                                   {QStringLiteral("&5.下右"), 9}};
    for (const auto& [caption, code] : alignments)
        alignment->addAction(
            caption, this, [this, code = code] { applyToBlock(&GridSource::setAlignment, code); });

    QMenu* lines = menu->addMenu(QStringLiteral("&L.边框或线条"));
    const QList<QPair<QString, int>> diagonals = {
        {QStringLiteral("&1.添加单斜线"), diagonal::Single},
        {QStringLiteral("&2.添加双斜线"), diagonal::Double},
        {QStringLiteral("&B.清除斜线或交叉线"), diagonal::Remove}};
    for (const auto& [caption, code] : diagonals)
        lines->addAction(caption, this,
                         [this, code = code] { applyToBlock(&GridSource::setDiagonal, code); });

    // Takes the cursor's column, whatever block is selected, and overwrites the last row of that
    // column with the sum.
    menu->addAction(QStringLiteral("&E.本列求和"), this,
                    [this] { sheetcolumn::sum(m_document.table(), m_grid->cursorColumn()); });
    menu->addAction(QStringLiteral("&R.本列并表"), this,
                    [this] { m_document.mergeFromSubTable(m_grid->cursorColumn()); });
}

// No layout manager is used, so resizeEvent() calls this at each new size. At 430 × 309 with a
// menu 22 high, the grid gets 430 - 10 = 420 by 309 - 22 - 10 = 277. The qMax() calls keep a very
// small window from giving negative sizes.
void SpreadsheetWindow::placeGrid()
{
    const int menuHeight = m_menuBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, width(), menuHeight);
    const int clientHeight = height() - menuHeight;
    m_grid->setGeometry(kMargin, menuHeight, qMax(0, width() - 2 * kMargin),
                        qMax(0, clientHeight - 2 * kMargin));
}

void SpreadsheetWindow::showTable()
{
    // The sub-table is only read: typing into it would be lost at the merge.
    m_grid->setReadOnly(m_document.showingSubTable());
    // The grid receives a pointer into m_document, so it must be bound again whenever the shown
    // table switches.
    m_grid->bind(&m_document.shownTable());
    // The old cursor belonged to the former table and might lie outside this one.
    m_grid->setCursor(1, 1);
}

void SpreadsheetWindow::updateCaption()
{
    // Commands act on the main table even while the sub-table is in view: the caption says so.
    if (m_document.showingSubTable())
        setWindowTitle(QStringLiteral("表格（显示子表%1，本列并表后回到主表）")
                           .arg(QFileInfo(m_document.subFileName()).fileName()));
    else
        setWindowTitle(QStringLiteral("表格"));
}

// The block is in the coordinates of the table on view, which is the sub-table while that is
// shown.
GridBlock SpreadsheetWindow::block() const
{
    return m_grid->selectedBlock();
}

// Runs a change that may move the cursor or shrink the table, then puts the cursor back as near as
// it can. With the cursor on row 50 of 50, deleting 3 rows leaves 47, so it lands on row 47. The
// limits come from the shown table, since that is where the grid's cursor moves.
template <typename Change> void SpreadsheetWindow::keepingCursor(Change change)
{
    const int row = m_grid->cursorRow();
    const int column = m_grid->cursorColumn();
    change();
    const GridSource& table = m_document.shownTable();
    // With no rows or no columns there is no valid position, and qBound() would get an upper limit
    // below 1.
    if (table.rowCount() > 0 && table.columnCount() > 0)
        m_grid->setCursor(qBound(1, row, table.rowCount()), qBound(1, column, table.columnCount()));
}

// Without a block the clipboard keeps what it held.
void SpreadsheetWindow::copyBlock()
{
    const GridBlock selected = block();
    if (selected.rows > 0)
        QGuiApplication::clipboard()->setText(m_document.table().textOf(selected));
}

void SpreadsheetWindow::cutBlock()
{
    const GridBlock selected = block();
    if (selected.rows < 1)
        return;
    // The text must be taken before clear() empties the cells, or the cut would lose it.
    QGuiApplication::clipboard()->setText(m_document.table().textOf(selected));
    m_document.table().clear(selected);
}

void SpreadsheetWindow::pasteAtCursor()
{
    // The text is also empty when the clipboard holds something other than text, such as a
    // picture; the table is then left alone.
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    keepingCursor([this, &text] {
        m_document.table().pasteText(qMax(1, m_grid->cursorRow()), qMax(1, m_grid->cursorColumn()),
                                     text);
    });
}

// Taking the GridSource method as a pointer lets cell type, alignment and diagonal lines share one
// check for an empty block. A method passed here must accept a block and an int code.
void SpreadsheetWindow::applyToBlock(void (GridSource::*change)(const GridBlock&, int), int code)
{
    const GridBlock selected = block();
    if (selected.rows > 0)
        (m_document.table().*change)(selected, code);
}
