// One open table of the record store: its connection, the cursor over its records and the order
// of its rows as loaded from the file.

#include "data/record_store.h"
#include "data/record_store_internal.h"

#include <atomic>

using namespace sqlite_util;

quint64 record_store_detail::nextOpening()
{
    static std::atomic<quint64> openings{0};
    return ++openings;
}

void RecordStore::Table::closeConnection()
{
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
    // Most records follow each other in row id order too (one put between others is the
    // exception), so a walk first tries the cursor's next row and seeks only when it is not
    // the record wanted.
    int rc = SQLITE_DONE;
    bool found = false;
    if (cursorRow != 0 && cursorRow + 1 == position && id > rows[size_t(cursorRow - 1)]) {
        rc = sqlite3_step(cursor.get());
        found = rc == SQLITE_ROW && sqlite3_column_int64(cursor.get(), 0) == id;
    }
    if (!found) {
        cursor.reset();
        sqlite3_bind_int64(cursor.get(), 1, id);
        rc = sqlite3_step(cursor.get());
        found = rc == SQLITE_ROW && sqlite3_column_int64(cursor.get(), 0) == id;
    }
    if (!found) {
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
    for (const auto& table : m_tables) {
        if (table->opening == opening && table->wholeTableHolds > 0 &&
            --table->wholeTableHolds == 0)
            setCacheKb(table->db, kUsualCacheKb);
    }
}
