#include "platform/ui/grid_table_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

GridTableView::GridTableView(Part part, GridTableView* mainView, QWidget* parent)
    : QTableView(parent), m_part(part), m_main(mainView)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Pixel scrolling lets the overlays follow the main view exactly, whatever the sizes.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setSelectionMode(ContiguousSelection);
    setSelectionBehavior(SelectItems);
    setWordWrap(false);
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    if (part != Part::Main) {
        setFrameShape(NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setAutoScroll(false);
        // The keyboard stays with the main view, which scrolls where the cursor goes.
        setFocusPolicy(Qt::NoFocus);
        if (mainView)
            mainView->m_overlays.append(this);
    }
}

void GridTableView::setFrozen(int rows, int columns, int height, int width)
{
    m_frozenRows = rows;
    m_frozenColumns = columns;
    m_frozenHeight = height;
    m_frozenWidth = width;
}

void GridTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // Putting the cursor back at the block's start leaves the view where the user took it.
    if (m_part != Part::Main || m_placingCursor)
        return;
    QTableView::scrollTo(index, hint);
    if (!index.isValid())
        return;
    // A cell that scrolled in under the frozen rows or columns is moved out from under them.
    const QRect rect = visualRect(index);
    if (index.row() >= m_frozenRows && rect.top() < m_frozenHeight) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() - (m_frozenHeight - rect.top()));
    }
    if (index.column() >= m_frozenColumns && rect.left() < m_frozenWidth) {
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() - (m_frozenWidth - rect.left()));
    }
}

void GridTableView::selectBlock(const QModelIndex& first, const QModelIndex& last)
{
    setCurrentIndex(first);
    selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
    m_blockEnd = last;
}

void GridTableView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const Qt::MouseButton button = event->button();
    QTableView::mousePressEvent(event);
    if (m_part != Part::Main && m_main)
        m_main->setFocus(Qt::MouseFocusReason);
    emit mouseButtonPressed(button, index);
}

void GridTableView::wheelEvent(QWheelEvent* event)
{
    if (m_part != Part::Main && m_main) {
        QApplication::sendEvent(m_main->viewport(), event);
        return;
    }
    QTableView::wheelEvent(event);
}

void GridTableView::updateGeometries()
{
    QTableView::updateGeometries();
    if (m_part == Part::Main)
        emit geometriesUpdated();
}

QModelIndex GridTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex cursor = currentIndex();
    const bool extends = m_part == Part::Main && modifiers.testFlag(Qt::ShiftModifier) &&
                         action != MoveNext && action != MovePrevious && m_blockEnd.isValid() &&
                         m_blockEnd != cursor;
    if (!extends)
        return QTableView::moveCursor(action, modifiers);
    // Shift and an arrow key move the block's far corner on from where it is. The toolkit takes
    // the current cell for the corner, so it is left there; the selection that follows brings
    // the cursor back to the block's start.
    placeCursor(m_blockEnd);
    const QModelIndex moved = QTableView::moveCursor(action, modifiers);
    if (moved != m_blockEnd)
        return moved;
    // At the table's edge nothing moves.
    placeCursor(cursor);
    return cursor;
}

void GridTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_part != Part::Main || m_placingCursor)
        return;
    m_blockEnd = current;
    // A drag moves the current cell after it has selected the block; a cell outside the block
    // is followed by a new selection, which places the cursor then.
    if (selectionModel()->isSelected(current))
        keepCursorAtBlockStart();
}

void GridTableView::selectionChanged(const QItemSelection& selected,
                                     const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (m_part != Part::Main || m_placingCursor)
        return;
    keepCursorAtBlockStart();
    const QModelIndex cursor = currentIndex();
    if (cursor.isValid() && selectedBounds() == QRect(cursor.column(), cursor.row(),
                                                      columnSpan(cursor.row(), cursor.column()),
                                                      rowSpan(cursor.row(), cursor.column())))
        startBlockAt(cursor);
}

QRect GridTableView::selectedBounds() const
{
    QRect bounds;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection)
        bounds |= QRect(range.left(), range.top(), range.width(), range.height());
    return bounds;
}

QModelIndex GridTableView::blockStart() const
{
    const QRect bounds = selectedBounds();
    return bounds.isEmpty() ? QModelIndex() : model()->index(bounds.top(), bounds.left());
}

void GridTableView::keepCursorAtBlockStart()
{
    const QModelIndex start = blockStart();
    if (start.isValid() && start != currentIndex())
        placeCursor(start);
}

void GridTableView::placeCursor(const QModelIndex& index)
{
    m_placingCursor = true;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_placingCursor = false;
}

void GridTableView::startBlockAt(const QModelIndex& index)
{
    // The toolkit sets a view's anchor when it makes a cell current without extending; the
    // cell is current and selected already, so nothing else changes.
    m_blockEnd = index;
    m_placingCursor = true;
    setCurrentIndex(index);
    for (GridTableView* overlay : std::as_const(m_overlays)) {
        if (overlay)
            overlay->setCurrentIndex(index);
    }
    m_placingCursor = false;
}
