#pragma once

#include "platform/grid_source.h"

#include <QObject>
#include <QString>
#include <optional>

class Session;

// The two computations of the spreadsheet window over a column (rows and columns from 1). Cells
// are read as textToNumber() reads them, so a text that is not a number counts 0, and sums are
// written as numberText() writes them.
namespace sheetcolumn {

// Adds rows 1 … N − 1 of the column (header rows included) and writes the sum into the last row
// N, replacing what was there. Nothing happens outside the table.
void sum(GridSource& table, int column);

// Adds the sub-table's column into the table's column, row by row from row 2 to the table's last
// row (row 1 is the caption row and stays). A row or column the sub-table lacks adds 0.
void merge(GridSource& table, const GridSource& sub, int column);

} // namespace sheetcolumn

// What a save came to.
enum class SheetSave
{
    Saved,
    Cancelled, // the officer cancelled the file dialog
    Failed,    // the file could not be written; the officer has been told
};

// The tables and files of the spreadsheet window: the main table with its file name and modified
// flag, and the sub-table whose column can be added into the main table. The commands talk to
// the officer through the session's prompts; the window only passes the cursor and the block.
//
// Every change of the main table, from a command or from editing in the view, marks it as
// modified; opening or saving it clears the mark. The sub-table is shown from the moment it is
// loaded until a column merge, or until a table is made or opened; while it is shown the commands
// still act on the main table, and the view lets nothing be typed into the sub-table, which is
// never saved.
class SpreadsheetDocument : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBlankRows = 50;
    static constexpr int kBlankColumns = 10;

    explicit SpreadsheetDocument(Session& session, QObject* parent = nullptr);

    GridSource& table() { return m_table; }
    const GridSource& table() const { return m_table; }
    GridSource& subTable() { return m_sub; }
    // The table the view shows: the sub-table or the main table.
    GridSource& shownTable() { return m_showingSub ? m_sub : m_table; }
    bool showingSubTable() const { return m_showingSub; }

    bool isModified() const { return m_modified; }
    QString fileName() const { return m_fileName; }
    QString subFileName() const { return m_subFileName; }

    // The save question before a command would drop the main table's unsaved changes: true when
    // the command may go on (nothing unsaved, No, or Yes and the table saved).
    bool maySetTableAside();

    // Each is abandoned (false) when the officer cancels the save question or the file dialog,
    // or the file cannot be read ("打开文件失败！"); the main table is then as it was.
    bool newTable();
    bool openTable();
    bool openSubTable();

    // Writes the main table to its file, asking for a name when it has none.
    SheetSave save();
    // Asks for a new name and writes the main table there; the name is then the table's.
    SheetSave saveAs();

    // Input boxes for the header counts and the sizes of the block's rows or columns. A size of
    // 0 or below, or a cancelled box, changes nothing.
    void askHeaderRows();
    void askHeaderColumns();
    void askRowHeight(const GridBlock& block);
    void askColumnWidth(const GridBlock& block);

    // The column merge from the sub-table into the main table's column; shows the main table
    // again. Without a sub-table the officer is told to choose one first.
    bool mergeFromSubTable(int column);

signals:
    // The view must show shownTable() anew.
    void shownTableChanged();
    // The modified flag or a file name changed (the window's caption says which table is shown).
    void stateChanged();

private:
    std::optional<QString> chooseFileToOpen(const QString& start);
    SheetSave writeTo(const QString& path);
    void markModified();
    void setModified(bool modified);
    void show(bool sub);
    QString startDirectory() const;

    Session& m_session;
    GridSource m_table;
    GridSource m_sub;
    QString m_fileName;
    QString m_subFileName;
    bool m_modified = false;
    bool m_showingSub = false;
};
