// Changes of many records at once: whole-column writes and marks done inside the engine, and
// records appended from another open table or from values.

#include "data/record_store.h"
#include "data/record_store_internal.h"

#include <algorithm>
#include <functional>
#include <numeric>

using namespace record_store_detail;
using namespace sqlite_util;

// The number field's column, or empty with the error set when field is none.
static QByteArray numberColumn(const RecordStore::Table* table, int field, QString* error)
{
    if (field < 1 || field > table->layout.fields.size() ||
        !(isRealType(table->layout.fields.at(field - 1).type) ||
          isWholeType(table->layout.fields.at(field - 1).type))) {
        *error = QStringLiteral("字段号 %1 不是数值字段").arg(field);
        return {};
    }
    return table->layout.column(field);
}

bool RecordStore::markDeletedWhereNear(int field, double value, double tolerance, int fromRecord)
{
    Table* table = writableTable(currentTable(), &m_error);
    if (!table)
        return false;
    const QByteArray column = numberColumn(table, field, &m_error);
    if (column.isEmpty())
        return false;
    table->invalidateCursor();
    qint64 from = 0;
    if (!table->keyFrom(fromRecord, &from, &m_error))
        return false;
    Statement stmt;
    if (!stmt.prepare(table->db, "UPDATE tb_records SET del = 1 WHERE +ord >= ?1 AND "
                                 "abs(coalesce(" +
                                     column + ", 0) - ?2) <= ?3"))
        return fail(lastMessage(table->db));
    sqlite3_bind_int64(stmt.get(), 1, from);
    sqlite3_bind_double(stmt.get(), 2, value);
    sqlite3_bind_double(stmt.get(), 3, tolerance);
    return stmt.run() || fail(lastMessage(table->db));
}

bool RecordStore::writeToAll(const std::vector<std::pair<int, QVariant>>& values, int fromRecord)
{
    Table* table = writableTable(currentTable(), &m_error);
    if (!table)
        return false;
    if (values.empty())
        return true;
    // A record that holds the values already is not written: rewriting it would change nothing
    // but cost the writing of its page.
    QByteArray unchanged;
    for (size_t i = 0; i < values.size(); ++i) {
        const int field = values[i].first;
        if (field >= 1 && field <= table->layout.fields.size())
            unchanged += (i ? " AND " : "") + table->layout.column(field) + " IS ?" +
                         QByteArray::number(i + 1);
    }
    const QByteArray sql = updateOf(table, values, "NOT (" + unchanged + ") AND +ord >=", &m_error);
    if (sql.isEmpty())
        return false;
    table->invalidateCursor();
    qint64 from = 0;
    if (!table->keyFrom(fromRecord, &from, &m_error))
        return false;
    Statement stmt;
    if (!stmt.prepare(table->db, sql))
        return fail(lastMessage(table->db));
    if (!bindValues(stmt.get(), table, values, &m_error))
        return false;
    sqlite3_bind_int64(stmt.get(), int(values.size() + 1), from);
    return stmt.run() || fail(lastMessage(table->db));
}

bool RecordStore::writeToRecords(int field, const std::vector<std::pair<int, QVariant>>& values)
{
    Table* table = writableTable(currentTable(), &m_error);
    if (!table)
        return false;
    if (field < 1 || field > table->layout.fields.size())
        return fail(QStringLiteral("字段号 %1 不存在").arg(field));
    if (values.empty())
        return true;
    const FieldDef& def = table->layout.fields.at(field - 1);
    table->invalidateCursor();
    // The values are gathered by row id in a scratch table first, so that one statement writes
    // them all in the order the records lie in the file, each page once: a write of its own for
    // every record would seek its row and its page again.
    const auto dropValues = [&] { exec(table->db, "DROP TABLE IF EXISTS temp.written_values"); };
    // One left behind by a write that was cancelled outside a transaction goes first.
    dropValues();
    if (!exec(table->db, "CREATE TEMP TABLE written_values (id INTEGER PRIMARY KEY, value)",
              &m_error))
        return false;
    Statement add;
    if (!add.prepare(table->db,
                     "INSERT OR REPLACE INTO temp.written_values (id, value) VALUES (?1, ?2)")) {
        fail(lastMessage(table->db));
        dropValues();
        return false;
    }
    for (const auto& [record, value] : values) {
        if (record < 1 || record > table->count) {
            add.finalize();
            dropValues();
            return fail(QStringLiteral("没有第 %1 条记录").arg(record));
        }
        add.reset();
        sqlite3_bind_int64(add.get(), 1, table->rows[size_t(record - 1)]);
        if (!bindValue(add.get(), 2, def, value)) {
            add.finalize();
            dropValues();
            return fail(QStringLiteral("字段 %1 不能取这个值").arg(def.name));
        }
        if (!add.run()) {
            fail(lastMessage(table->db));
            add.finalize();
            dropValues();
            return false;
        }
    }
    add.finalize();
    const QByteArray column = table->layout.column(field);
    const bool written =
        exec(table->db,
             "UPDATE tb_records SET " + column +
                 " = (SELECT w.value FROM temp.written_values AS w WHERE w.id = tb_records.id) "
                 "WHERE id IN (SELECT id FROM temp.written_values)",
             &m_error);
    dropValues();
    return written;
}

int RecordStore::writeWhereEqual(int matchField, const QVariant& matchValue, int setField,
                                 const QVariant& setValue, int fromRecord)
{
    Table* table = writableTable(currentTable(), &m_error);
    if (!table)
        return -1;
    for (int field : {matchField, setField}) {
        if (field < 1 || field > table->layout.fields.size()) {
            fail(QStringLiteral("字段号 %1 不存在").arg(field));
            return -1;
        }
    }
    const FieldDef& match = table->layout.fields.at(matchField - 1);
    const FieldDef& set = table->layout.fields.at(setField - 1);
    // A field never written holds NULL and reads as its type's blank value; both sides are
    // compared as they read.
    const QByteArray blank = isTextType(match.type)           ? QByteArray("''")
                             : match.type == FieldType::Bytes ? QByteArray("X''")
                                                              : QByteArray("0");
    Statement stmt;
    if (!stmt.prepare(table->db, "UPDATE tb_records SET " + table->layout.column(setField) +
                                     " = ?1 WHERE +ord >= ?2 AND coalesce(" +
                                     table->layout.column(matchField) + ", " + blank +
                                     ") = coalesce(?3, " + blank + ")")) {
        fail(lastMessage(table->db));
        return -1;
    }
    if (!bindValue(stmt.get(), 1, set, setValue)) {
        fail(QStringLiteral("字段 %1 不能取这个值").arg(set.name));
        return -1;
    }
    qint64 from = 0;
    if (!table->keyFrom(fromRecord, &from, &m_error))
        return -1;
    sqlite3_bind_int64(stmt.get(), 2, from);
    // The text to match is taken whole, not cut to the field's length: a longer text matches
    // nothing, as no stored value can equal it.
    const bool bound = match.type == FieldType::Text
                           ? bindText(stmt.get(), 3, matchValue.toString())
                           : bindValue(stmt.get(), 3, match, matchValue);
    if (!bound) {
        fail(QStringLiteral("字段 %1 不能取这个值").arg(match.name));
        return -1;
    }
    table->invalidateCursor();
    if (!stmt.run()) {
        fail(lastMessage(table->db));
        return -1;
    }
    return sqlite3_changes(table->db);
}
namespace {

// Inserts count new records after the last one of table, kOrderGap apart, inside the transaction
// the caller opened; bind(i) binds record i's values to the insert's parameters from ?2 on (?1 is
// the key, idParameter the row id). The ids of the new rows go to *added. False with the reason in
// error; the caller rolls back.
bool insertAfterLast(RecordStore::Table* table, Statement& insert, int idParameter, qint64 count,
                     const std::function<bool(qint64 i, QString* error)>& bind,
                     std::vector<qint64>* added, QString* error)
{
    qint64 key = 0;
    const qint64 span = count * kOrderGap;
    // Once the first new record takes its fresh id, the engine's choice for the rest is safe too.
    qint64 freshId = 0;
    if (!freshRecordId(table->db, &freshId, error) ||
        (table->count != 0 && !table->readKey(table->rows.back(), &key, error)))
        return false;
    if (key > RecordStore::Table::kKeyLimit - span) {
        if (!table->renumber(error))
            return false;
        key = qint64(table->count) * kOrderGap;
    }
    added->reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i) {
        insert.reset();
        key += kOrderGap;
        sqlite3_bind_int64(insert.get(), 1, key);
        if (!bind(i, error))
            return false;
        if (freshId != 0)
            sqlite3_bind_int64(insert.get(), idParameter, freshId);
        else
            sqlite3_bind_null(insert.get(), idParameter);
        freshId = 0;
        if (!insert.run()) {
            *error = lastMessage(table->db);
            return false;
        }
        added->push_back(sqlite3_last_insert_rowid(table->db));
    }
    return true;
}

} // namespace

bool RecordStore::append(const QString& sourceAlias, const Condition& condition)
{
    Table* table = writableTable(currentTable(), &m_error);
    if (!table)
        return false;
    Table* source = nullptr;
    for (const auto& open : m_tables) {
        if (open->alias.compare(sourceAlias, Qt::CaseInsensitive) == 0)
            source = open.get();
    }
    if (!source || source == table)
        return fail(QStringLiteral("没有别名为 %1 的源数据表").arg(sourceAlias));

    m_current = source;
    const std::vector<int> positions = matching(condition);
    m_current = table;

    // Fields are matched by name; target fields the source lacks stay blank.
    std::vector<int> fields;
    std::vector<int> sourceFields;
    for (int field = 1; field <= table->layout.fields.size(); ++field) {
        const int from = source->layout.fieldNumber(table->layout.fields.at(field - 1).name);
        if (from == 0)
            continue;
        fields.push_back(field);
        sourceFields.push_back(from);
    }
    source->invalidateCursor();
    const int savedSource = source->position;
    const bool added = appendRecords(
        table, fields, qint64(positions.size()),
        [&](qint64 i, sqlite3_stmt* insert, QString* error) {
            source->position = positions[size_t(i)];
            if (!source->ensureRow(error)) {
                *error = QStringLiteral("读源数据表失败：%1").arg(lastMessage(source->db));
                return false;
            }
            for (size_t p = 0; p < fields.size(); ++p) {
                const FieldDef& from = source->layout.fields.at(sourceFields[p] - 1);
                const QVariant value = columnValue(source->cursor.get(),
                                                   Table::cursorColumn(sourceFields[p]), from.type);
                const FieldDef& to = table->layout.fields.at(fields[p] - 1);
                // A value the target type cannot take (a date into a number field) stays blank.
                if (!bindValue(insert, int(p) + 2, to, value))
                    sqlite3_bind_null(insert, int(p) + 2);
            }
            return true;
        });
    source->position = savedSource;
    source->invalidateCursor();
    return added;
}

bool RecordStore::addRecords(qint64 count,
                             const std::function<QVector<QVariant>(qint64 i)>& recordAt)
{
    Table* table = writableTable(currentTable(), &m_error);
    if (!table)
        return false;
    if (count <= 0)
        return true;
    const int width = int(table->layout.fields.size());
    std::vector<int> fields(static_cast<size_t>(width));
    std::iota(fields.begin(), fields.end(), 1);
    WorkProgress& work = progress();
    const QVariant blank;
    // Each record's values are asked for as it is written, so that a large addition never holds
    // all of them at once.
    const auto bind = [&](qint64 i, sqlite3_stmt* insert, QString* error) {
        // Cancelling takes back every record added so far, as the transaction rolls back.
        if ((i & 255) == 0) {
            work.advance(i);
            if (work.cancelled()) {
                *error = QStringLiteral("已取消");
                return false;
            }
        }
        const QVector<QVariant> values = recordAt(i);
        if (values.size() > width) {
            *error = QStringLiteral("值的个数多于字段数");
            return false;
        }
        for (int f = 0; f < width; ++f) {
            if (!bindValue(insert, f + 2, table->layout.fields.at(f),
                           f < values.size() ? values.at(f) : blank)) {
                *error =
                    QStringLiteral("字段 %1 不能取这个值").arg(table->layout.fields.at(f).name);
                return false;
            }
        }
        return true;
    };
    if (!appendRecords(table, fields, count, bind))
        return false;
    table->position = table->count;
    return true;
}

bool RecordStore::appendRecords(
    Table* table, const std::vector<int>& fields, qint64 count,
    const std::function<bool(qint64 i, sqlite3_stmt* insert, QString* error)>& bind)
{
    QByteArray sql = "INSERT INTO tb_records (ord, del";
    QByteArray params = "?1, 0";
    for (size_t i = 0; i < fields.size(); ++i) {
        sql += ", " + table->layout.column(fields[i]);
        params += ", ?" + QByteArray::number(qsizetype(i) + 2);
    }
    // The last parameter is the row id, NULL for the engine's choice.
    const int idParameter = int(fields.size()) + 2;
    sql += ", id) VALUES (" + params + ", ?" + QByteArray::number(idParameter) + ")";
    table->invalidateCursor();
    Statement insert;
    if (!insert.prepare(table->db, sql))
        return fail(lastMessage(table->db));
    if (!begin())
        return false;
    std::vector<qint64> added;
    QString error;
    if (!insertAfterLast(
            table, insert, idParameter, count,
            [&](qint64 i, QString* why) { return bind(i, insert.get(), why); }, &added, &error)) {
        rollback();
        return fail(error);
    }
    if (!commit())
        return false;
    table->rows.insert(table->rows.end(), added.begin(), added.end());
    table->count = int(table->rows.size());
    return true;
}
