#pragma once

#include "platform/grid_source.h"

#include <QDialog>

class GeometryKeeper;
class GridView;
class ProportionalLayout;
class QPushButton;
class Session;
struct ListHost;

// The result list window: the list table "xdqd.qmv" shown in a grid with a caption row and a
// totals row, modal over the main window. Constructing it builds the grid from the list table
// and the list context in the session (a password the list table still carries is removed
// first); exec() shows it. The grid reads the listed loans from the list table as it shows them,
// so a long list costs little memory while it is open. Closing it in any way (a button, the
// window's close box, Escape, or destroying it unshown) shows the main window's large text box
// again with " ", unbinds the grid, deletes the list table and leaves ListMode at 2 (the ledger is
// displaced).
//
// Buttons, left to right: "在结果中查" (disabled for custom columns: copies the list into the
// scratch table "lsk.qmv", closes the window and opens the search form over the copy), "打印预览",
// "保存此表格" (to a grid file remembered for the run; the window closes afterwards), "转为Excel表"
// (a spreadsheet file; the window stays open).
class ResultListWindow : public QDialog
{
    Q_OBJECT

public:
    ResultListWindow(Session& session, ListHost& host, QWidget* parent = nullptr);
    ~ResultListWindow() override;

    GridView* grid() const { return m_grid; }
    GridSource& table() { return m_table; }
    QPushButton* searchButton() const { return m_search; }
    QPushButton* previewButton() const { return m_preview; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* exportButton() const { return m_export; }

    void printPreview();
    // Asks for a file name only when none is remembered for the run; closes the window in every
    // case.
    void saveGrid();
    void exportSpreadsheet();
    void searchWithinResults();

    // Runs the closing steps once, however the window is closed.
    void done(int result) override;

private:
    void selectionChanged();
    void leftPressed();
    void finish();

    Session& m_session;
    ListHost& m_host;
    GridSource m_table;
    GridView* m_grid;
    QPushButton* m_search;
    QPushButton* m_preview;
    QPushButton* m_save;
    QPushButton* m_export;
    ProportionalLayout* m_layout;
    GeometryKeeper* m_geometry;
    int m_cursorRow = 0;
    bool m_finished = false;
};
