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

signals:
    // After the view has handled the press (the cursor has moved).
    void mouseButtonPressed(Qt::MouseButton button, const QModelIndex& index);
    // The main view's geometry (viewport or scroll bars) was updated.
    void geometriesUpdated();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void updateGeometries() override;

private:
    Part m_part;
    QPointer<GridTableView> m_main;
    int m_frozenRows = 0;
    int m_frozenColumns = 0;
    int m_frozenHeight = 0;
    int m_frozenWidth = 0;
};
