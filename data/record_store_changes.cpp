// Change tracking: what became of the records since a mark, for readers that keep what they
// built from them.

#include "data/record_store.h"
#include "data/record_store_internal.h"

using namespace sqlite_util;

// Another connection's commit to the file changes the engine's data version; our own do not.
static qint64 dataVersion(sqlite3* db)
{
    Statement stmt;
    if (!stmt.prepare(db, "PRAGMA data_version") || sqlite3_step(stmt.get()) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64(stmt.get(), 0);
}

RecordStore::ChangeMark RecordStore::changeMark() const
{
    const Table* table = m_current;
    if (!table)
        return {};
    return {table->opening, table->writes, dataVersion(table->db)};
}

std::optional<RecordStore::RecordChanges>
RecordStore::recordChangesSince(const ChangeMark& mark, const QVector<int>& fields) const
{
    const Table* table = m_current;
    if (!table || mark.table != table->opening || mark.writes < table->allChangedAt ||
        mark.dataVersion < 0 || mark.dataVersion != dataVersion(table->db))
        return std::nullopt;
    RecordChanges changes;
    for (const auto& [write, at] : table->inserts) {
        if (write > mark.writes) {
            changes.inserted.push_back(at);
            changes.written.push_back(table->recordNow(at, write));
        }
    }
    for (const int field : fields) {
        const auto log = table->fieldLogs.find(field);
        if (log == table->fieldLogs.end())
            continue;
        if (mark.writes < log->second.wholeAt)
            return std::nullopt;
        for (const auto& [write, record] : log->second.records) {
            if (write > mark.writes)
                changes.written.push_back(table->recordNow(record, write));
        }
    }
    return changes;
}
