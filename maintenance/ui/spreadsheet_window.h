#pragma once

#include "maintenance/spreadsheet_document.h"

#include <QDialog>

class GridView;
class QMenu;
class QMenuBar;
class Session;

// The spreadsheet window "表格": a free table over a grid file, edited in a grid view that fills
// the window below the menu bar (5 pixels clear at the left, right and bottom). Its menus
// "&F.文件",
// "&E.编辑" (also the grid's right-click menu), "&D.行列" and "&C.单元格" act on the main table
// at the view's cursor and selected block; what they compute and write is SpreadsheetDocument's.
// Closing the window in any way (the exit item, the close box, Escape) first asks the save
// question when the table has unsaved changes; cancelling it keeps the window open.
class SpreadsheetWindow : public QDialog
{
    Q_OBJECT

public:
    explicit SpreadsheetWindow(Session& session, QWidget* parent = nullptr);
    ~SpreadsheetWindow() override;

    // What the window does on opening: offers to open a table, and shows a blank one when the
    // officer cancels or the file cannot be read.
    void openAtStart();

    SpreadsheetDocument& document() { return m_document; }
    GridView* grid() const { return m_grid; }
    QMenuBar* menus() const { return m_menuBar; }
    QMenu* editMenu() const { return m_editMenu; }

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFileMenu();
    void buildEditMenu();
    void buildRowsAndColumnsMenu();
    void buildCellMenu();
    void placeGrid();
    void showTable();
    void updateCaption();
    // The selected block of the view; empty (0 rows) when there is no cursor.
    GridBlock block() const;
    // Runs a change of the table's rows or columns and puts the cursor back where it was (a
    // rebuilt table loses it), or as near as the table now allows.
    template <typename Change> void keepingCursor(Change change);
    void copyBlock();
    void cutBlock();
    void pasteAtCursor();
    void applyToBlock(void (GridSource::*change)(const GridBlock&, int), int code);

    SpreadsheetDocument m_document;
    QMenuBar* m_menuBar;
    QMenu* m_editMenu = nullptr;
    GridView* m_grid;
};
