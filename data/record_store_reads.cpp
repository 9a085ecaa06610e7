// Reading the current record field by field, and walks that read chosen columns of many records.

#include "data/record_store.h"
#include "data/record_store_internal.h"

using namespace record_store_detail;
using namespace sqlite_util;

// Reads values in two separate ways. The single-field readers check the field number, have
// ensureRow put the table's shared cursor on the current record, and take the column from there;
// when that fails they return a blank or zero and any reason is left in m_error. The walks run a
// statement of their own and leave that cursor alone: readColumns drops deleted records on top of
// readColumnsOfAll, which turns the rows of readRows into value lists. ColumnRow reads the row its
// statement stands on, by place in the requested list.
QVariant RecordStore::read(int field) const
{
    Table* table = m_current;
    if (!table || field < 1 || field > table->layout.fields.size())
        return {};
    const FieldType type = table->layout.fields.at(field - 1).type;
    // A missing field gave an invalid QVariant above; a record that cannot be reached gives the
    // blank of the field's type instead.
    if (!table->ensureRow(&m_error))
        return blankValue(type);
    return columnValue(table->cursor.get(), Table::cursorColumn(field), type);
}

QString RecordStore::text(int field) const
{
    Table* table = m_current;
    if (!table || field < 1 || field > table->layout.fields.size() ||
        !isTextType(table->layout.fields.at(field - 1).type) || !table->ensureRow(&m_error))
        return {};
    return columnText(table->cursor.get(), Table::cursorColumn(field));
}

double RecordStore::number(int field) const
{
    Table* table = m_current;
    if (!table || field < 1 || field > table->layout.fields.size())
        return 0;
    const FieldType type = table->layout.fields.at(field - 1).type;
    if (!(isRealType(type) || isWholeType(type)) || !table->ensureRow(&m_error))
        return 0;
    // A never-set field is NULL, which the engine reads as 0.
    return sqlite3_column_double(table->cursor.get(), Table::cursorColumn(field));
}

qint64 RecordStore::integer(int field) const
{
    Table* table = m_current;
    if (!table || field < 1 || field > table->layout.fields.size())
        return 0;
    const FieldType type = table->layout.fields.at(field - 1).type;
    if (!table->ensureRow(&m_error))
        return 0;
    if (isWholeType(type))
        return sqlite3_column_int64(table->cursor.get(), Table::cursorColumn(field));
    // Reals are cut toward zero, so 7.9 gives 7 and -7.9 gives -7, and values beyond qint64 are
    // clamped.
    if (isRealType(type))
        return wholeValue(sqlite3_column_double(table->cursor.get(), Table::cursorColumn(field)),
                          std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    return 0;
}

QDateTime RecordStore::dateTime(int field) const
{
    Table* table = m_current;
    if (!table || field < 1 || field > table->layout.fields.size() ||
        table->layout.fields.at(field - 1).type != FieldType::DateTime ||
        !table->ensureRow(&m_error))
        return dateEpoch();
    // NULL reads as 0 seconds, so a never-set date comes out as the epoch itself.
    return dateEpoch().addSecs(
        sqlite3_column_int64(table->cursor.get(), Table::cursorColumn(field)));
}

QByteArray RecordStore::bytes(int field) const
{
    Table* table = m_current;
    // No type test here: a field of any type hands over its stored bytes.
    if (!table || field < 1 || field > table->layout.fields.size() || !table->ensureRow(&m_error))
        return {};
    return columnBytes(table->cursor.get(), Table::cursorColumn(field));
}

bool RecordStore::isDeleted() const
{
    Table* table = m_current;
    // Column 1 is the deletion mark, just before field 1 in column 2. False may also mean the
    // record could not be read.
    return table && table->ensureRow(&m_error) && sqlite3_column_int(table->cursor.get(), 1) != 0;
}

bool RecordStore::readColumns(
    const std::vector<int>& fields,
    const std::function<bool(int record, const QVariantList& values)>& visit, int fromRecord) const
{
    return readColumnsOfAll(
        fields,
        [&](int record, bool deleted, const QVariantList& values) {
            // True for a deleted record means "go on"; false would end the walk there.
            return deleted || visit(record, values);
        },
        fromRecord);
}

bool RecordStore::readColumnsOfAll(
    const std::vector<int>& fields,
    const std::function<bool(int record, bool deleted, const QVariantList& values)>& visit,
    int fromRecord) const
{
    // One list is refilled for each record, so a visitor that keeps the values must copy them, not
    // hold the reference.
    QVariantList values(qsizetype(fields.size()));
    return readRows(
        fields,
        [&](int record, const ColumnRow& row) {
            for (int i = 0; i < values.size(); ++i)
                values[i] = row.value(i);
            return visit(record, row.isDeleted(), values);
        },
        fromRecord);
}

// False means failure only; a walk the visitor stops early still returns true.
bool RecordStore::readRows(const std::vector<int>& fields,
                           const std::function<bool(int record, const ColumnRow& row)>& visit,
                           int fromRecord) const
{
    Table* table = currentTable();
    if (!table)
        return false;
    if (fromRecord < 1)
        fromRecord = 1;
    // Starting past the last record is an empty walk, and its field numbers are not checked.
    if (fromRecord > table->count)
        return true;
    QByteArray columns = "rowid, del";
    QVector<FieldType> types;
    for (const int field : fields) {
        // Fields {3, 1} put field 3 at place 0 and field 1 at place 1, so types must grow in step
        // with the columns.
        if (field < 1 || field > table->layout.fields.size())
            return fail(QStringLiteral("没有第 %1 个字段").arg(field));
        columns += ", " + table->layout.column(field);
        types.append(table->layout.fields.at(field - 1).type);
    }
    // Walked in row id order rather than through the order index, which would look every row up
    // on its own (a full read of 100,000 loans took twice as long).
    Statement walk;
    if (!walk.prepare(table->db,
                      "SELECT " + columns + " FROM tb_records WHERE rowid >= ?1 ORDER BY rowid"))
        return fail(lastMessage(table->db));
    // The row is a view of the statement, not a copy: its values change with the next step and it
    // must not be used after the walk.
    const ColumnRow row(walk.get(), types);
    const std::vector<qint64>& rows = table->rows;
    for (int record = fromRecord; record <= table->count; ++record) {
        const qint64 id = rows[size_t(record - 1)];
        int rc = SQLITE_DONE;
        // With row ids 5, 6, 9, 7 the second and third records try the next row, while 7 lies
        // behind 9 and needs a seek. The first record has no predecessor, and testing that first
        // keeps the index in range.
        if (!stepToRow(walk, id, record > fromRecord && id > rows[size_t(record - 2)], &rc))
            return fail(rc == SQLITE_ROW || rc == SQLITE_DONE
                            ? QStringLiteral("记录 %1 缺失，数据表已损坏").arg(record)
                            : lastMessage(table->db));
        if (!visit(record, row))
            return true;
    }
    return true;
}

// The pass's columns follow the row id and the deletion mark.
static int columnOf(int at)
{
    return at + 2;
}

bool ColumnRow::isDeleted() const
{
    return sqlite3_column_int(m_stmt, 1) != 0;
}

QString ColumnRow::text(int at) const
{
    // A field that is not text gives an empty string rather than its value turned into digits.
    return isTextType(m_types.at(at)) ? columnText(m_stmt, columnOf(at)) : QString();
}

double ColumnRow::number(int at) const
{
    const FieldType type = m_types.at(at);
    return isRealType(type) || isWholeType(type) ? sqlite3_column_double(m_stmt, columnOf(at))
                                                 : 0.0;
}

qint64 ColumnRow::integer(int at) const
{
    const FieldType type = m_types.at(at);
    if (isWholeType(type))
        return sqlite3_column_int64(m_stmt, columnOf(at));
    // Same truncation and clamping as RecordStore::integer, so both ways of reading agree.
    if (isRealType(type))
        return wholeValue(sqlite3_column_double(m_stmt, columnOf(at)),
                          std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    return 0;
}

QDateTime ColumnRow::dateTime(int at) const
{
    if (m_types.at(at) != FieldType::DateTime)
        return dateEpoch();
    // The column holds seconds from the epoch: 60 is one minute after it, and NULL is the epoch.
    return dateEpoch().addSecs(sqlite3_column_int64(m_stmt, columnOf(at)));
}

QVariant ColumnRow::value(int at) const
{
    return columnValue(m_stmt, columnOf(at), m_types.at(at));
}
