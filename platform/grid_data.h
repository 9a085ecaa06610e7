#pragma once

#include "platform/grid_source.h"
#include "platform/style_runs.h"

#include <QStringList>
#include <QVector>
#include <vector>

// Everything a grid table holds, as GridSource keeps it and the grid file stores it.
struct GridData
{
    int rows = 0;
    int columns = 0;
    int headerRows = 0;
    int headerColumns = 0;
    // One list per row. A row may be shorter than the column count; its missing cells are empty.
    std::vector<QStringList> texts;
    std::vector<int> widths;       // per column, tenths of a millimetre, 0 the default
    std::vector<int> heights;      // per row, likewise
    std::vector<StyleRuns> styles; // per column
    QVector<GridBlock> merges;     // disjoint blocks of at least two cells inside the table
};
