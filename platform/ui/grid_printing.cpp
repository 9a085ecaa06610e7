/*
 * Prints a grid source on a paged device by measuring, paginating and then painting. printGrid()
 * builds a GridPainter, which turns the source's column widths and merged blocks into pixel
 * positions and a lookup table, and asks it for the row heights. paginateRows() splits the body
 * rows by height alone, without regard to merged blocks. paintPage() then gets the header rows
 * plus one page's body rows and draws the part of a merged block that falls on that page.
 * Positions are computed unscaled; a scale set on the painter shrinks a grid that is too wide.
 */
#include "platform/ui/grid_printing.h"

#include "platform/grid_source.h"
#include "platform/ui/grid_style.h"

#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

// A printed row: a source row, or 0 for the caption row.
struct PrintRow
{
    int row;
    double height;
};

// The row takes the upper 32 bits and the column the lower, so two cells cannot share a key: row
// 2, column 3 gives 0x0000000200000003. Casting the column to quint32 keeps a negative value from
// spreading its sign bits into the row's half.
quint64 cellKey(int row, int column)
{
    return (quint64(quint32(row)) << 32) | quint32(column);
}

// Holds references to the source and the captions, so both must outlive it. The sizes are read in
// the constructor alone.
class GridPainter
{
public:
    GridPainter(const GridSource& source, const QStringList& captions, const GridPrintSizes& sizes,
                double dotsPerInch)
        : m_source(source), m_captions(captions), m_dpi(dotsPerInch)
    {
        const int columns = source.columnCount();
        // One entry more than there are columns: entry column - 1 is the left edge of a 1-based
        // column, and the last entry is the grid's right edge. Two columns of 250 tenths at 254
        // dpi give 0, 250, 500.
        m_columnLeft.reserve(columns + 1);
        double x = 0;
        for (int column = 1; column <= columns; ++column) {
            m_columnLeft.append(x);
            const int width = source.columnWidth(column);
            x += toPixels(width > 0 ? width : sizes.defaultColumnWidth);
        }
        m_columnLeft.append(x);
        m_defaultRowHeight = toPixels(sizes.defaultRowHeight);

        // Maps each covered cell to its block's index in m_merges. Where blocks overlap, insert()
        // replaces the earlier entry, so the cell belongs to the later block.
        const QVector<GridBlock> merges = source.merges();
        for (int i = 0; i < merges.size(); ++i) {
            const GridBlock& block = merges.at(i);
            for (int r = block.row; r < block.row + block.rows; ++r)
                for (int c = block.column; c < block.column + block.columns; ++c)
                    m_merged.insert(cellKey(r, c), i);
        }
        m_merges = merges;
    }

    double width() const { return m_columnLeft.isEmpty() ? 0 : m_columnLeft.last(); }

    double rowHeight(int row) const
    {
        // Row 0 is the caption row, which the source knows nothing about, so it gets the default
        // height.
        const int height = row > 0 ? m_source.rowHeight(row) : 0;
        return height > 0 ? toPixels(height) : m_defaultRowHeight;
    }

    void paintPage(QPainter& painter, const QVector<PrintRow>& rows) const
    {
        QVector<double> top;
        top.reserve(rows.size());
        double y = 0;
        for (const PrintRow& row : rows) {
            top.append(y);
            y += row.height;
        }
        const int columns = m_source.columnCount();
        for (int i = 0; i < rows.size(); ++i) {
            const int row = rows.at(i).row;
            for (int column = 1; column <= columns; ++column) {
                const auto merged =
                    row > 0 ? m_merged.constFind(cellKey(row, column)) : m_merged.constEnd();
                if (merged == m_merged.constEnd()) {
                    paintCell(painter, row, column,
                              QRectF(m_columnLeft.at(column - 1), top.at(i),
                                     m_columnLeft.at(column) - m_columnLeft.at(column - 1),
                                     rows.at(i).height));
                    continue;
                }
                const GridBlock& block = m_merges.at(*merged);
                // A merged block is drawn once per page, from the first of its rows on the page,
                // over its rows that follow on the same page.
                const bool firstOnPage = i == 0 || !block.contains(rows.at(i - 1).row, column);
                if (column != block.column || !firstOnPage)
                    continue;
                // For a block of rows 4 to 7 on a page whose body starts at row 6, this adds up
                // rows 6 and 7. The cell is still painted as row 4, so the block's text and style
                // appear again on the second page.
                double height = 0;
                for (int j = i; j < rows.size() && block.contains(rows.at(j).row, column); ++j)
                    height += rows.at(j).height;
                // A block that reaches past the last column is cut there, which keeps the index
                // into m_columnLeft in range.
                const int lastColumn = qMin(columns, block.column + block.columns - 1);
                paintCell(painter, block.row, block.column,
                          QRectF(m_columnLeft.at(column - 1), top.at(i),
                                 m_columnLeft.at(lastColumn) - m_columnLeft.at(column - 1),
                                 height));
            }
        }
    }

private:
    // An inch is 254 tenths of a millimetre, so 60 tenths at 300 dpi give about 70.9. The fraction
    // is kept so that rounding does not add up across columns and rows.
    double toPixels(int tenths) const { return tenths * m_dpi / 254.0; }

    void paintCell(QPainter& painter, int row, int column, const QRectF& rect) const
    {
        const bool captionRow = row == 0;
        const bool caption =
            captionRow || row <= m_source.headerRows() || column <= m_source.headerColumns();
        // The caption row takes a default style and its text from m_captions; columns beyond the
        // end of that list stay blank.
        const CellStyle style = captionRow ? CellStyle() : m_source.style(row, column);
        const QString text =
            captionRow ? (column - 1 < m_captions.size() ? m_captions.at(column - 1) : QString())
                       : m_source.cellText(row, column);

        // A colour named by the style wins over the caption grey. The grey is fixed here, so it
        // does not depend on the desktop palette as gridstyle::captionBackground() does.
        QColor background = gridstyle::color(style.background);
        if (!background.isValid() && caption)
            background = QColor(0xEE, 0xEE, 0xEE);
        if (background.isValid())
            painter.fillRect(rect, background);

        const QColor foreground = gridstyle::color(style.foreground);
        painter.setPen(QPen(foreground.isValid() ? foreground : QColor(Qt::black)));
        const double padding = toPixels(8);
        const Qt::Alignment fallback = caption ? Qt::Alignment(Qt::AlignCenter)
                                               : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
        painter.drawText(rect.adjusted(padding, 0, -padding, 0),
                         int(gridstyle::alignment(style.alignment, fallback)), text);

        // The text pen is replaced by a black one 0.2 mm wide, which drawDiagonals() uses too. No
        // brush is set on the painter, so drawRect() outlines the cell without covering its text.
        painter.setPen(QPen(QColor(Qt::black), toPixels(2)));
        if (style.diagonal != 0)
            gridstyle::drawDiagonals(painter, rect, style.diagonal);
        painter.drawRect(rect);
    }

    const GridSource& m_source;
    const QStringList& m_captions;
    double m_dpi;
    QVector<double> m_columnLeft;
    double m_defaultRowHeight = 0;
    QHash<quint64, int> m_merged;
    QVector<GridBlock> m_merges;
};

} // namespace

QVector<PrintedPage> paginateRows(const QVector<double>& bodyRowHeights, int firstBodyRow,
                                  double headerHeight, double pageHeight)
{
    QVector<PrintedPage> pages;
    const double room = pageHeight - headerHeight;
    int i = 0;
    const int count = int(bodyRowHeights.size());
    while (i < count) {
        const int first = i;
        // The first row of a page is taken without a check, so the loop advances even when the row
        // is taller than the room. With a room of 90, rows of 40, 40 and 40 starting at row 3 give
        // pages 3–4 and 5–5.
        double used = bodyRowHeights.at(i++);
        while (i < count && used + bodyRowHeights.at(i) <= room)
            used += bodyRowHeights.at(i++);
        pages.append({firstBodyRow + first, firstBodyRow + i - 1});
    }
    if (pages.isEmpty())
        pages.append({firstBodyRow, firstBodyRow - 1});
    return pages;
}

int printGrid(const GridSource& source, const QStringList& captions, const GridPrintSizes& sizes,
              QPagedPaintDevice& device)
{
    const double dpi = device.logicalDpiY();
    const GridPainter grid(source, captions, sizes, dpi);
    const QRectF page = device.pageLayout().paintRectPixels(int(dpi));
    const double width = grid.width();
    // Only shrinks: a grid 2000 wide on a page 1000 wide gets 0.5, a narrower one keeps 1.0.
    const double scale = width > page.width() && width > 0 ? page.width() / width : 1.0;

    QVector<PrintRow> header;
    double headerHeight = 0;
    if (!captions.isEmpty())
        header.append({0, grid.rowHeight(0)});
    const int headerRows = qMin(source.headerRows(), source.rowCount());
    for (int row = 1; row <= headerRows; ++row)
        header.append({row, grid.rowHeight(row)});
    for (const PrintRow& row : header)
        headerHeight += row.height;

    QVector<double> bodyHeights;
    bodyHeights.reserve(qMax(0, source.rowCount() - headerRows));
    for (int row = headerRows + 1; row <= source.rowCount(); ++row)
        bodyHeights.append(grid.rowHeight(row));
    // Row heights are unscaled, so the page height is converted to the same units: at scale 0.5 a
    // page 1400 high holds 2800 units of rows.
    const QVector<PrintedPage> pages =
        paginateRows(bodyHeights, headerRows + 1, headerHeight, page.height() / scale);

    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    painter.scale(scale, scale);
    // begin() has already opened the first page, so newPage() is called just before the later
    // ones.
    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0)
            device.newPage();
        QVector<PrintRow> rows = header;
        // bodyHeights starts at row headerRows + 1, hence the offset. For the header-only page
        // lastRow is below firstRow and the loop adds nothing.
        for (int row = pages.at(p).firstRow; row <= pages.at(p).lastRow; ++row)
            rows.append({row, bodyHeights.at(row - headerRows - 1)});
        grid.paintPage(painter, rows);
    }
    painter.end();
    return int(pages.size());
}
