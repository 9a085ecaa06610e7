// Record identities and the trail of changes kept beside the records.

#include "data/record_store.h"
#include "data/record_store_internal.h"

#include <algorithm>

using namespace record_store_detail;
using namespace sqlite_util;

namespace record_store_detail {

// Gives records an identity that outlasts their position and logs changes under it. The identity
// is the row id, which the list of rows maps to and from record numbers. Trail rows can outlive
// the record they name, so the id for a new record is checked against them: with 12 the highest in
// the trail and 10 among the records it is 13, while 0 leaves the choice to the engine. The trail
// table is made when a row is added, and reading a table without one succeeds with no rows.
bool freshRecordId(sqlite3* db, qint64* id, QString* error)
{
    *id = 0;
    if (!hasTable(db, "tb_trail"))
        return true;
    Statement stmt;
    if (!stmt.prepare(db, "SELECT (SELECT max(record) FROM tb_trail), "
                          "(SELECT max(id) FROM tb_records)") ||
        sqlite3_step(stmt.get()) != SQLITE_ROW) {
        *error = lastMessage(db);
        return false;
    }
    const qint64 named = sqlite3_column_int64(stmt.get(), 0);
    if (named > sqlite3_column_int64(stmt.get(), 1))
        *id = named + 1;
    return true;
}

} // namespace record_store_detail

qint64 RecordStore::recordId() const
{
    const Table* table = m_current;
    if (!table || table->position < 1 || table->position > table->count)
        return 0;
    // Position count + 1, just past the end, is a legal state but has no id, hence the range check
    // above.
    return table->rows[size_t(table->position - 1)];
}

int RecordStore::recordWithId(qint64 id) const
{
    const Table* table = m_current;
    if (!table || id <= 0)
        return 0;
    // The ids stand in record order, not sorted, so the search is linear. A hit at index 4 is
    // record 5, and 0 means not found.
    const auto at = std::find(table->rows.begin(), table->rows.end(), id);
    return at == table->rows.end() ? 0 : int(at - table->rows.begin()) + 1;
}

qint64 RecordStore::addTrailRow(qint64 at, qint64 record, const QByteArray& body)
{
    // Trail rows are no records: readers of the records need not read them again.
    Table* table = currentTable();
    if (!table || isReadOnly(table, &m_error))
        return 0;
    table->invalidateCursor();
    // The rows of one record are found through the index, newest first. A table that never had a
    // trail gets it here, inside the caller's transaction, so it is there whenever a row is.
    if (!exec(table->db, "CREATE TABLE IF NOT EXISTS tb_trail (id INTEGER PRIMARY KEY, "
                         "at INTEGER NOT NULL, record INTEGER NOT NULL, body BLOB NOT NULL)") ||
        !exec(table->db, "CREATE INDEX IF NOT EXISTS tb_trail_record ON tb_trail (record, id)")) {
        fail(lastMessage(table->db));
        return 0;
    }
    Statement stmt;
    if (!stmt.prepare(table->db, "INSERT INTO tb_trail (at, record, body) VALUES (?1, ?2, ?3)")) {
        fail(lastMessage(table->db));
        return 0;
    }
    sqlite3_bind_int64(stmt.get(), 1, at);
    sqlite3_bind_int64(stmt.get(), 2, record);
    sqlite3_bind_blob(stmt.get(), 3, body.constData(), int(body.size()), SQLITE_TRANSIENT);
    if (!stmt.run()) {
        fail(lastMessage(table->db));
        return 0;
    }
    // The ids the engine gives out here start at 1, so 0 is free to mean failure.
    return sqlite3_last_insert_rowid(table->db);
}

bool RecordStore::readTrail(const TrailQuery& query,
                            const std::function<bool(const TrailRow& row)>& visit) const
{
    Table* table = currentTable();
    if (!table)
        return false;
    if (!hasTable(table->db, "tb_trail"))
        return true;
    // The id limit is exclusive, so a caller can pass the last id it has seen; both times are
    // inclusive.
    QByteArray sql = "SELECT id, at, record, body FROM tb_trail WHERE id > ?1 AND at >= ?2 AND "
                     "at <= ?3";
    // A negative record asks for the rows of all records, while 0 still filters. Parameter 4
    // exists only with this clause, so the bind below repeats the test.
    if (query.record >= 0)
        sql += " AND record = ?4";
    sql += " ORDER BY id DESC";
    Statement stmt;
    if (!stmt.prepare(table->db, sql))
        return fail(lastMessage(table->db));
    sqlite3_bind_int64(stmt.get(), 1, query.afterId);
    sqlite3_bind_int64(stmt.get(), 2, query.fromAt);
    sqlite3_bind_int64(stmt.get(), 3, query.toAt);
    if (query.record >= 0)
        sqlite3_bind_int64(stmt.get(), 4, query.record);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const TrailRow row{sqlite3_column_int64(stmt.get(), 0), sqlite3_column_int64(stmt.get(), 1),
                           sqlite3_column_int64(stmt.get(), 2), columnBytes(stmt.get(), 3)};
        // A visitor that returns false has seen enough, and stopping early counts as success.
        if (!visit(row))
            return true;
    }
    return rc == SQLITE_DONE || fail(lastMessage(table->db));
}
