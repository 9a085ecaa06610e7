/*
 * Presents a sheet as a read-only table with one extra row on top, headed "导入为", for which the
 * model itself supplies no cell data. Sheet row 0 therefore appears as model row 1. The heading
 * row is kept as a 0-based sheet index, while problems are keyed by the 1-based row, with column
 * -1 for the row as a whole. The sheet is only pointed to, so it must outlive its use here, and
 * setting it clears the problems, which have to be set afterwards.
 */
#include "loans/ui/sheet_preview_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>

namespace {

const QColor kHeadingColor(0xE8, 0xE8, 0xE8);
const QColor kProblemColor(0xFF, 0xD0, 0xD0);

// "A" … "Z", "AA" …: the spreadsheet's own names of its columns.
QString columnName(int column)
{
    // There is no zero digit, hence the n - 1 in each step. Column 27 gives n = 28: 27 % 26 = 1 is
    // "B", then n = 1 gives "A", making "AB".
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

} // namespace

SheetPreviewModel::SheetPreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void SheetPreviewModel::setSheet(const sheet::Sheet* sheet)
{
    beginResetModel();
    m_sheet = sheet;
    m_columns = 0;
    // Rows may differ in length; the widest one sets the column count.
    if (sheet) {
        for (const sheet::Row& row : sheet->rows)
            m_columns = std::max(m_columns, int(row.size()));
    }
    m_problems.clear();
    endResetModel();
}

void SheetPreviewModel::setHeadingRow(int row)
{
    // A value of -1 matches no sheet row and so marks none.
    m_headingRow = row;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, std::max(0, m_columns - 1)));
}

void SheetPreviewModel::setProblems(const std::vector<bookimport::Problem>& problems)
{
    m_problems.clear();
    for (const bookimport::Problem& problem : problems) {
        // Several problems at one place are joined into one tooltip, a line for each.
        QString& texts = m_problems[{problem.row, problem.column}];
        texts += (texts.isEmpty() ? QString() : QStringLiteral("\n")) + problem.text;
    }
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, std::max(0, m_columns - 1)));
        // Problems of a whole row show in the vertical header, which dataChanged does not cover.
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }
}

int SheetPreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_sheet ? 0 : int(m_sheet->rows.size()) + 1;
}

int SheetPreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant SheetPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!m_sheet || !index.isValid() || index.row() == 0)
        return {};
    const int sheetRow = index.row();
    const sheet::Row& cells = m_sheet->rows[size_t(sheetRow - 1)];
    switch (role) {
    case Qt::DisplayRole:
        // A row shorter than the widest one shows empty text past its end.
        return index.column() < int(cells.size())
                   ? bookimport::cellText(cells[size_t(index.column())])
                   : QString();
    case Qt::BackgroundRole:
        // Tested before the heading, so a problem cell in the heading row keeps the problem
        // colour.
        if (m_problems.contains({sheetRow, index.column()}))
            return QBrush(kProblemColor);
        if (sheetRow - 1 == m_headingRow)
            return QBrush(kHeadingColor);
        return {};
    case Qt::FontRole:
        if (sheetRow - 1 == m_headingRow) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ToolTipRole: {
        const auto found = m_problems.constFind({sheetRow, index.column()});
        return found == m_problems.constEnd() ? QVariant() : QVariant(*found);
    }
    default:
        return {};
    }
}

QVariant SheetPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(columnName(section)) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // The section number is already the 1-based sheet row, because the extra row takes section
        // 0.
        return section == 0 ? QStringLiteral("导入为") : QString::number(section);
    case Qt::ForegroundRole:
        return section > 0 && m_problems.contains({section, -1}) ? QBrush(Qt::red) : QVariant();
    case Qt::ToolTipRole: {
        const auto found = m_problems.constFind({section, -1});
        return found == m_problems.constEnd() ? QVariant() : QVariant(*found);
    }
    default:
        return {};
    }
}
