#pragma once

#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"

#include <QApplication>
#include <QList>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>

// One way an officer selects a block in a shown grid, with the mouse and keys as they send
// them: press a cell and drag to another, click a cell and Shift+click another, or click a cell
// and press arrow keys with Shift held. Cells are the source's rows and columns; the widget
// under the cell gets the events, so frozen rows and columns are pressed where they are drawn.
struct GridGesture
{
    enum Kind
    {
        Drag,
        ShiftClick,
        ShiftKeys,
    };
    Kind kind = Drag;
    GridCell from;
    GridCell to;         // Drag, ShiftClick
    QList<Qt::Key> keys; // ShiftKeys
};
Q_DECLARE_METATYPE(GridGesture)

namespace gridgestures {

// The centre of a cell, in the grid view's coordinates.
inline QPoint centre(const GridView& view, const GridCell& cell)
{
    const auto* model = static_cast<const GridModel*>(view.model());
    QTableView* table = view.tableView();
    const QRect rect = table->visualRect(
        model->index(model->modelRow(cell.row), GridModel::modelColumn(cell.column)));
    return table->viewport()->mapTo(&view, rect.center());
}

inline void moveMouse(QWidget* target, const QPoint& local)
{
    QMouseEvent move(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

inline void perform(GridView& view, const GridGesture& gesture)
{
    const QPoint from = centre(view, gesture.from);
    QWidget* target = view.childAt(from);
    const QPoint local = target->mapFrom(&view, from);
    if (gesture.kind != GridGesture::Drag)
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, local);

    switch (gesture.kind) {
    case GridGesture::Drag: {
        // The widget pressed keeps the mouse until the release, wherever it goes.
        const QPoint to = target->mapFrom(&view, centre(view, gesture.to));
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
        moveMouse(target, (local + to) / 2);
        moveMouse(target, to);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to);
        break;
    }
    case GridGesture::ShiftClick: {
        const QPoint to = centre(view, gesture.to);
        QWidget* other = view.childAt(to);
        QTest::mouseClick(other, Qt::LeftButton, Qt::ShiftModifier, other->mapFrom(&view, to));
        break;
    }
    case GridGesture::ShiftKeys:
        for (Qt::Key key : gesture.keys)
            QTest::keyClick(view.tableView(), key, Qt::ShiftModifier);
        break;
    }
}

} // namespace gridgestures
