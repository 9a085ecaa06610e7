// Changes of single records: writing fields of the current record, adding, inserting and marking
// records, and removing the marked ones.

#include "data/record_store.h"
#include "data/record_store_internal.h"

#include <algorithm>

using namespace record_store_detail;
using namespace sqlite_util;

namespace record_store_detail {

// Changes records in the file and keeps the table's row list, count and position in step with it.
// Each change first passes the read-only check, drops the read cursor and notes what it touches
// for readers. Field writes find their row through the current position. An insert runs in its own
// transaction and touches the row list only after the commit. Deleting merely marks a record,
// which keeps its number until the purge takes the marked rows out of both file and list.
bool isReadOnly(const RecordStore::Table* table, QString* error)
{
    if (table && table->access == Access::ReadOnly) {
        *error = QStringLiteral("数据表 %1 以只读方式打开").arg(table->path);
        return true;
    }
    return false;
}

// A null table passes through as null without a new error text. Unless the caller says it notes
// the change itself, the whole table is noted as changed, before anything is written.
RecordStore::Table* writableTable(RecordStore::Table* table, QString* error, bool notedByCaller)
{
    if (isReadOnly(table, error))
        return nullptr;
    if (table && !notedByCaller)
        table->noteAllChanged();
    return table;
}

} // namespace record_store_detail

// Shared checks of every change to the current record; returns the table or null. The caller
// notes the fields it writes.
static RecordStore::Table* writableRow(RecordStore::Table* table, QString* error)
{
    if (!table || isReadOnly(table, error))
        return nullptr;
    // A position of count + 1, as a purge can leave it, has no row to change.
    if (table->position < 1 || table->position > table->count) {
        *error = QStringLiteral("没有当前记录");
        return nullptr;
    }
    table->invalidateCursor();
    return table;
}

bool RecordStore::write(int field, const QVariant& value)
{
    return modify({{field, value}});
}

namespace record_store_detail {

// Builds the statement with parameters numbered in the order of values. For fields 3 and 5 the
// columns take ?1 and ?2, and the row test takes ?3, which the caller binds. An empty result means
// a field number was out of range and error is set.
QByteArray updateOf(const RecordStore::Table* table,
                    const std::vector<std::pair<int, QVariant>>& values, const char* rowTest,
                    QString* error)
{
    QByteArray sql = "UPDATE tb_records SET ";
    for (size_t i = 0; i < values.size(); ++i) {
        const int field = values[i].first;
        if (field < 1 || field > table->layout.fields.size()) {
            *error = QStringLiteral("字段号 %1 不存在").arg(field);
            return {};
        }
        sql += (i ? ", " : "") + table->layout.column(field) + " = ?" + QByteArray::number(i + 1);
    }
    return sql + " WHERE " + rowTest + " ?" + QByteArray::number(values.size() + 1);
}

bool bindValues(sqlite3_stmt* stmt, const RecordStore::Table* table,
                const std::vector<std::pair<int, QVariant>>& values, QString* error)
{
    for (size_t i = 0; i < values.size(); ++i) {
        // There is no range check here: the same values must have passed through updateOf first.
        const FieldDef& def = table->layout.fields.at(values[i].first - 1);
        if (!bindValue(stmt, int(i + 1), def, values[i].second)) {
            *error = QStringLiteral("字段 %1 不能取这个值").arg(def.name);
            return false;
        }
    }
    return true;
}

} // namespace record_store_detail

bool RecordStore::modify(const std::vector<std::pair<int, QVariant>>& values)
{
    Table* table = writableRow(currentTable(), &m_error);
    if (!table)
        return false;
    // Without this an empty list would give an UPDATE with nothing after SET, which the engine
    // rejects.
    if (values.empty())
        return true;
    for (const auto& value : values)
        table->noteWrite(value.first);
    const QByteArray sql = updateOf(table, values, "rowid =", &m_error);
    if (sql.isEmpty())
        return false;
    // A single field is written often (postings, stamps): keep its statement.
    Statement local;
    Statement* stmt = &local;
    if (values.size() == 1) {
        // The first use of a field creates an empty entry that is prepared below. Reuse works
        // because the text depends only on the field, while value and row id are parameters. A
        // reload clears these statements, as column names may have changed.
        stmt = &table->writeStatements[values.front().first];
        if (!stmt->isValid() && !stmt->prepare(table->db, sql))
            return fail(lastMessage(table->db));
        // A statement that has been stepped refuses new bindings until it is reset.
        stmt->reset();
    } else if (!local.prepare(table->db, sql)) {
        return fail(lastMessage(table->db));
    }
    if (!bindValues(stmt->get(), table, values, &m_error))
        return false;
    sqlite3_bind_int64(stmt->get(), int(values.size() + 1),
                       table->rows[size_t(table->position - 1)]);
    if (!stmt->run())
        return fail(lastMessage(table->db));
    return true;
}

bool RecordStore::appendMemo(int field, const QStringList& texts)
{
    Table* table = writableRow(currentTable(), &m_error);
    if (!table)
        return false;
    if (field < 1 || field > table->layout.fields.size() ||
        table->layout.fields.at(field - 1).type != FieldType::Memo)
        return fail(QStringLiteral("字段号 %1 不是备注字段").arg(field));
    table->noteWrite(field);
    const QByteArray column = table->layout.column(field);
    Statement stmt;
    // The engine appends in place, so the old text need not be read. In SQL, NULL || text is NULL,
    // hence the coalesce: without it an empty memo would swallow the addition.
    if (!stmt.prepare(table->db, "UPDATE tb_records SET " + column + " = coalesce(" + column +
                                     ", '') || ?1 WHERE rowid = ?2"))
        return fail(lastMessage(table->db));
    // No separator is added: "ab" and "cd" append "abcd", so line breaks must come with the texts.
    bindText(stmt.get(), 1, texts.join(QString()));
    sqlite3_bind_int64(stmt.get(), 2, table->rows[size_t(table->position - 1)]);
    return stmt.run() || fail(lastMessage(table->db));
}

bool RecordStore::addRecord(const QVector<QVariant>& values)
{
    Table* table = currentTable();
    return table && insertRecord(table->count + 1, values);
}

bool RecordStore::insertRecord(int before, const QVector<QVariant>& values)
{
    Table* table = writableTable(currentTable(), &m_error, true);
    if (!table)
        return false;
    // count + 1 means after the last record, so an empty table accepts just 1.
    if (before < 1 || before > table->count + 1)
        return fail(QStringLiteral("记录号 %1 超出范围").arg(before));
    if (values.size() > table->layout.fields.size())
        return fail(QStringLiteral("值的个数多于字段数"));
    // ?1 the key; the last parameter the row id, NULL for the engine's choice.
    QByteArray sql = "INSERT INTO tb_records (ord, del";
    QByteArray params = "?1, 0";
    for (int i = 0; i < values.size(); ++i) {
        sql += ", " + table->layout.column(i + 1);
        params += ", ?" + QByteArray::number(i + 2);
    }
    // With two values the key is ?1, the values are ?2 and ?3, and the id is ?4. Fields beyond the
    // given values are left out and take the column's default.
    const int idParameter = int(values.size()) + 2;
    sql += ", id";
    params += ", ?" + QByteArray::number(idParameter);
    sql += ") VALUES (" + params + ")";
    table->invalidateCursor();
    Statement stmt;
    if (!stmt.prepare(table->db, sql))
        return fail(lastMessage(table->db));
    for (int i = 0; i < values.size(); ++i) {
        if (!bindValue(stmt.get(), i + 2, table->layout.fields.at(i), values.at(i)))
            return fail(
                QStringLiteral("字段 %1 不能取这个值").arg(table->layout.fields.at(i).name));
    }

    // Values are bound before this point, so a refused one leaves no transaction to undo. If the
    // caller already has a transaction open, this becomes a savepoint inside it.
    if (!begin())
        return false;
    // The new record takes a key between its neighbours'; no other record moves unless the keys
    // there have run out.
    std::optional<qint64> key;
    QString error;
    qint64 freshId = 0;
    bool ok = freshRecordId(table->db, &freshId, &error) && table->keyBefore(before, &key, &error);
    // keyBefore can succeed and still give no key. Then room is made, around the spot when
    // inserting between records and by renumbering at either end, and the key is asked for again.
    if (ok && !key) {
        ok = (before > 1 && before <= table->count ? table->makeRoom(before, &error)
                                                   : table->renumber(&error)) &&
             table->keyBefore(before, &key, &error) && key;
    }
    if (ok) {
        sqlite3_bind_int64(stmt.get(), 1, *key);
        // Left unbound, the parameter is NULL and the engine picks the id.
        if (freshId != 0)
            sqlite3_bind_int64(stmt.get(), idParameter, freshId);
        ok = stmt.run();
    }
    if (!ok) {
        // The message is taken before the rollback, whose own statements would replace the
        // engine's last one.
        const QString message = error.isEmpty() ? lastMessage(table->db) : error;
        rollback();
        return fail(message);
    }
    const qint64 id = sqlite3_last_insert_rowid(table->db);
    if (!commit())
        return false;
    // Only now does the list change, so a failed insert leaves no phantom entry. With before = 3
    // the new id goes to index 2, and the old record 3 becomes 4.
    table->rows.insert(table->rows.begin() + (before - 1), id);
    table->count += 1;
    table->position = before;
    table->noteInserted(before);
    return true;
}

bool RecordStore::deleteRecord()
{
    Table* table = writableRow(currentTable(), &m_error);
    if (!table)
        return false;
    // Fields count from 1, so 0 names none of them: only the mark changes.
    table->noteWrite(0);
    Statement stmt;
    if (!stmt.prepare(table->db, "UPDATE tb_records SET del = 1 WHERE rowid = ?1"))
        return fail(lastMessage(table->db));
    sqlite3_bind_int64(stmt.get(), 1, table->rows[size_t(table->position - 1)]);
    return stmt.run() || fail(lastMessage(table->db));
}

bool RecordStore::purge()
{
    Table* table = writableTable(currentTable(), &m_error);
    if (!table)
        return false;
    table->invalidateCursor();
    // The ids are collected before the DELETE, since afterwards the file no longer tells which
    // entries must leave the list.
    std::vector<qint64> marked;
    {
        Statement stmt;
        if (!stmt.prepare(table->db, "SELECT rowid FROM tb_records WHERE del <> 0"))
            return fail(lastMessage(table->db));
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
            marked.push_back(sqlite3_column_int64(stmt.get(), 0));
        if (rc != SQLITE_DONE)
            return fail(lastMessage(table->db));
    }
    if (marked.empty())
        return true;
    // The records that stay keep their keys, so they close up without being written.
    if (!exec(table->db, "DELETE FROM tb_records WHERE del <> 0"))
        return fail(lastMessage(table->db));
    std::sort(marked.begin(), marked.end());
    // remove_if keeps the order of the remaining ids, so the records close up in sequence.
    table->rows.erase(std::remove_if(table->rows.begin(), table->rows.end(),
                                     [&](qint64 id) {
                                         return std::binary_search(marked.begin(), marked.end(),
                                                                   id);
                                     }),
                      table->rows.end());
    table->count = int(table->rows.size());
    // The position keeps its number, not its record: at record 5, purging record 2 makes the old
    // record 6 current. If 10 records shrink to 6, position 8 becomes 7, just past the end.
    table->position = std::min(table->position, table->count + 1);
    return true;
}
