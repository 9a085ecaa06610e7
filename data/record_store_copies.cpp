// Copies and sorts of the current table into new table files, with conditions evaluated by the
// store or inside the engine.

#include "data/record_store.h"
#include "data/record_store_internal.h"
#include "data/statement_progress.h"
#include "platform/clock.h"
#include "platform/gbk.h"

#include <QFileInfo>
#include <algorithm>

using namespace record_store_detail;
using namespace sqlite_util;

// A text, a double or a date (as a date field holds it) of an SQL filter.
static bool bindParameter(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return bindText(stmt, index, value.toString());
    case QMetaType::QDateTime:
        return bindValue(stmt, index, FieldDef{QString(), FieldType::DateTime, 0}, value);
    default:
        return sqlite3_bind_double(stmt, index, value.toDouble()) == SQLITE_OK;
    }
}

bool RecordStore::copyRecordsContaining(const QString& target, const QString& field,
                                        const QString& part, const QStringList& fieldNames,
                                        const std::optional<QString>& password)
{
    Table* table = currentTable();
    if (!table)
        return false;
    const int number = table->layout.fieldNumber(field);
    if (number == 0 || !isTextType(table->layout.fields.at(number - 1).type))
        return fail(QStringLiteral("没有文字字段 %1").arg(field));
    const SqlFilter filter{
        "contains_nocase(r." + table->layout.column(number) + ", ?1)", {part}, {}};
    return copyInOrder(target, {}, fieldNames, password, &filter);
}

// A field read as the typed readers read it, blank when never written: a text field as text, a
// number field as a number, a date as seconds since the never-set date. A field the table lacks
// or of another type reads as the blank itself, as the readers give it.
static QByteArray sqlColumnOf(const RecordStore::Table* table, const QString& name,
                              SqlCondition::Kind kind)
{
    const int field = table->layout.fieldNumber(name);
    const FieldType type = field > 0 ? table->layout.fields.at(field - 1).type : FieldType::Bytes;
    if (kind == SqlCondition::Kind::Text)
        return isTextType(type) ? "coalesce(r." + table->layout.column(field) + ", '')"
                                : QByteArray("''");
    const bool fits = kind == SqlCondition::Kind::Date ? type == FieldType::DateTime
                                                       : isRealType(type) || isWholeType(type);
    return fits ? "coalesce(r." + table->layout.column(field) + ", 0)" : QByteArray("0");
}

RecordStore::SqlFilter RecordStore::sqlFilter(const Table* table, const SqlCondition& condition)
{
    SqlFilter filter;
    filter.condition =
        condition.toSql([table](const QString& name,
                                SqlCondition::Kind kind) { return sqlColumnOf(table, name, kind); },
                        &filter.parameters);
    return filter;
}

bool RecordStore::copyRecordsWhere(const QString& target, const SqlCondition& condition,
                                   const QStringList& fieldNames,
                                   const std::optional<QString>& password)
{
    Table* table = currentTable();
    if (!table)
        return false;
    const SqlFilter filter = sqlFilter(table, condition);
    return copyInOrder(target, {}, fieldNames, password, &filter);
}

bool RecordStore::sortWhere(const QString& target, const QString& keyField,
                            const SqlCondition& condition, const std::optional<QString>& password)
{
    Table* table = currentTable();
    if (!table)
        return false;
    const int field = fieldNumber(keyField);
    if (field == 0)
        return fail(QStringLiteral("没有字段 %1").arg(keyField));
    SqlFilter filter = sqlFilter(table, condition);
    // The keys sort() compares: texts by their GBK bytes, numbers as doubles (a 64-bit whole
    // number too), dates by their seconds; a field of any other type gives every record the same
    // key. Equal keys keep record order.
    const FieldType type = table->layout.fields.at(field - 1).type;
    const QByteArray column = "coalesce(r." + table->layout.column(field);
    if (isTextType(type))
        filter.orderKey = column + ", '') COLLATE gbk, ";
    else if (type == FieldType::Int64)
        filter.orderKey = "CAST(" + column + ", 0) AS REAL), ";
    else if (isRealType(type) || isWholeType(type) || type == FieldType::DateTime)
        filter.orderKey = column + ", 0), ";
    return copyInOrder(target, {}, {}, password, &filter);
}

std::vector<int> RecordStore::matching(const Condition& condition) const
{
    std::vector<int> positions;
    Table* table = m_current;
    if (!table)
        return positions;
    const int saved = table->position;
    positions.reserve(size_t(table->count));
    // Every record is read here, so here is where the walk's progress is, and where it stops.
    WorkProgress* work = m_progress ? &m_progress->work() : nullptr;
    for (int record = 1; record <= table->count; ++record) {
        if (work) {
            work->advance(record - 1);
            if (work->cancelled())
                break;
        }
        table->position = record;
        if (isDeleted())
            continue;
        if (!condition || condition(*this))
            positions.push_back(record);
    }
    table->position = saved;
    return positions;
}

bool RecordStore::copyRecordsAt(const QString& target, const std::vector<int>& records,
                                const QStringList& fieldNames,
                                const std::optional<QString>& password)
{
    Table* table = currentTable();
    if (!table)
        return false;
    for (const int record : records) {
        if (record < 1 || record > table->count)
            return fail(QStringLiteral("没有第 %1 条记录").arg(record));
    }
    return copyInOrder(target, records, fieldNames, password);
}

bool RecordStore::copyRecords(const QString& target, const Condition& condition,
                              const QStringList& fieldNames, const std::optional<QString>& password)
{
    if (!currentTable())
        return false;
    return copyInOrder(target, matching(condition), fieldNames, password);
}

bool RecordStore::copyStructure(const QString& target, const std::optional<QString>& password)
{
    if (!currentTable())
        return false;
    return copyInOrder(target, {}, {}, password);
}

bool RecordStore::sort(const QString& target, const QString& keyField, const Condition& condition,
                       const std::optional<QString>& password)
{
    Table* table = currentTable();
    if (!table)
        return false;
    const int field = fieldNumber(keyField);
    if (field == 0)
        return fail(QStringLiteral("没有字段 %1").arg(keyField));
    if (!condition)
        return sortWhere(target, keyField, SqlCondition(), password);
    const WholeTableHold hold(*this);
    std::vector<int> positions = matching(condition);
    const int saved = table->position;
    const FieldType type = fieldType(field);
    if (isTextType(type)) {
        // Texts sort by their GBK bytes, the order officers know from their other tools.
        std::vector<QByteArray> keys(size_t(table->count) + 1);
        for (int record : positions) {
            table->position = record;
            keys[size_t(record)] = gbk::encode(text(field));
        }
        std::stable_sort(positions.begin(), positions.end(),
                         [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    } else {
        std::vector<double> keys(size_t(table->count) + 1);
        for (int record : positions) {
            table->position = record;
            keys[size_t(record)] = type == FieldType::DateTime
                                       ? double(dateEpoch().secsTo(dateTime(field)))
                                       : number(field);
        }
        std::stable_sort(positions.begin(), positions.end(),
                         [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    }
    table->position = saved;
    return copyInOrder(target, positions, {}, password);
}

bool RecordStore::sort(const QString& target, const NumericKey& key, const Condition& condition,
                       const std::optional<QString>& password)
{
    Table* table = currentTable();
    if (!table)
        return false;
    if (!key)
        return fail(QStringLiteral("没有排序关键字"));
    const WholeTableHold hold(*this);
    std::vector<int> positions = matching(condition);
    const int saved = table->position;
    std::vector<double> keys(size_t(table->count) + 1);
    for (int record : positions) {
        table->position = record;
        keys[size_t(record)] = key(*this);
    }
    table->position = saved;
    std::stable_sort(positions.begin(), positions.end(),
                     [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    return copyInOrder(target, positions, {}, password);
}

bool RecordStore::copyInOrder(const QString& target, const std::vector<int>& positions,
                              const QStringList& fieldNames, const std::optional<QString>& password,
                              const SqlFilter* filter)
{
    // A cancelled walk chose its records only in part; the target stays as it was.
    if (m_progress && m_progress->work().cancelled())
        return fail(QStringLiteral("已取消"));
    Table* table = m_current;
    if (table->depth > 0)
        return fail(QStringLiteral("事务进行中不能复制数据表"));
    for (const auto& open : m_tables) {
        if (QFileInfo(open->path) == QFileInfo(target))
            return fail(QStringLiteral("数据表 %1 正在使用，不能覆盖").arg(target));
    }
    // The target's fields: the named ones in the order named (names the table lacks are left
    // out), or all of them.
    QVector<int> sources;
    if (fieldNames.isEmpty()) {
        for (int field = 1; field <= table->layout.fields.size(); ++field)
            sources.push_back(field);
    } else {
        for (const QString& name : fieldNames) {
            const int field = table->layout.fieldNumber(name);
            if (field > 0 && !sources.contains(field))
                sources.push_back(field);
        }
        if (sources.isEmpty())
            return fail(QStringLiteral("数据表中没有要复制的字段"));
    }
    QVector<FieldDef> targetFields;
    QByteArray sourceColumns;
    for (int field : sources) {
        targetFields.push_back(table->layout.fields.at(field - 1));
        sourceColumns += ", r." + table->layout.column(field);
    }
    TableLayout targetLayout = TableLayout::forFields(targetFields);

    table->invalidateCursor();
    const QDateTime now = m_clock ? m_clock->now() : SystemClock().now();
    // A copy in another order than the records' reads them out of order after the pass that
    // chose them: with the pages kept, each is deciphered once instead of once for the pass and
    // once for every record on it.
    const bool reordered =
        filter ? !filter->orderKey.isEmpty()
               : !positions.empty() && !std::is_sorted(positions.begin(), positions.end());
    std::optional<WholeTableHold> hold;
    if (reordered)
        hold.emplace(*this);
    QString error;
    const bool copied = copyRowsInto(
        table->db, target, password.value_or(table->password), targetLayout, now,
        [&](sqlite3* db, QString* why) {
            if (positions.empty() && !filter)
                return true;
            // Copies in record order keep the source's keys; others number the rows afresh.
            const auto insert = [&](const QByteArray& key) {
                return "INSERT INTO copy_target.tb_records (ord, del, " +
                       targetLayout.columnList() + ") SELECT " + key + ", 0" + sourceColumns;
            };
            const QByteArray inOrder = " ORDER BY " + table->recordOrderOfRow();
            // Copies in another order go through a table of the source row ids in that order,
            // numbered from 1: each record is then copied once, straight into its place.
            const auto makeOrderTable = [&] {
                return exec(
                    db, "CREATE TEMP TABLE copy_order (seq INTEGER PRIMARY KEY, src INTEGER)", why);
            };
            const auto dropOrderTable = [&] { exec(db, "DROP TABLE IF EXISTS temp.copy_order"); };
            const auto copyByOrderTable = [&] {
                const bool ok = exec(db,
                                     insert("o.seq * " + QByteArray::number(kOrderGap)) +
                                         " FROM temp.copy_order AS o CROSS JOIN main.tb_records "
                                         "AS r ON r.rowid = o.src WHERE r.del = 0 "
                                         "ORDER BY o.seq",
                                     why);
                dropOrderTable();
                return ok;
            };
            if (filter) {
                // A sort orders the row ids alone, so that the engine sorts small rows rather
                // than whole records.
                const bool sorted = !filter->orderKey.isEmpty();
                if (sorted && !makeOrderTable())
                    return false;
                Statement rows;
                bool copiedRows = rows.prepare(
                    db, (sorted ? QByteArray("INSERT INTO temp.copy_order (src) SELECT r.rowid")
                                : insert(table->copiedKey())) +
                            " FROM main.tb_records AS r WHERE r.del = 0 AND " + filter->condition +
                            " ORDER BY " + filter->orderKey + table->recordOrderOfRow());
                for (int i = 0; copiedRows && i < filter->parameters.size(); ++i)
                    copiedRows = bindParameter(rows.get(), i + 1, filter->parameters.at(i));
                copiedRows = copiedRows && rows.run();
                rows.finalize();
                if (!copiedRows) {
                    *why = lastMessage(db);
                    if (sorted)
                        dropOrderTable();
                    return false;
                }
                return !sorted || copyByOrderTable();
            }
            // Every record in record order (a plain copy) needs no order table; a sort of the
            // whole table does.
            if (positions.size() == size_t(table->count) &&
                std::is_sorted(positions.begin(), positions.end()))
                return exec(db,
                            insert(table->copiedKey()) +
                                " FROM main.tb_records AS r WHERE r.del = 0" + inOrder,
                            why);
            if (!makeOrderTable())
                return false;
            Statement add;
            bool ok = add.prepare(db, "INSERT INTO temp.copy_order (src) VALUES (?1)");
            for (size_t i = 0; ok && i < positions.size(); ++i) {
                add.reset();
                sqlite3_bind_int64(add.get(), 1, table->rows[size_t(positions[i] - 1)]);
                ok = add.run();
            }
            add.finalize();
            if (!ok) {
                *why = lastMessage(db);
                dropOrderTable();
                return false;
            }
            return copyByOrderTable();
        },
        &error);
    return copied || fail(error);
}
