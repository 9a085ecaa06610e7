#pragma once

#include <QStringList>
#include <QVector>

class GridSource;
class QPagedPaintDevice;

// The sizes a cell gets on paper when the source leaves its width or height at the default,
// in tenths of a millimetre.
struct GridPrintSizes
{
    int defaultColumnWidth = 250;
    int defaultRowHeight = 60;
};

// The body rows of one printed page, first to last inclusive; the header rows are repeated above
// them on every page.
struct PrintedPage
{
    int firstRow = 0;
    int lastRow = -1;

    bool operator==(const PrintedPage& other) const
    {
        return firstRow == other.firstRow && lastRow == other.lastRow;
    }
};

// Splits the body rows, whose heights are given in order starting with row firstBodyRow, into
// pages that hold the header and as many whole rows as fit below it. A row taller than the room
// on an empty page gets a page of its own (it is cut at the page's edge), so every row is printed.
// Without body rows there is one page with the header alone.
QVector<PrintedPage> paginateRows(const QVector<double>& bodyRowHeights, int firstBodyRow,
                                  double headerHeight, double pageHeight);

// Draws the source on the device's pages: the caption row (when captions are given), the header
// rows repeated at the top of every page, the body rows paginated below them, merged blocks as one
// cell, colours, alignment and diagonal lines as on screen. A grid wider than the page is scaled
// down to the page's width. Returns the number of pages drawn.
int printGrid(const GridSource& source, const QStringList& captions, const GridPrintSizes& sizes,
              QPagedPaintDevice& device);
