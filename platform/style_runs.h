#pragma once

#include "platform/grid_source.h"

#include <functional>
#include <map>

// The styles of one grid column, kept as runs: each entry starts a run of rows sharing one style
// that lasts until the next entry. Rows before the first entry have the default style, and the
// last run is always default-styled, so rows past the table (and rows appended later) are plain.
// A column whose cells all have the default style holds no entries at all.
class StyleRuns
{
public:
    CellStyle style(int row) const;

    // Changes the style of rows first … first + count − 1 (first ≥ 1, count ≥ 1).
    void apply(int first, int count, const std::function<void(CellStyle&)>& change);

    // New rows have the default style; the rows from position on keep theirs.
    void insertRows(int position, int count);
    void deleteRows(int position, int count);

    bool isPlain() const { return m_runs.empty(); }
    const std::map<int, CellStyle>& runs() const { return m_runs; }

    // Rebuilds the column from runs read back from a file: first rows ascending and ≥ 1, the
    // last run default-styled. False when the runs break these rules.
    bool assign(std::map<int, CellStyle> runs);

private:
    // Drops entries in from … to that repeat the style before them.
    void coalesce(int from, int to);

    std::map<int, CellStyle> m_runs;
};
