#pragma once

#include "platform/grid_source.h"

#include <QDialog>

class GridView;
class QLabel;
class QPushButton;
class Session;

// The rate-table editor (menu "&{.利率调整"), modal over the main window. It opens "利率表1"
// from the data directory when that file exists, otherwise a blank table of 12 rows and 4
// columns. Column 1 holds the execution dates (date-time input: "20080808" becomes
// "2008年8月8日"), column 3 the monthly rates in per mille (float input); column 2 is unused and
// further columns are free remarks. The three captions are labels above columns 1, 3 and 4.
//
// "打开" loads a chosen file and captions the window with its name; "添加一行" appends a row;
// "删去一行" deletes the last row; "保存表格" saves to a chosen file and closes the editor.
// Cancelling a file dialog does nothing: the editor stays as it was, with the officer's edits.
// A file that cannot be read leaves the table as it was, without a message; a table that cannot
// be saved is reported and the editor stays open.
class RateTableEditor : public QDialog
{
    Q_OBJECT

public:
    explicit RateTableEditor(Session& session, QWidget* parent = nullptr);
    ~RateTableEditor() override;

    GridView* grid() const { return m_grid; }
    GridSource& table() { return m_table; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* addRowButton() const { return m_addRow; }
    QPushButton* deleteRowButton() const { return m_deleteRow; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* noteLabel() const { return m_note; }
    // The captions over columns 1, 3 and 4.
    QList<QLabel*> captionLabels() const;

    void openTable();
    void addRow();
    void deleteRow();
    void saveTable();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Column 1 of every row takes dates, column 3 rates.
    void applyInputFormats();
    // Columns fill the grid's width and the captions stand over theirs.
    void fitColumns();
    // Where the file dialogs start: the data directory, with the file name "利率表?".
    QString dialogStart() const;

    Session& m_session;
    GridSource m_table;
    QWidget* m_captionStrip;
    QLabel* m_dateCaption;
    QLabel* m_rateCaption;
    QLabel* m_remarkCaption;
    GridView* m_grid;
    QLabel* m_note;
    QPushButton* m_open;
    QPushButton* m_addRow;
    QPushButton* m_deleteRow;
    QPushButton* m_save;
};
