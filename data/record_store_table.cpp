// One open table of the record store: its connection, the cursor over its records and the order
// of its rows as loaded from the file.

#include "data/record_store.h"
#include "data/record_store_internal.h"

#include <atomic>

using namespace sqlite_util;

// Keeps an open table readable by record number. The list of row ids holds the order, so record n
// is entry n - 1, and a single statement walking up the row ids fetches the fields. That list and
// the count come from the file on each reload, which also drops prepared statements and the
// cursor. Holds on the whole table are counted, and the cache stays enlarged until the last one is
// released.
quint64 record_store_detail::nextOpening()
{
    static std::atomic<quint64> openings{0};
    return ++openings;
}

bool record_store_detail::stepToRow(Statement& walk, qint64 id, bool tryNext, int* rc)
{
    if (tryNext) {
        *rc = sqlite3_step(walk.get());
        if (*rc == SQLITE_ROW && sqlite3_column_int64(walk.get(), 0) == id)
            return true;
    }
    // A step that failed or met another row ends up here too. The walk restarts at the first row
    // id not below the wanted one, so a missing id lands on a later row or on none, and the result
    // is false.
    walk.reset();
    sqlite3_bind_int64(walk.get(), 1, id);
    *rc = sqlite3_step(walk.get());
    return *rc == SQLITE_ROW && sqlite3_column_int64(walk.get(), 0) == id;
}

void RecordStore::Table::closeConnection()
{
    // Statements go before the connection: sqlite3_close_v2 would keep it alive until the last of
    // them is finalised.
    cursor.finalize();
    writeStatements.clear();
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
    cursorRow = 0;
}

bool RecordStore::Table::ensureRow(QString* error)
{
    if (position < 1 || position > count)
        return false;
    if (cursorRow == position)
        return true;
    if (!cursor.isValid()) {
        const QByteArray sql = "SELECT rowid, del, " + layout.columnList() +
                               " FROM tb_records WHERE rowid >= ?1 ORDER BY rowid";
        if (!cursor.prepare(db, sql)) {
            *error = lastMessage(db);
            return false;
        }
    }
    const qint64 id = rows[size_t(position - 1)];
    int rc = SQLITE_DONE;
    // The cursor runs by row id, not by record number. With ids 1, 2, 9, 3, going from record 3 to
    // 4 seeks at once because 3 is below 9; going from 2 to 3 steps onto id 3, sees it is not 9
    // and seeks.
    const bool next =
        cursorRow != 0 && cursorRow + 1 == position && id > rows[size_t(cursorRow - 1)];
    if (!record_store_detail::stepToRow(cursor, id, next, &rc)) {
        *error = rc == SQLITE_ROW || rc == SQLITE_DONE
                     ? QStringLiteral("记录 %1 缺失，数据表已损坏").arg(position)
                     : QStringLiteral("读记录 %1 失败：%2").arg(position).arg(lastMessage(db));
        invalidateCursor();
        return false;
    }
    cursorRow = position;
    return true;
}

bool RecordStore::Table::reloadState(QString* error)
{
    noteAllChanged();
    invalidateCursor();
    writeStatements.clear();
    return layout.load(db, error) && loadOrder(error);
}

bool RecordStore::Table::loadOrder(QString* error)
{
    rows.clear();
    Statement list;
    if (!list.prepare(db, "SELECT rowid FROM tb_records ORDER BY " + layout.orderColumn())) {
        *error = lastMessage(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(list.get())) == SQLITE_ROW)
        rows.push_back(sqlite3_column_int64(list.get(), 0));
    if (rc != SQLITE_DONE) {
        *error = lastMessage(db);
        return false;
    }
    // In the old layout the row ids are the record numbers themselves.
    if (!layout.isCurrentVersion() && !rows.empty() &&
        (rows.front() != 1 || rows.back() != qint64(rows.size()))) {
        *error = QStringLiteral("记录编号不连续，文件已损坏");
        return false;
    }
    count = int(rows.size());
    return true;
}

quint64 RecordStore::holdWholeTable()
{
    Table* table = currentTable();
    if (!table)
        return 0;
    if (table->wholeTableHolds++ == 0)
        setCacheKb(table->db, wholeFileCacheKb(table->path));
    return table->opening;
}

void RecordStore::releaseWholeTable(quint64 opening)
{
    // Found by opening number, since another table may have become current after the hold was
    // taken.
    for (const auto& table : m_tables) {
        if (table->opening == opening && table->wholeTableHolds > 0 &&
            --table->wholeTableHolds == 0)
            setCacheKb(table->db, kUsualCacheKb);
    }
}
