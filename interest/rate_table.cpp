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
        if (dateCell.isEmpty() || rateCell.isEmpty())
            break;
        table.rows.append({textToDate(dateCell).date(), float(textToNumber(rateCell))});
    }
    return table;
}

QString rateTablePath(const QString& dataDir, const QString& name)
{
    return name.isEmpty() ? QString() : QDir(dataDir).filePath(name);
}

namespace {

RateTable readRateTableFile(const QString& path)
{
    GridSource grid;
    if (!grid.load(path))
        return {};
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

RateTable RateTableCache::table(const QString& dataDir, const QString& name)
{
    const QString path = rateTablePath(dataDir, name);
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.isFile()) {
        m_entries.remove(path);
        return {};
    }
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    const auto found = m_entries.constFind(path);
    if (found != m_entries.constEnd() && found->modified == modified && found->size == size)
        return found->table;
    ++m_loads;
    Entry entry{modified, size, readRateTableFile(path)};
    m_entries.insert(path, entry);
    return entry.table;
}
