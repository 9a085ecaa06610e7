#pragma once

#include "platform/grid_source.h"
#include "platform/ui/print_result.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

class GridModel;
class GridTableView;
class QAbstractItemModel;
class QPagedPaintDevice;
class QScrollBar;
class QTableView;

// What print() did.
// A cell of the grid, in the source's rows and columns (row 0 is the caption row).
struct GridCell
{
    int row = 0;
    int column = 0;

    bool operator==(const GridCell& other) const
    {
        return row == other.row && column == other.column;
    }
};

// Shows and edits a GridSource. The view is virtual: it asks the source only for the cells in
// sight, so a table of a hundred thousand rows scrolls as lightly as a small one. The source's
// header rows and columns (and the caption row, in caption mode) stay in sight and look like
// captions; widths and heights in tenths of a millimetre are shown at the screen's resolution;
// merged blocks are drawn as one cell. Editing a cell stores the typed text as the cell's input
// format keeps it (the source's normaliser).
//
// Rows and columns are the source's, counted from 1. In caption mode (setCaptions) row 0 is the
// caption row above the source's first row; it is not part of the source and cannot be edited.
class GridView : public QWidget
{
    Q_OBJECT

public:
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    // Shows the source; the view follows its changes until unbound. The source is not owned;
    // a source destroyed while bound leaves the view empty.
    void bind(GridSource* source);
    void unbind();
    GridSource* source() const;

    // Reads the source's sizes, header counts and merges anew and repaints.
    void refresh();

    // A read-only view shows its source but changes no cell: nothing can be typed in, and paste()
    // does nothing.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // Caption mode: the texts are shown in a caption row (row 0) above row 1, one per column
    // from column 1. An empty list leaves caption mode.
    void setCaptions(const QStringList& captions);
    QStringList captions() const;

    // The current cell; 0 when there is none (and row 0 on the caption row). While a block is
    // selected the cursor is its first cell (top left), whichever way it was selected: a drag
    // in any direction, Shift+click or Shift and the arrow keys, which move the block's far
    // corner.
    int cursorRow() const;
    int cursorColumn() const;
    // Makes the cell current and the only one selected, and scrolls it into sight.
    using QWidget::setCursor;
    void setCursor(int row, int column);

    // The selected block, starting at the cursor: the smallest block holding every selected
    // cell; the cursor cell alone when nothing is selected; empty (0 rows and columns) when
    // there is no cursor either.
    GridBlock selectedBlock() const;
    int selectedRows() const;
    int selectedColumns() const;
    // Selects the block (clipped to the table) and puts the cursor on its first cell, so that
    // the block starts at the cursor.
    void select(const GridBlock& block);

    // The selected block's text (tab-separated rows) to the system clipboard; the caption row is
    // not copied.
    void copy();
    // The clipboard's text into the source at the cursor (at row 1, column 1 without one; below
    // the caption row when the cursor is on it).
    void paste();

    // Scales the columns in proportion so that together they fill the view's width. The source's
    // widths are not changed: the next refresh or change of the source's layout shows them again.
    void fitWidth();

    // Shows the grid at a scale in per cent (100 is natural size, kept within 10…1000): widths,
    // heights and the text grow or shrink together. The source and printing are not affected.
    void setZoom(int percent);
    int zoom() const { return m_zoom; }

    // The print preview, modal, with the toolkit's page setup in its tool bar; the officer prints
    // from there.
    void printPreview();
    // Prints the grid directly to the default printer. When the machine has no printer the grid
    // is written as a PDF file into pdfFallbackDir instead, named "表格打印N.pdf" with the first
    // free N.
    PrintResult print(const QString& pdfFallbackDir);
    // Draws the grid onto the device's pages (the paint routine of preview and print): header
    // rows repeated on every page, rows paginated. Returns the number of pages, 0 when there is
    // nothing to print or the device cannot be painted on.
    int printTo(QPagedPaintDevice& device) const;

    // The cell shown at a point of this widget, frozen areas included; nothing outside the cells.
    std::optional<GridCell> cellAt(const QPoint& position) const;
    // Rows and columns kept in sight: the caption row and the source's header rows, and the
    // source's header columns.
    int frozenRows() const;
    int frozenColumns() const;
    // The left edge of a column in this widget's coordinates and its width in pixels, as shown.
    int columnX(int column) const;
    int columnPixelWidth(int column) const;

    // The scrolling table view and the model over the source.
    QTableView* tableView() const;
    QAbstractItemModel* model() const;

signals:
    void selectionChanged();
    void leftMousePressed(int row, int column);
    void rightMousePressed(int row, int column);

private:
    void applyLayout();
    void placeOverlays();
    void setColumnPixels(int modelColumn, int pixels);
    int zoomed(int pixels) const;
    void mousePressed(Qt::MouseButton button, const QModelIndex& index);
    GridTableView* viewAt(const QPoint& mainPosition) const;
    QList<GridTableView*> views() const;
    static void follow(QScrollBar* follower, QScrollBar* leader);
    static void pin(QScrollBar* bar);

    GridModel* m_model;
    GridTableView* m_main;
    GridTableView* m_rows;    // the frozen rows, over the top of the main view
    GridTableView* m_columns; // the frozen columns, over its left
    GridTableView* m_corner;  // where they meet
    // At natural size; the zoom scales them as shown.
    int m_defaultColumnWidth;
    int m_defaultRowHeight;
    int m_zoom = 100;
    QList<int> m_customRows; // model rows whose height differs from the default
    int m_frozenHeight = 0;
    int m_frozenWidth = 0;
};
