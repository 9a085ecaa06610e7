#pragma once

#include "loans/book_import_rows.h"
#include "platform/sheet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPair>

// A worksheet as the import window shows it: a first row left free for the field lists, then the
// sheet's rows numbered as the sheet numbers them, the heading row set apart and the cells with a
// problem marked, the problem as their tip. Reads the sheet where it lies; rows are drawn only
// when they are seen.
class SheetPreviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit SheetPreviewModel(QObject* parent = nullptr);

    // The sheet must outlive its showing here.
    void setSheet(const sheet::Sheet* sheet);
    void setHeadingRow(int row);
    void setProblems(const std::vector<bookimport::Problem>& problems);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const sheet::Sheet* m_sheet = nullptr;
    int m_columns = 0;
    int m_headingRow = 0;
    QHash<QPair<int, int>, QString> m_problems; // (sheet row, column) → texts; column -1: the row
};
