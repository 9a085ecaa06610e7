/*
 * Stores a column's styles as a sorted map from first row to style, so a lookup finds the nearest
 * entry at or before a row. Each edit works on the map keys and ends in coalesce, which removes
 * entries made redundant at the edges of the edit. That keeps neighbouring runs different and lets
 * a column that turns plain again become empty.
 */
#include "platform/style_runs.h"

#include <iterator>
#include <vector>

bool CellStyle::operator==(const CellStyle& other) const
{
    return alignment == other.alignment && format == other.format && cellType == other.cellType &&
           diagonal == other.diagonal && background == other.background &&
           foreground == other.foreground;
}

bool CellStyle::isDefault() const
{
    return *this == CellStyle();
}

CellStyle StyleRuns::style(int row) const
{
    // upper_bound finds the first run starting after the row, so the run before it holds the row.
    auto it = m_runs.upper_bound(row);
    if (it == m_runs.begin())
        return {};
    return std::prev(it)->second;
}

void StyleRuns::apply(int first, int count, const std::function<void(CellStyle&)>& change)
{
    const int end = first + count;
    // Split the runs at both edges so that the change stays inside the rows given.
    const CellStyle afterEnd = style(end);
    const CellStyle atFirst = style(first);
    // With runs 2:A and 5:default, changing row 3 to B adds entries at 3 and 4, giving 2:A, 3:B,
    // 4:A, 5:default.
    m_runs[end] = afterEnd;
    m_runs[first] = atFirst;
    for (auto it = m_runs.find(first); it != m_runs.end() && it->first < end; ++it)
        change(it->second);
    coalesce(first, end);
}

void StyleRuns::insertRows(int position, int count)
{
    if (m_runs.empty())
        return;
    // Inserting may cut a run in two, so its style is read before the keys move. With 3:A and
    // 6:default, inserting 2 rows at 4 gives 3:A, 4:default, 6:A, 8:default.
    const CellStyle shifted = style(position);
    // Move the largest keys first so that no moved key meets one not yet moved.
    std::vector<int> keys;
    for (auto it = m_runs.lower_bound(position); it != m_runs.end(); ++it)
        keys.push_back(it->first);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        auto node = m_runs.extract(*key);
        node.key() += count;
        m_runs.insert(std::move(node));
    }
    m_runs[position] = CellStyle();
    m_runs[position + count] = shifted;
    coalesce(position, position + count);
}

void StyleRuns::deleteRows(int position, int count)
{
    if (m_runs.empty())
        return;
    const int end = position + count;
    // The style of the first surviving row is read before the erase, since the entry giving it may
    // lie among the deleted rows.
    const CellStyle afterEnd = style(end);
    m_runs.erase(m_runs.lower_bound(position), m_runs.lower_bound(end));
    auto it = m_runs.lower_bound(end);
    while (it != m_runs.end()) {
        // Going upwards, each key lands in space already vacated. The iterator steps on before its
        // node is extracted.
        auto node = m_runs.extract(it++);
        node.key() -= count;
        m_runs.insert(std::move(node));
    }
    m_runs[position] = afterEnd;
    coalesce(position, position);
}

bool StyleRuns::assign(std::map<int, CellStyle> runs)
{
    // The map already sorts its keys, so checking the first key and the last style is enough. On
    // failure the present runs stay untouched.
    if (!runs.empty() && (runs.begin()->first < 1 || !runs.rbegin()->second.isDefault()))
        return false;
    m_runs = std::move(runs);
    if (!m_runs.empty())
        coalesce(m_runs.begin()->first, m_runs.rbegin()->first);
    return true;
}

void StyleRuns::coalesce(int from, int to)
{
    auto it = m_runs.lower_bound(from);
    // With no earlier entry the comparison is against the default style, so a leading default run
    // is dropped too.
    CellStyle previous = it == m_runs.begin() ? CellStyle() : std::prev(it)->second;
    while (it != m_runs.end() && it->first <= to) {
        if (it->second == previous) {
            it = m_runs.erase(it);
        } else {
            previous = it->second;
            ++it;
        }
    }
}
