#pragma once

#include "loans/book_import_rows.h"
#include "platform/sheet.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class EnterChain;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QSpinBox;
class QStringListModel;
class QTableView;
class Session;
class SheetPreviewModel;

// Where the window's sheets come from: the file's name and its sheets, each read when it is
// chosen.
struct BookImportSource
{
    QString fileName;
    QStringList sheetNames;
    std::function<bool(int index, sheet::Sheet* sheet, QString* error)> read;
};

// The window of bringing a loan book in: the sheet's rows in a grid with, above each column, the
// field it fills (matched from the heading row, changeable to any field of the loan form or
// "不导入"); the heading row (detected, changeable) and the sheet; every problem by row and
// column, and how many rows will be added, refused and renamed. "导入" adds the accepted rows;
// "保存有问题的行" writes the refused ones as CSV. Enter moves on from box to box, Esc closes.
class BookImportWindow : public QDialog
{
    Q_OBJECT

public:
    // The ledger must be the session's current table.
    BookImportWindow(Session& session, BookImportSource source, QWidget* parent = nullptr);
    ~BookImportWindow() override;

    // True once loans were added; the main window then shows them.
    bool imported() const { return m_imported; }

    const bookimport::RowCheck& check() const { return m_check; }
    const std::vector<bookimport::Column>& columns() const { return m_columns; }
    int headingRow() const { return m_headingRow; }
    // Chooses the field of column (0 for "不导入") as the officer does in its list.
    void chooseField(int column, int field);
    void chooseHeadingRow(int row);

private:
    void loadSheet(int index);
    void headingRowChosen(int row);
    void fieldChosen(int column);
    void buildFieldLists();
    void recheck();
    void showProblem(const QModelIndex& index);
    void importRows();
    void saveRefused();

    Session& m_session;
    BookImportSource m_source;
    bookimport::LedgerView m_ledger;
    sheet::Sheet m_sheet;
    int m_headingRow = 0;
    std::vector<bookimport::Column> m_columns;
    bookimport::RowCheck m_check;
    bool m_imported = false;

    QComboBox* m_sheets = nullptr;
    QLabel* m_sheetLabel = nullptr;
    QSpinBox* m_heading = nullptr;
    QTableView* m_grid = nullptr;
    SheetPreviewModel* m_model = nullptr;
    std::vector<QComboBox*> m_fieldLists;
    QListView* m_problems = nullptr;
    QStringListModel* m_problemTexts = nullptr;
    std::vector<std::pair<int, int>> m_listedCells; // sheet row and column of each listed line
    QLabel* m_counts = nullptr;
    QPushButton* m_importButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    EnterChain* m_chain = nullptr;
};
