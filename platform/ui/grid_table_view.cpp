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
    if (m_part != Part::Main)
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
