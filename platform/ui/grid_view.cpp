/*
 * Shows a grid source in four table views that share one model and one selection: a scrolling main
 * view and three overlays for the frozen rows, the frozen columns and their corner. A layout
 * change in the model leads to applyLayout(), which gives the views the same column widths, row
 * heights and spans and ends in placeOverlays(), which sizes and stacks the overlays from those
 * measures. Scroll bar connections keep the overlays in step with the main view. Public methods
 * take source rows and columns and convert them through the model, while printing bypasses the
 * views and reads the source directly.
 */
#include "platform/ui/grid_view.h"

#include "platform/ui/grid_delegate.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_printing.h"
#include "platform/ui/grid_style.h"
#include "platform/ui/grid_table_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QVBoxLayout>

// The main view is passed to the overlays as both their leader and their parent widget, so it has
// to be constructed before them.
GridView::GridView(QWidget* parent)
    : QWidget(parent), m_model(new GridModel(this)),
      m_main(new GridTableView(GridTableView::Part::Main, nullptr, this)),
      m_rows(new GridTableView(GridTableView::Part::FrozenRows, m_main, m_main)),
      m_columns(new GridTableView(GridTableView::Part::FrozenColumns, m_main, m_main)),
      m_corner(new GridTableView(GridTableView::Part::Corner, m_main, m_main)),
      m_defaultColumnWidth(gridstyle::tenthsToPixels(250, logicalDpiX())),
      m_defaultRowHeight(fontMetrics().height() + 8)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_main);
    // An ever-present vertical scroll bar keeps the width of the cells the same as rows come
    // and go, so fitted columns stay fitted.
    m_main->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    for (GridTableView* view : views()) {
        view->setModel(m_model);
        // Each view its own delegate: a delegate's editor signals reach every view it serves.
        view->setItemDelegate(new GridDelegate(view));
        view->horizontalHeader()->setDefaultSectionSize(m_defaultColumnWidth);
        view->horizontalHeader()->setMinimumSectionSize(1);
        view->verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
        view->verticalHeader()->setMinimumSectionSize(1);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        connect(view, &GridTableView::mouseButtonPressed, this, &GridView::mousePressed);
    }
    for (GridTableView* overlay : {m_rows, m_columns, m_corner}) {
        // Has to come after setModel() above, which gives a view a selection model of its own;
        // replacing it makes a cell selected in one view selected in the others.
        overlay->setSelectionModel(m_main->selectionModel());
        overlay->hide();
    }
    // The frozen rows move sideways with the main view but stay at the top, the frozen columns do
    // the reverse, and the corner stays put in both directions.
    follow(m_rows->horizontalScrollBar(), m_main->horizontalScrollBar());
    pin(m_rows->verticalScrollBar());
    follow(m_columns->verticalScrollBar(), m_main->verticalScrollBar());
    pin(m_columns->horizontalScrollBar());
    pin(m_corner->horizontalScrollBar());
    pin(m_corner->verticalScrollBar());

    connect(m_model, &GridModel::sourceLayoutChanged, this, &GridView::applyLayout);
    // Resizing the main view or changing its scroll bars changes its viewport, which the overlays'
    // geometry is derived from.
    connect(m_main, &GridTableView::geometriesUpdated, this, &GridView::placeOverlays);
    // Because the selection model is shared, this one connection also reports selections made in
    // the overlays. It must be made after setModel(), which would otherwise leave it on a
    // discarded model.
    connect(m_main->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GridView::selectionChanged);
    setFocusProxy(m_main);
}

GridView::~GridView() = default;

void GridView::bind(GridSource* source)
{
    m_model->setSource(source);
}

void GridView::unbind()
{
    // With a null source, copy(), paste(), print() and printTo() do nothing or report an error,
    // and applyLayout() just clears the spans and places the overlays.
    m_model->setSource(nullptr);
}

GridSource* GridView::source() const
{
    return m_model->source();
}

void GridView::setReadOnly(bool readOnly)
{
    m_model->setReadOnly(readOnly);
}

bool GridView::isReadOnly() const
{
    return m_model->isReadOnly();
}

void GridView::refresh()
{
    // Reads sizes and merges again without resetting the model here, then repaints, since changed
    // texts or colours alone would not alter the layout.
    applyLayout();
    for (GridTableView* view : views())
        view->viewport()->update();
}

void GridView::setCaptions(const QStringList& captions)
{
    m_model->setCaptions(captions);
}

QStringList GridView::captions() const
{
    return m_model->captions();
}

int GridView::cursorRow() const
{
    // Read from the shared selection model, so it holds whichever view was clicked. The result is
    // 0 when there is no current cell.
    const QModelIndex current = m_main->selectionModel()->currentIndex();
    return current.isValid() ? m_model->sourceRow(current.row()) : 0;
}

int GridView::cursorColumn() const
{
    const QModelIndex current = m_main->selectionModel()->currentIndex();
    return current.isValid() ? GridModel::sourceColumn(current.column()) : 0;
}

void GridView::setCursor(int row, int column)
{
    // A cell for which the model gives no valid index leaves the cursor and the selection as they
    // are.
    const QModelIndex index =
        m_model->index(m_model->modelRow(row), GridModel::modelColumn(column));
    if (!index.isValid())
        return;
    m_main->selectBlock(index, index);
    m_main->scrollTo(index);
}

GridBlock GridView::selectedBlock() const
{
    const QItemSelection selection = m_main->selectionModel()->selection();
    // Without a selection the cursor's cell counts as a block of one; without a cursor either, the
    // block has zero rows, which copy() takes as nothing to do.
    if (selection.isEmpty()) {
        const QModelIndex current = m_main->selectionModel()->currentIndex();
        if (!current.isValid())
            return {0, 0, 0, 0};
        return {m_model->sourceRow(current.row()), GridModel::sourceColumn(current.column()), 1, 1};
    }
    int top = selection.first().top();
    int bottom = selection.first().bottom();
    int left = selection.first().left();
    int right = selection.first().right();
    // Several ranges are merged into the rectangle around them, including cells between them that
    // are not selected. Model rows 2–3 in column 1 plus row 5 in column 2 give 4 rows by 2
    // columns.
    for (const QItemSelectionRange& range : selection) {
        top = qMin(top, range.top());
        bottom = qMax(bottom, range.bottom());
        left = qMin(left, range.left());
        right = qMax(right, range.right());
    }
    return {m_model->sourceRow(top), GridModel::sourceColumn(left), bottom - top + 1,
            right - left + 1};
}

int GridView::selectedRows() const
{
    return selectedBlock().rows;
}

int GridView::selectedColumns() const
{
    return selectedBlock().columns;
}

void GridView::select(const GridBlock& block)
{
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    // An empty grid has to stop here, as the upper bounds rows - 1 and columns - 1 below would be
    // -1.
    if (rows == 0 || columns == 0 || block.rows < 1 || block.columns < 1)
        return;
    // The block is clipped to the grid, and the lower bound for bottom is top, so the result has
    // at least one row. Model rows 7 to 11 in a grid of 10 rows become 7 to 9.
    const int top = qBound(0, m_model->modelRow(block.row), rows - 1);
    const int bottom = qBound(top, m_model->modelRow(block.row + block.rows - 1), rows - 1);
    const int left = qBound(0, GridModel::modelColumn(block.column), columns - 1);
    const int right =
        qBound(left, GridModel::modelColumn(block.column + block.columns - 1), columns - 1);
    const QModelIndex first = m_model->index(top, left);
    m_main->selectBlock(first, m_model->index(bottom, right));
    m_main->scrollTo(first);
}

void GridView::copy()
{
    GridSource* source = m_model->source();
    GridBlock block = selectedBlock();
    if (!source || block.rows < 1)
        return;
    if (block.row < 1) { // the caption row is not part of the source
        // A block of 3 rows starting at row 0 becomes 2 rows starting at row 1. If the caption row
        // alone is selected, no rows are left and the clipboard keeps its content.
        block.rows -= 1 - block.row;
        block.row = 1;
    }
    if (block.rows < 1)
        return;
    QGuiApplication::clipboard()->setText(source->textOf(block));
}

void GridView::paste()
{
    GridSource* source = m_model->source();
    const QString text = QGuiApplication::clipboard()->text();
    if (!source || text.isEmpty() || isReadOnly())
        return;
    // Pasting starts at the cursor; a missing cursor or one on the caption row is moved to the
    // first source row or column.
    source->pasteText(qMax(1, cursorRow()), qMax(1, cursorColumn()), text);
}

void GridView::fitWidth()
{
    const int columns = m_model->columnCount();
    const int target = m_main->viewport()->width();
    qint64 total = 0;
    for (int column = 0; column < columns; ++column)
        total += m_main->columnWidth(column);
    if (columns == 0 || total <= 0 || target <= 0)
        return;
    // Each column keeps its share; the last one takes what rounding left over.
    QList<int> widths;
    int used = 0;
    for (int column = 0; column < columns - 1; ++column) {
        // Widths 100, 200, 100 fitted to 601 pixels give 150 and 300, and the last column gets
        // 151. The product is computed in 64 bits so that it cannot overflow. With more columns
        // than pixels, the minimum of 1 makes the total exceed the target.
        const int width = qMax(1, int(m_main->columnWidth(column) * qint64(target) / total));
        widths.append(width);
        used += width;
    }
    widths.append(qMax(1, target - used));
    // The widths go to the views, not to the source, so the next applyLayout(), for instance from
    // refresh() or setZoom(), replaces them.
    for (int column = 0; column < columns; ++column)
        setColumnPixels(column, widths.at(column));
    placeOverlays();
}

void GridView::setZoom(int percent)
{
    // Set before anything else because zoomed(), used below and in applyLayout(), reads it.
    m_zoom = qBound(10, percent, 1000);
    // The cells' text scales with this widget's own font; at 100 the views inherit it again.
    QFont font;
    if (m_zoom != 100) {
        // Starting from this widget's font rather than a view's keeps zooms from compounding: with
        // a 10 point font, 150 and then 200 percent give 15 and then 20 points, not 30.
        font = this->font();
        // A font whose size was set in pixels reports a point size of -1, so its pixel size is
        // scaled instead.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * m_zoom / 100.0);
        else
            font.setPixelSize(zoomed(font.pixelSize()));
    }
    for (GridTableView* view : views()) {
        view->setFont(font);
        // Resizes every section still at the default; applyLayout then sets the others.
        view->horizontalHeader()->setDefaultSectionSize(zoomed(m_defaultColumnWidth));
        view->verticalHeader()->setDefaultSectionSize(zoomed(m_defaultRowHeight));
    }
    refresh();
}

void GridView::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // The dialog emits this whenever it needs the pages, for example after a change of paper or
    // orientation, so the grid is paginated afresh for the printer it passes.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { printTo(*target); });
    dialog.exec();
}

PrintResult GridView::print(const QString& pdfFallbackDir)
{
    PrintResult result;
    if (!m_model->source()) {
        result.error = QStringLiteral("没有可打印的表格");
        return result;
    }
    // With a default printer the grid is printed without a dialog, and a failure there is reported
    // rather than turned into a PDF. The PDF is written just when the system has no default
    // printer.
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (!defaultPrinter.isNull()) {
        QPrinter printer(defaultPrinter, QPrinter::HighResolution);
        // printTo() returns 0 when the painter cannot start on the device; errors that come up
        // later show in the printer's state.
        if (printTo(printer) > 0 && printer.printerState() != QPrinter::Error) {
            result.outcome = PrintResult::Outcome::Printed;
        } else {
            result.error = QStringLiteral("打印失败");
        }
        return result;
    }

    return printToPdf(pdfFallbackDir, QStringLiteral("表格打印%1.pdf"),
                      [this](QPrinter& printer) { return printTo(printer); });
}

int GridView::printTo(QPagedPaintDevice& device) const
{
    const GridSource* source = m_model->source();
    if (!source)
        return 0;
    GridPrintSizes sizes;
    // The unzoomed defaults are converted, so the zoom on screen does not change the printout. A
    // default of 94 pixels at 96 dpi becomes 249 tenths of a millimetre.
    sizes.defaultColumnWidth = gridstyle::pixelsToTenths(m_defaultColumnWidth, logicalDpiX());
    sizes.defaultRowHeight = gridstyle::pixelsToTenths(m_defaultRowHeight, logicalDpiY());
    return printGrid(*source, m_model->captions(), sizes, device);
}

std::optional<GridCell> GridView::cellAt(const QPoint& position) const
{
    // The position is mapped twice: into the main view, whose coordinates the overlays' geometry
    // uses, to find the view on top, and then into that view's viewport for indexAt().
    const QPoint inMain = m_main->mapFrom(this, position);
    GridTableView* view = viewAt(inMain);
    if (!view)
        return std::nullopt;
    const QModelIndex index = view->indexAt(view->viewport()->mapFrom(this, position));
    if (!index.isValid())
        return std::nullopt;
    return GridCell{m_model->sourceRow(index.row()), GridModel::sourceColumn(index.column())};
}

int GridView::frozenRows() const
{
    return m_model->frozenRows();
}

int GridView::frozenColumns() const
{
    return m_model->frozenColumns();
}

int GridView::columnX(int column) const
{
    const int modelColumn = GridModel::modelColumn(column);
    // A frozen column may have scrolled away in the main view, while the overlay shows it at its
    // fixed place. The result for other columns follows the scroll position and can be negative.
    const GridTableView* view = modelColumn < m_model->frozenColumns() ? m_columns : m_main;
    return view->viewport()->mapTo(this, QPoint(view->columnViewportPosition(modelColumn), 0)).x();
}

int GridView::columnPixelWidth(int column) const
{
    return m_main->columnWidth(GridModel::modelColumn(column));
}

QTableView* GridView::tableView() const
{
    return m_main;
}

QAbstractItemModel* GridView::model() const
{
    return m_model;
}

void GridView::applyLayout()
{
    const QList<GridTableView*> all = views();
    GridSource* source = m_model->source();
    // Old spans are removed first, also when the source is gone, so that merges which no longer
    // exist do not linger.
    for (GridTableView* view : all)
        view->clearSpans();
    if (!source) {
        m_customRows.clear();
        placeOverlays();
        return;
    }

    const double dpiX = logicalDpiX();
    const double dpiY = logicalDpiY();
    const int columns = m_model->columnCount();
    for (int column = 0; column < columns; ++column) {
        // A width of 500 tenths at 96 dpi is 189 pixels, and at 150 percent 283. Zero or less
        // means the default width.
        const int tenths = source->columnWidth(GridModel::sourceColumn(column));
        setColumnPixels(column, zoomed(tenths > 0 ? gridstyle::tenthsToPixels(tenths, dpiX)
                                                  : m_defaultColumnWidth));
    }

    // A reset gives every row the default height again; otherwise the rows set before go back
    // to it first. Only rows of their own height cost a section resize.
    for (int row : std::as_const(m_customRows)) {
        // The row count may have shrunk since the list was made, so rows that are gone are
        // skipped.
        if (row < m_model->rowCount())
            for (GridTableView* view : all)
                view->setRowHeight(row, zoomed(m_defaultRowHeight));
    }
    m_customRows.clear();
    const int rows = source->rowCount();
    for (int row = 1; row <= rows; ++row) {
        const int tenths = source->rowHeight(row);
        if (tenths <= 0)
            continue;
        const int modelRow = m_model->modelRow(row);
        const int pixels = zoomed(gridstyle::tenthsToPixels(tenths, dpiY));
        for (GridTableView* view : all)
            view->setRowHeight(modelRow, pixels);
        m_customRows.append(modelRow);
    }

    const QVector<GridBlock> merges = source->merges();
    for (const GridBlock& block : merges) {
        // A single cell or an empty block needs no span.
        if (block.rows * block.columns <= 1)
            continue;
        for (GridTableView* view : all)
            view->setSpan(m_model->modelRow(block.row), GridModel::modelColumn(block.column),
                          block.rows, block.columns);
    }
    // Comes last because the frozen area's size is summed from the row heights and column widths
    // set above.
    placeOverlays();
}

void GridView::placeOverlays()
{
    // Frozen counts larger than the grid are cut to the rows and columns it has.
    const int frozenRows = qMin(m_model->frozenRows(), m_model->rowCount());
    const int frozenColumns = qMin(m_model->frozenColumns(), m_model->columnCount());
    m_frozenHeight = 0;
    for (int row = 0; row < frozenRows; ++row)
        m_frozenHeight += m_main->rowHeight(row);
    m_frozenWidth = 0;
    for (int column = 0; column < frozenColumns; ++column)
        m_frozenWidth += m_main->columnWidth(column);
    // The full size is passed on here, while the geometry below is cut to the viewport. The main
    // view uses these numbers to scroll cells out from under the overlays.
    for (GridTableView* view : views())
        view->setFrozen(frozenRows, frozenColumns, m_frozenHeight, m_frozenWidth);

    const QRect viewport = m_main->viewport()->geometry();
    const int height = qMin(m_frozenHeight, viewport.height());
    const int width = qMin(m_frozenWidth, viewport.width());
    // The viewport's geometry is in the main view's coordinates, which its child overlays share.
    // The row overlay gets the full viewport width and the column overlay the full height, so
    // their scroll ranges match the main view's in the direction they follow.
    m_rows->setGeometry(viewport.x(), viewport.y(), viewport.width(), height);
    m_columns->setGeometry(viewport.x(), viewport.y(), width, viewport.height());
    m_corner->setGeometry(viewport.x(), viewport.y(), width, height);
    m_rows->setVisible(frozenRows > 0);
    m_columns->setVisible(frozenColumns > 0);
    m_corner->setVisible(frozenRows > 0 && frozenColumns > 0);
    // All three overlays cover the top-left corner, so the order matters: the corner has to end up
    // on top, or it would show cells that scroll.
    m_columns->raise();
    m_rows->raise();
    m_corner->raise();
}

void GridView::setColumnPixels(int modelColumn, int pixels)
{
    // A width set in one view alone would put the overlays' columns out of line with the main
    // view's.
    for (GridTableView* view : views())
        view->setColumnWidth(modelColumn, pixels);
}

void GridView::mousePressed(Qt::MouseButton button, const QModelIndex& index)
{
    // A press beside the cells emits nothing, and neither do buttons other than left and right. By
    // now the view has handled the press, so a handler already sees the new cursor.
    if (!index.isValid())
        return;
    const int row = m_model->sourceRow(index.row());
    const int column = GridModel::sourceColumn(index.column());
    if (button == Qt::LeftButton)
        emit leftMousePressed(row, column);
    else if (button == Qt::RightButton)
        emit rightMousePressed(row, column);
}

int GridView::zoomed(int pixels) const
{
    // Rounds down but not below 1: 23 pixels at 150 percent give 34. The product is 64-bit to
    // avoid overflow.
    return qMax(1, int(qint64(pixels) * m_zoom / 100));
}

GridTableView* GridView::viewAt(const QPoint& mainPosition) const
{
    // Checked from the topmost overlay down, matching the stacking in placeOverlays(). isHidden()
    // is used because isVisible() would also be false while the window itself is not shown.
    for (GridTableView* overlay : {m_corner, m_rows, m_columns}) {
        if (!overlay->isHidden() && overlay->geometry().contains(mainPosition))
            return overlay;
    }
    // Positions on the scroll bars or the frame belong to no view, so cellAt() finds no cell
    // there.
    return m_main->viewport()->geometry().contains(mainPosition) ? m_main : nullptr;
}

QList<GridTableView*> GridView::views() const
{
    return {m_main, m_rows, m_columns, m_corner};
}

void GridView::follow(QScrollBar* follower, QScrollBar* leader)
{
    connect(leader, &QScrollBar::valueChanged, follower, &QScrollBar::setValue);
    // The follower's range may catch up later than the leader's; it then takes the leader's
    // value again, and never strays from it on its own.
    connect(follower, &QScrollBar::rangeChanged, follower,
            [follower, leader] { follower->setValue(leader->value()); });
    // The recursion ends because setValue() emits nothing when the value stays the same. If the
    // leader is at 400 and the follower's maximum is 300, the follower stops at 300; once its
    // range grows to 500, the handler above moves it to 400.
    connect(follower, &QScrollBar::valueChanged, follower, [follower, leader](int value) {
        if (value != leader->value())
            follower->setValue(leader->value());
    });
}

void GridView::pin(QScrollBar* bar)
{
    // Setting 0 emits the signal once more, and the check ends it there. Position 0 keeps the
    // first rows or columns, which are the frozen ones, in sight even if something tries to scroll
    // the overlay.
    connect(bar, &QScrollBar::valueChanged, bar, [bar](int value) {
        if (value != 0)
            bar->setValue(0);
    });
    connect(bar, &QScrollBar::rangeChanged, bar, [bar] { bar->setValue(0); });
}
