/*
 * Turns grid files into rate tables, either afresh through readRateTable or through
 * RateTableCache, which keeps parsed tables by path. Both ways end in readRateTableFile and
 * rateTableFromGrid, so they read a file by the same rules. Inside a pass the cache answers
 * repeated names from pointers into its kept entries.
 */
#include "interest/rate_table.h"

#include "data/values.h"
#include "platform/grid_source.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kDateColumn = 1;
constexpr int kRateColumn = 3;

} // namespace

RateTable rateTableFromGrid(const GridSource& grid)
{
    RateTable table;
    for (int row = 1; row <= grid.rowCount(); ++row) {
        const QString dateCell = grid.cellText(row, kDateColumn);
        const QString rateCell = grid.cellText(row, kRateColumn);
        // The first gap ends the table: with row 3 lacking its rate, rows 1 and 2 are kept and a
        // complete row 4 is ignored.
        if (dateCell.isEmpty() || rateCell.isEmpty())
            break;
        table.rows.append({textToDate(dateCell).date(), float(textToNumber(rateCell))});
    }
    return table;
}

QString damagedRateTableText(const QString& name)
{
    return name + QStringLiteral("已损坏，无法读取");
}

QString rateTablePath(const QString& dataDir, const QString& name)
{
    return name.isEmpty() ? QString() : QDir(dataDir).filePath(name);
}

namespace {

RateTable readRateTableFile(const QString& path)
{
    GridSource grid;
    if (!grid.load(path)) {
        RateTable unreadable;
        unreadable.damaged = true;
        return unreadable;
    }
    return rateTableFromGrid(grid);
}

} // namespace

RateTable readRateTable(const QString& dataDir, const QString& name)
{
    const QString path = rateTablePath(dataDir, name);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    return readRateTableFile(path);
}

const RateTable& RateTableCache::table(const QString& dataDir, const QString& name)
{
    static const RateTable none;
    if (name.isEmpty())
        return none;
    if (!m_inPass)
        return lookUp(rateTablePath(dataDir, name));
    // The pass map is keyed by name alone, so pointers found under another directory must go
    // first.
    if (dataDir != m_passDir) {
        m_passTables.clear();
        m_passDir = dataDir;
    }
    const auto found = m_passTables.find(name);
    if (found != m_passTables.end())
        return *found->second;
    const RateTable& rows = lookUp(rateTablePath(dataDir, name));
    // A missing file is remembered too, as a pointer to the static empty table, so it stays
    // missing until the pass ends.
    m_passTables.emplace(name, &rows);
    return rows;
}

const RateTable& RateTableCache::lookUp(const QString& path)
{
    static const RateTable none;
    ++m_checks;
    const QFileInfo info(path);
    if (!info.isFile()) {
        m_entries.erase(path);
        return none;
    }
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    // A new entry starts with size -1, which no file has, so the first lookup always reads the
    // file.
    Entry& entry = m_entries[path];
    if (entry.size != size || entry.modified != modified) {
        ++m_loads;
        entry = Entry{modified, size, readRateTableFile(path)};
    }
    return entry.table;
}

void RateTableCache::beginPass()
{
    m_inPass = true;
    m_passTables.clear();
}

// Only the pass pointers go; the parsed tables stay for later lookups.
void RateTableCache::endPass()
{
    m_inPass = false;
    m_passTables.clear();
}

void RateTableCache::clear()
{
    // These pointers lead into m_entries, so neither map may be emptied without the other.
    m_passTables.clear();
    m_entries.clear();
}
