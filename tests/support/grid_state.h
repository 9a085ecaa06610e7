/*
 * Turns a grid into lines of text for comparison: first its size and header counts, then the
 * column widths, then row by row the heights, cell texts and styles, and last the merged blocks. A
 * test can compare two grids as strings, and a mismatch shows which cell or property differs.
 */
#pragma once

#include "platform/grid_source.h"

#include <QString>
#include <QStringList>

// Everything a grid table shows through its interface, as one text: two tables are equal when
// their texts are. Only cells that differ from blank are listed, so big empty tables stay short.
inline QString gridState(const GridSource& grid)
{
    QStringList lines;
    // Written even for a blank grid, so two empty tables of different sizes still differ.
    lines << QStringLiteral("size %1x%2 headers %3,%4")
                 .arg(grid.rowCount())
                 .arg(grid.columnCount())
                 .arg(grid.headerRows())
                 .arg(grid.headerColumns());
    // Rows and columns count from 1. A width or height of 0 is left out, as if not set.
    for (int c = 1; c <= grid.columnCount(); ++c) {
        if (grid.columnWidth(c) != 0)
            lines << QStringLiteral("width %1=%2").arg(c).arg(grid.columnWidth(c));
    }
    for (int r = 1; r <= grid.rowCount(); ++r) {
        if (grid.rowHeight(r) != 0)
            lines << QStringLiteral("height %1=%2").arg(r).arg(grid.rowHeight(r));
        for (int c = 1; c <= grid.columnCount(); ++c) {
            // The text is filled in last, so a marker such as %1 inside it is not replaced by a
            // later argument.
            const QString text = grid.cellText(r, c);
            if (!text.isEmpty())
                lines << QStringLiteral("text %1,%2=%3").arg(r).arg(c).arg(text);
            const CellStyle s = grid.style(r, c);
            if (!s.isDefault()) {
                lines << QStringLiteral("style %1,%2=%3/%4/%5/%6/%7/%8")
                             .arg(r)
                             .arg(c)
                             .arg(s.alignment)
                             .arg(int(s.format))
                             .arg(s.cellType)
                             .arg(s.diagonal)
                             .arg(s.background, 0, 16)
                             .arg(s.foreground, 0, 16);
            }
        }
    }
    // Blocks are listed in the order the grid returns them, so the same merges in another order
    // give a different text.
    for (const GridBlock& b : grid.merges())
        lines << QStringLiteral("merge %1,%2 %3x%4")
                     .arg(b.row)
                     .arg(b.column)
                     .arg(b.rows)
                     .arg(b.columns);
    return lines.join(QLatin1Char('\n'));
}
