#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <QtGlobal>
#include <unordered_map>

class GridSource;

// One row of a rate table: from `date` on, loans bound to the table run at `rate`, a monthly rate
// in per mille (‰).
struct RateSegment
{
    QDate date;
    float rate = 0.0f;
};

// The rows of a rate table in file order. Officers keep them in ascending order of date; nothing
// checks or sorts them.
struct RateTable
{
    QVector<RateSegment> rows;
    // The file is there but could not be read (not a grid file, cut off, its counts or digest
    // wrong): no rows either, but unlike a missing table this is said to the officer.
    bool damaged = false;
};

// What the officer is told of a damaged table, by its name: "利率表1已损坏，无法读取".
QString damagedRateTableText(const QString& name);

// A rate table is a grid file in the data directory, named by the officer ("利率表1",
// "利率表2", …); a loan names its table in `sjy`. Every row of the grid is a data row:
// column 1 holds the execution date, column 3 the monthly rate in per mille; column 2 and any
// further columns are free text.

// Rows from row 1 in file order, up to but not including the first row whose column-1 or
// column-3 cell is empty text. A date that is not a date reads as the empty date (1 January of
// year 100) and a rate that is not a number reads as 0; both still count as rows.
RateTable rateTableFromGrid(const GridSource& grid);

// The path of the named table in the data directory; empty for an empty name.
QString rateTablePath(const QString& dataDir, const QString& name);

// Reads the named table from the data directory. An empty name, a missing file or a file that is
// not a readable grid file gives no rows; the last is marked damaged.
RateTable readRateTable(const QString& dataDir, const QString& name);

// Tables read once and kept, for whoever computes the interest of many loans in one pass (the
// interest forecast): one instance per pass or per owner, never shared behind the caller's back.
// Outside a pass, each lookup looks at the file's modification time and size and reads the file
// again when either changed since it was read, so a table the officer saves in between is picked
// up. Within a pass (between beginPass() and endPass()) a table is looked at only on its first
// lookup; later lookups of the same name serve the rows without touching the file, since nobody
// can save a table while one command walks the loans. A missing file gives no rows and is not
// kept; an unreadable one is kept as damaged, without rows, until it changes.
class RateTableCache
{
public:
    // The rows readRateTable(dataDir, name) would give. The reference stays valid until the next
    // lookup, clear() or the cache's end.
    const RateTable& table(const QString& dataDir, const QString& name);

    void beginPass();
    void endPass();

    // How many times a table file was parsed, and how many times one was looked at on the disk,
    // so that tests can tell a hit from a reload and a pass from per-loan checks.
    int loadCount() const { return m_loads; }
    int fileCheckCount() const { return m_checks; }

    void clear();

private:
    struct Entry
    {
        QDateTime modified;
        qint64 size = -1;
        RateTable table;
    };

    const RateTable& lookUp(const QString& path);

    // By file path. Nodes never move, so the pass may keep pointers to their tables.
    std::unordered_map<QString, Entry> m_entries;
    // Within a pass: the tables already looked at, by data directory and name.
    bool m_inPass = false;
    QString m_passDir;
    std::unordered_map<QString, const RateTable*> m_passTables;
    int m_loads = 0;
    int m_checks = 0;
};
