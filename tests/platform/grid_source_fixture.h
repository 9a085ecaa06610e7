#pragma once

// What the grid table's tests share: a feed of records held in memory, a row's texts and a small
// lettered table.

#include "platform/grid_source.h"

#include <QStringList>
#include <QVector>

// A feed over records held in memory.
class ListFeed : public RecordFeed
{
public:
    explicit ListFeed(QVector<QStringList> records) : m_records(std::move(records)) {}
    bool next(QStringList* fields) override
    {
        if (m_next >= m_records.size())
            return false;
        *fields = m_records.at(m_next++);
        return true;
    }

private:
    QVector<QStringList> m_records;
    qsizetype m_next = 0;
};

inline QStringList rowTexts(const GridSource& grid, int row)
{
    QStringList texts;
    for (int c = 1; c <= grid.columnCount(); ++c)
        texts << grid.cellText(row, c);
    return texts;
}

// A 4×3 table: column 1 holds "a" to "d", row r has height 10·r, row 3 a red background in
// every column, and rows 2–3 of columns 1–2 are merged.
inline void fillLetters(GridSource& grid)
{
    grid.newTable(4, 3);
    const QStringList letters = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                 QStringLiteral("d")};
    for (int r = 1; r <= 4; ++r) {
        grid.setCellText(r, 1, letters.at(r - 1));
        grid.setRowHeight(r, 1, 10 * r);
    }
    grid.setBackground(GridBlock{3, 1, 1, 3}, 0xFFFF0000);
    grid.merge(GridBlock{2, 1, 2, 2});
}
