#pragma once

#include <QPointer>
#include <QTableView>

// One of the four table views that make up a GridView: the main view, which scrolls, and three
// overlays laid over its top-left corner that keep the frozen rows, the frozen columns and their
// corner in sight. Overlays never scroll on their own: the GridView keeps their scroll bars in
// step with the main view, their wheel events go to the main view, and scrolling to a cell is
// the main view's job, which keeps the cell clear of the overlays.
class GridTableView : public QTableView
{
    Q_OBJECT

public:
    enum class Part
    {
        Main,
        FrozenRows,
        FrozenColumns,
        Corner,
    };

    // Overlays are children of the main view.
    GridTableView(Part part, GridTableView* mainView, QWidget* parent);

    Part part() const { return m_part; }

    // The frozen area's size in pixels (from the viewport's top-left) and the rows and columns
    // it holds, which the main view keeps other cells clear of when it scrolls to them.
    void setFrozen(int rows, int columns, int height, int width);

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // Makes first the cursor and the anchor of the selection and selects first … last, so that
    // Shift and the arrow keys then move the corner at last.
    void selectBlock(const QModelIndex& first, const QModelIndex& last);

signals:
    // After the view has handled the press (the cursor has moved).
    void mouseButtonPressed(Qt::MouseButton button, const QModelIndex& index);
    // The main view's geometry (viewport or scroll bars) was updated.
    void geometriesUpdated();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    // The grid's cursor is the first cell (top left) of the selected block, however the block
    // was selected; the toolkit moves the current cell to where the mouse or the arrow keys
    // went, and the main view moves it back to the block's start. The selection model is
    // shared, so the main view does this for the overlays too.
    QRect selectedBounds() const; // in model rows and columns
    QModelIndex blockStart() const;
    void keepCursorAtBlockStart();
    void placeCursor(const QModelIndex& index);
    // A cell selected alone, in whichever view, is where the next block starts: the anchor of
    // Shift+click and Shift+arrows in every view (each view keeps its own) and the far corner.
    void startBlockAt(const QModelIndex& index);

    Part m_part;
    QPointer<GridTableView> m_main;
    QList<QPointer<GridTableView>> m_overlays; // the main view's
    // The corner of the block that the last drag, Shift+click or Shift+arrow moved: where the
    // next Shift+arrow moves on from.
    QPersistentModelIndex m_blockEnd;
    bool m_placingCursor = false;
    int m_frozenRows = 0;
    int m_frozenColumns = 0;
    int m_frozenHeight = 0;
    int m_frozenWidth = 0;
};
