// Transactions on the current table, and the side values that commit or roll back with its
// records.

#include "data/record_store.h"
#include "data/record_store_internal.h"
#include "data/statement_progress.h"

#include <algorithm>

using namespace record_store_detail;
using namespace sqlite_util;

bool RecordStore::setSideValue(const QString& key, const QByteArray& value)
{
    // Side values are no records: readers of the records need not read them again.
    Table* table = currentTable();
    if (!table || isReadOnly(table, &m_error))
        return false;
    table->invalidateCursor();
    Statement stmt;
    if (value.isEmpty()) {
        if (!hasTable(table->db, "tb_side"))
            return true;
        if (!stmt.prepare(table->db, "DELETE FROM tb_side WHERE key = ?1"))
            return fail(lastMessage(table->db));
    } else {
        // The table is made only when a first value needs it, so files that never hold one keep
        // the three tables of the format.
        if (!exec(
                table->db,
                "CREATE TABLE IF NOT EXISTS tb_side (key TEXT PRIMARY KEY, value BLOB NOT NULL)") ||
            !stmt.prepare(table->db, "INSERT OR REPLACE INTO tb_side (key, value) VALUES (?1, ?2)"))
            return fail(lastMessage(table->db));
        sqlite3_bind_blob(stmt.get(), 2, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    bindText(stmt.get(), 1, key);
    return stmt.run() || fail(lastMessage(table->db));
}

QByteArray RecordStore::sideValue(const QString& key) const
{
    Table* table = currentTable();
    if (!table || !hasTable(table->db, "tb_side"))
        return {};
    Statement stmt;
    if (!stmt.prepare(table->db, "SELECT value FROM tb_side WHERE key = ?1")) {
        fail(lastMessage(table->db));
        return {};
    }
    bindText(stmt.get(), 1, key);
    return sqlite3_step(stmt.get()) == SQLITE_ROW ? columnBytes(stmt.get(), 0) : QByteArray();
}
bool RecordStore::begin()
{
    Table* table = currentTable();
    if (!table)
        return false;
    table->invalidateCursor();
    const QByteArray sql = table->depth == 0
                               ? QByteArray("BEGIN IMMEDIATE")
                               : "SAVEPOINT nested_" + QByteArray::number(table->depth);
    if (!exec(table->db, sql))
        return fail(lastMessage(table->db));
    table->depth += 1;
    return true;
}

bool RecordStore::commit()
{
    Table* table = currentTable();
    if (!table)
        return false;
    if (table->depth == 0)
        return fail(QStringLiteral("没有进行中的事务"));
    const StatementProgress::Uninterrupted uninterrupted(m_progress.get());
    table->invalidateCursor();
    const QByteArray sql = table->depth == 1
                               ? QByteArray("COMMIT")
                               : "RELEASE nested_" + QByteArray::number(table->depth - 1);
    if (!exec(table->db, sql)) {
        const QString message = lastMessage(table->db);
        rollback();
        return fail(message);
    }
    table->depth -= 1;
    return true;
}

bool RecordStore::rollback()
{
    Table* table = currentTable();
    if (!table)
        return false;
    if (table->depth == 0)
        return fail(QStringLiteral("没有进行中的事务"));
    const StatementProgress::Uninterrupted uninterrupted(m_progress.get());
    table->invalidateCursor();
    QString error;
    bool ok = true;
    // After some errors (a damaged page, a full disk) the engine has already rolled the whole
    // transaction back; there is nothing left to roll back, and no new reason to give.
    if (!sqlite3_get_autocommit(table->db)) {
        if (table->depth == 1) {
            ok = exec(table->db, "ROLLBACK", &error);
        } else {
            const QByteArray name = "nested_" + QByteArray::number(table->depth - 1);
            ok = exec(table->db, "ROLLBACK TO " + name, &error) &&
                 exec(table->db, "RELEASE " + name, &error);
        }
    }
    table->depth -= 1;
    // Counts and field names may have changed inside the transaction. Why the rollback failed
    // comes first.
    QString reloadError;
    const bool reloaded = table->reloadState(&reloadError);
    if (!ok || !reloaded)
        return fail(ok ? reloadError : error);
    table->position = std::min(table->position, table->count + 1);
    return true;
}
