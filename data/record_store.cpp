#include "data/record_store.h"

#include "data/sqlite_util.h"
#include "data/statement_progress.h"
#include "data/table_format.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/gbk.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <unordered_map>

using namespace sqlite_util;

namespace {

// Identities of opened tables, unique in the process: a table closed and opened again is another.
quint64 nextOpening()
{
    static std::atomic<quint64> openings{0};
    return ++openings;
}

} // namespace

struct RecordStore::Table
{
    QString path;
    QString alias;
    QString password;
    Access access = Access::ReadWrite;
    sqlite3* db = nullptr;
    TableLayout layout;
    int count = 0;
    int position = 1;
    int depth = 0; // transaction nesting
    // Row id of each record, in record order: going to a record looks its row up here, so it
    // never scans. Kept in step with every change of the order, and read again when a
    // transaction rolls back.
    std::vector<qint64> rows;

    // The cursor walks the records in order; a read of the next record just steps it, so a walk
    // over the table costs one step per record.
    Statement cursor;
    int cursorRow = 0; // record the cursor stands on; 0 when it stands on none
    std::unordered_map<int, Statement> writeStatements;

    // Writes since the table was opened, for readers that keep what they built from the records
    // (see changeMark()). Every write takes the next number; a single-record write is kept by
    // field with its record, any other change of the records moves allChangedAt.
    struct FieldLog
    {
        quint64 wholeAt = 0; // its records are no longer listed from here on
        std::vector<std::pair<quint64, int>> records; // write number, record
    };
    static constexpr size_t kLoggedWrites = 4096; // per field
    const quint64 opening = nextOpening();
    quint64 writes = 0;
    quint64 allChangedAt = 0;
    std::unordered_map<int, FieldLog> fieldLogs; // field 0 is the deletion mark
    // Records inserted, by write number and the position each took then.
    std::vector<std::pair<quint64, int>> inserts;

    void noteAllChanged()
    {
        allChangedAt = ++writes;
        fieldLogs.clear();
        inserts.clear();
    }

    void noteInserted(int at)
    {
        if (inserts.size() < kLoggedWrites)
            inserts.emplace_back(++writes, at);
        else
            noteAllChanged();
    }

    // The number now of the record that was record at write: each later insert at or before it
    // moved it one on.
    int recordNow(int record, quint64 write) const
    {
        for (const auto& [insertedAt, at] : inserts) {
            if (insertedAt > write && record >= at)
                ++record;
        }
        return record;
    }

    void noteWrite(int field)
    {
        FieldLog& log = fieldLogs[field];
        if (log.records.size() < kLoggedWrites) {
            log.records.emplace_back(++writes, position);
        } else {
            log.wholeAt = ++writes;
            log.records.clear();
        }
    }

    ~Table() { closeConnection(); }

    void closeConnection()
    {
        cursor.finalize();
        writeStatements.clear();
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
        cursorRow = 0;
    }

    void invalidateCursor()
    {
        cursor.reset();
        cursorRow = 0;
    }

    // Positions the cursor on the current record; false outside 1…count, and false with a reason
    // in error when the record cannot be read (a damaged file).
    bool ensureRow(QString* error)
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

    // Column of field (1-based) in the cursor's result.
    static int cursorColumn(int field) { return field + 1; }

    bool reloadState(QString* error)
    {
        noteAllChanged();
        invalidateCursor();
        writeStatements.clear();
        return layout.load(db, error) && loadOrder(error);
    }

    bool loadOrder(QString* error)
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

    // The order key of the row with id.
    bool readKey(qint64 id, qint64* key, QString* error) const
    {
        Statement stmt;
        if (!stmt.prepare(db, "SELECT ord FROM tb_records WHERE rowid = ?1")) {
            *error = lastMessage(db);
            return false;
        }
        sqlite3_bind_int64(stmt.get(), 1, id);
        if (sqlite3_step(stmt.get()) != SQLITE_ROW) {
            *error = QStringLiteral("记录的次序已损坏：%1").arg(lastMessage(db));
            return false;
        }
        *key = sqlite3_column_int64(stmt.get(), 0);
        return true;
    }

    // Keys stay within ±kKeyLimit, so the distance of any two fits a qint64.
    static constexpr qint64 kKeyLimit = std::numeric_limits<qint64>::max() / 2;

    // The key of a record put before record `before` (count + 1: after the last): halfway
    // between its neighbours' keys, or kOrderGap beyond the end one. Empty in *key when the
    // neighbours' keys lie next to each other, or an end key lies near the limit.
    bool keyBefore(int before, std::optional<qint64>* key, QString* error) const
    {
        key->reset();
        if (count == 0) {
            *key = kOrderGap;
            return true;
        }
        qint64 low = 0;
        qint64 high = 0;
        if (before > 1 && !readKey(rows[size_t(before - 2)], &low, error))
            return false;
        if (before <= count && !readKey(rows[size_t(before - 1)], &high, error))
            return false;
        if (before == 1) {
            if (high > kOrderGap - kKeyLimit)
                *key = high - kOrderGap;
        } else if (before > count) {
            if (low < kKeyLimit - kOrderGap)
                *key = low + kOrderGap;
        } else if (high - low >= 2) {
            *key = low + (high - low) / 2;
        }
        return true;
    }

    // Spreads the keys of records first…last evenly, spacing apart from low on, each row written
    // at most once. Rows moving down are written from the first on and rows moving up from the
    // last back, so that no row ever takes a key another one still holds (the index is unique).
    bool respace(int first, int last, qint64 low, qint64 spacing, QString* error)
    {
        const int width = last - first + 1;
        qint64 from = 0;
        if (!readKey(rows[size_t(first - 1)], &from, error))
            return false;
        std::vector<qint64> keys;
        keys.reserve(size_t(width));
        Statement read;
        if (!read.prepare(db, "SELECT ord FROM tb_records WHERE ord >= ?1 ORDER BY ord LIMIT ?2")) {
            *error = lastMessage(db);
            return false;
        }
        sqlite3_bind_int64(read.get(), 1, from);
        sqlite3_bind_int(read.get(), 2, width);
        while (sqlite3_step(read.get()) == SQLITE_ROW)
            keys.push_back(sqlite3_column_int64(read.get(), 0));
        read.finalize();
        if (int(keys.size()) != width) {
            *error = QStringLiteral("记录的次序已损坏：%1").arg(lastMessage(db));
            return false;
        }
        Statement move;
        if (!move.prepare(db, "UPDATE tb_records SET ord = ?1 WHERE rowid = ?2")) {
            *error = lastMessage(db);
            return false;
        }
        const auto target = [&](int i) { return low + qint64(i + 1) * spacing; };
        const auto write = [&](int i) {
            move.reset();
            sqlite3_bind_int64(move.get(), 1, target(i));
            sqlite3_bind_int64(move.get(), 2, rows[size_t(first - 1 + i)]);
            if (move.run())
                return true;
            *error = lastMessage(db);
            return false;
        };
        for (int i = 0; i < width; ++i) {
            if (target(i) < keys[size_t(i)] && !write(i))
                return false;
        }
        for (int i = width - 1; i >= 0; --i) {
            if (target(i) > keys[size_t(i)] && !write(i))
                return false;
        }
        return true;
    }

    // Writes every record's key afresh, kOrderGap apart in record order.
    bool renumber(QString* error) { return count == 0 || respace(1, count, 0, kOrderGap, error); }

    // Makes room for a key before record `before` (2…count), whose neighbours' keys lie next to
    // each other: the keys of the records around it are spread out, in a stretch doubled until
    // their keys leave kMinSpacing between them. A stretch that reaches an end of the table may
    // take keys beyond it; one that reaches both ends is the whole table.
    bool makeRoom(int before, QString* error)
    {
        constexpr qint64 kMinSpacing = qint64(1) << 10;
        int first = before - 1;
        int last = before;
        for (;;) {
            if (first == 1 && last == count)
                return renumber(error);
            const qint64 width = last - first + 1;
            qint64 low = 0;
            qint64 high = 0;
            if (!readKey(rows[size_t(first == 1 ? 0 : first - 2)], &low, error) ||
                !readKey(rows[size_t(last == count ? count - 1 : last)], &high, error))
                return false;
            if (first == 1)
                low -= (width + 1) * kOrderGap;
            if (last == count)
                high += (width + 1) * kOrderGap;
            if (low < -kKeyLimit || high > kKeyLimit)
                return renumber(error);
            const qint64 spacing = (high - low) / (width + 1);
            if (spacing >= kMinSpacing)
                return respace(first, last, low, spacing, error);
            first = int(std::max<qint64>(1, first - width));
            last = int(std::min<qint64>(count, last + width));
        }
    }

    // The key from which records fromRecord… on lie, for a test "+ord >= key" (the plus keeps the
    // engine scanning the table in storage order rather than through the order index).
    bool keyFrom(int fromRecord, qint64* key, QString* error) const
    {
        if (fromRecord <= 1)
            *key = std::numeric_limits<qint64>::min();
        else if (fromRecord > count)
            *key = std::numeric_limits<qint64>::max();
        else
            return readKey(rows[size_t(fromRecord - 1)], key, error);
        return true;
    }

    // The key a copy in record order gives each source row "r": its own, or in the old layout its
    // record number spread out.
    QByteArray copiedKey() const
    {
        return layout.isCurrentVersion() ? QByteArray("r.ord")
                                         : "r.rowid * " + QByteArray::number(kOrderGap);
    }
};

namespace {

const QDateTime& dateEpoch()
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return epoch;
}

QVariant blankValue(FieldType type)
{
    switch (type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::Int:
        return QVariant(0);
    case FieldType::Int64:
        return QVariant(qint64(0));
    case FieldType::Float:
        return QVariant(0.0f);
    case FieldType::Double:
        return QVariant(0.0);
    case FieldType::Bool:
        return QVariant(false);
    case FieldType::DateTime:
        return QVariant(dateEpoch());
    case FieldType::Text:
    case FieldType::Memo:
        return QVariant(QString());
    case FieldType::Bytes:
        return QVariant(QByteArray());
    }
    return {};
}

bool isWholeType(FieldType type)
{
    return type == FieldType::Byte || type == FieldType::Short || type == FieldType::Int ||
           type == FieldType::Int64 || type == FieldType::Bool;
}

bool isRealType(FieldType type)
{
    return type == FieldType::Float || type == FieldType::Double;
}

bool isTextType(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Memo;
}

QVariant columnValue(sqlite3_stmt* stmt, int column, FieldType type)
{
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return blankValue(type);
    switch (type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::Int:
        return QVariant(sqlite3_column_int(stmt, column));
    case FieldType::Int64:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case FieldType::Float:
        return QVariant(float(sqlite3_column_double(stmt, column)));
    case FieldType::Double:
        return QVariant(sqlite3_column_double(stmt, column));
    case FieldType::Bool:
        return QVariant(sqlite3_column_int(stmt, column) != 0);
    case FieldType::DateTime:
        return QVariant(dateEpoch().addSecs(sqlite3_column_int64(stmt, column)));
    case FieldType::Text:
    case FieldType::Memo:
        return QVariant(columnText(stmt, column));
    case FieldType::Bytes:
        return QVariant(columnBytes(stmt, column));
    }
    return {};
}

// A real becomes a whole number by truncation toward zero; out-of-range values are clamped.
qint64 wholeValue(const QVariant& value, qint64 low, qint64 high)
{
    qint64 whole = 0;
    const int id = value.metaType().id();
    if (id == QMetaType::Double || id == QMetaType::Float) {
        const double d = value.toDouble();
        if (std::isnan(d))
            whole = 0;
        else if (d >= 9.2e18)
            whole = high;
        else if (d <= -9.2e18)
            whole = low;
        else
            whole = static_cast<qint64>(std::trunc(d));
    } else {
        whole = value.toLongLong();
    }
    return std::clamp(whole, low, high);
}

} // namespace

// Binds value, converted to the field's type, as parameter index; false when the value cannot
// be taken by a field of that type.
static bool bindValue(sqlite3_stmt* stmt, int index, const FieldDef& field, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        if (field.type == FieldType::DateTime || !value.isValid())
            return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    }
    const int id = value.metaType().id();
    switch (field.type) {
    case FieldType::Byte:
        return sqlite3_bind_int64(stmt, index, wholeValue(value, 0, 255)) == SQLITE_OK;
    case FieldType::Short:
        return sqlite3_bind_int64(stmt, index, wholeValue(value, -32768, 32767)) == SQLITE_OK;
    case FieldType::Int:
        return sqlite3_bind_int64(stmt, index,
                                  wholeValue(value, std::numeric_limits<qint32>::min(),
                                             std::numeric_limits<qint32>::max())) == SQLITE_OK;
    case FieldType::Int64:
        return sqlite3_bind_int64(stmt, index,
                                  wholeValue(value, std::numeric_limits<qint64>::min(),
                                             std::numeric_limits<qint64>::max())) == SQLITE_OK;
    case FieldType::Float:
        return sqlite3_bind_double(stmt, index, double(float(value.toDouble()))) == SQLITE_OK;
    case FieldType::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble()) == SQLITE_OK;
    case FieldType::Bool:
        return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0) == SQLITE_OK;
    case FieldType::DateTime: {
        QDateTime dt;
        if (id == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (id == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
        else
            return false;
        if (!dt.isValid())
            return sqlite3_bind_null(stmt, index) == SQLITE_OK;
        // Naive time: the calendar date and wall-clock time as given, whatever its time spec.
        const qint64 days = dt.date().toJulianDay() - dateEpoch().date().toJulianDay();
        const qint64 seconds = days * 86400 + dt.time().msecsSinceStartOfDay() / 1000;
        return sqlite3_bind_int64(stmt, index, seconds) == SQLITE_OK;
    }
    case FieldType::Text:
        return bindText(stmt, index, gbk::truncated(value.toString(), field.maxLength));
    case FieldType::Memo:
        return bindText(stmt, index, value.toString());
    case FieldType::Bytes: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
    return false;
}

RecordStore::RecordStore(const Clock* clock) : m_clock(clock) {}

RecordStore::~RecordStore()
{
    closeAll();
}

bool RecordStore::fail(const QString& message) const
{
    m_error = message.isEmpty() ? kNoReason : message;
    return false;
}

RecordStore::Table* RecordStore::currentTable() const
{
    if (!m_current)
        m_error = QStringLiteral("没有打开的数据表");
    return m_current;
}

bool RecordStore::create(const QString& path, const QVector<FieldDef>& fields,
                         const QString& password)
{
    QString error;
    if (!TableLayout::validate(fields, &error))
        return fail(error);
    for (const auto& table : m_tables) {
        if (QFileInfo(table->path) == QFileInfo(path))
            return fail(QStringLiteral("数据表 %1 正在使用，不能重建").arg(path));
    }
    const QDateTime now = m_clock ? m_clock->now() : SystemClock().now();
    if (!createTableFile(path, fields, password, now, &error))
        return fail(error);
    return true;
}

bool RecordStore::open(const QString& path, const QString& alias, const QString& password,
                       Access access)
{
    for (const auto& table : m_tables) {
        if (!alias.isEmpty() && table->alias.compare(alias, Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("别名 %1 已在使用").arg(alias));
    }
    auto table = std::make_unique<Table>();
    table->path = path;
    table->alias = alias;
    table->password = password;
    table->access = access;
    QString error;
    table->db = openConnection(path, password, &error);
    if (!table->db || !table->reloadState(&error))
        return fail(QStringLiteral("无法打开数据表 %1：%2").arg(path, error));
    // The engine opens a file it may not write for reading only, and the first change would fail;
    // a table opened for writing says so now.
    if (access == Access::ReadWrite && sqlite3_db_readonly(table->db, "main") == 1)
        return fail(QStringLiteral("无法打开数据表 %1：文件只读，不能写入").arg(path));
    // A file of an older layout is brought up to date before its first change; read only, it is
    // read as it is.
    if (access == Access::ReadWrite && !table->layout.isCurrentVersion()) {
        const bool upgraded = upgradeTableFile(table->db, path, password, table->layout, &error);
        table->closeConnection();
        if (!upgraded)
            return fail(QStringLiteral("无法升级数据表 %1：%2").arg(path, error));
        table->db = openConnection(path, password, &error);
        if (!table->db || !table->reloadState(&error))
            return fail(QStringLiteral("无法打开数据表 %1：%2").arg(path, error));
    }
    if (m_progress)
        m_progress->attach(table->db);
    table->position = 1;
    m_current = table.get();
    m_tables.push_back(std::move(table));
    return true;
}

bool RecordStore::openReplacingCurrent(const QString& path, const QString& alias,
                                       const QString& password, Access access)
{
    if (m_current)
        close(m_current->alias.isEmpty() ? QFileInfo(m_current->path).fileName()
                                         : m_current->alias);
    return open(path, alias, password, access);
}

void RecordStore::close(const QString& alias)
{
    auto it = std::find_if(m_tables.begin(), m_tables.end(), [&](const auto& table) {
        const QString name =
            table->alias.isEmpty() ? QFileInfo(table->path).fileName() : table->alias;
        return name.compare(alias, Qt::CaseInsensitive) == 0;
    });
    if (it == m_tables.end())
        return;
    if (m_current == it->get())
        m_current = nullptr;
    m_tables.erase(it);
}

void RecordStore::closeAll()
{
    m_current = nullptr;
    m_tables.clear();
}

bool RecordStore::setCurrent(const QString& alias)
{
    for (const auto& table : m_tables) {
        if (table->alias.compare(alias, Qt::CaseInsensitive) == 0) {
            m_current = table.get();
            return true;
        }
    }
    return fail(QStringLiteral("没有别名为 %1 的数据表").arg(alias));
}

QString RecordStore::current() const
{
    if (!m_current)
        return {};
    return m_current->alias.isEmpty() ? QFileInfo(m_current->path).fileName() : m_current->alias;
}

bool RecordStore::isOpen(const QString& alias) const
{
    return std::any_of(m_tables.begin(), m_tables.end(), [&](const auto& table) {
        return table->alias.compare(alias, Qt::CaseInsensitive) == 0;
    });
}

QString RecordStore::path() const
{
    return m_current ? m_current->path : QString();
}

bool RecordStore::goTo(int record)
{
    Table* table = currentTable();
    if (!table)
        return false;
    if (record < 1 || record > table->count)
        return fail(QStringLiteral("记录号 %1 超出范围 1…%2").arg(record).arg(table->count));
    table->position = record;
    return true;
}

bool RecordStore::skip(int count)
{
    Table* table = currentTable();
    if (!table)
        return false;
    const qint64 target = qint64(table->position) + count;
    table->position = int(std::clamp<qint64>(target, 0, qint64(table->count) + 1));
    return true;
}

bool RecordStore::isBeforeFirst() const
{
    return !m_current || m_current->position < 1 || m_current->count == 0;
}

bool RecordStore::isAfterLast() const
{
    return !m_current || m_current->position > m_current->count;
}

int RecordStore::recordNumber() const
{
    return m_current ? m_current->position : 0;
}

int RecordStore::recordCount() const
{
    return m_current ? m_current->count : 0;
}

int RecordStore::fieldCount() const
{
    return m_current ? m_current->layout.fields.size() : 0;
}

FieldDef RecordStore::fieldDef(int field) const
{
    if (!m_current || field < 1 || field > m_current->layout.fields.size())
        return {};
    return m_current->layout.fields.at(field - 1);
}

QString RecordStore::fieldName(int field) const
{
    return fieldDef(field).name;
}

FieldType RecordStore::fieldType(int field) const
{
    return fieldDef(field).type;
}

QVector<FieldDef> RecordStore::fields() const
{
    return m_current ? m_current->layout.fields : QVector<FieldDef>();
}

int RecordStore::fieldNumber(const QString& name) const
{
    return m_current ? m_current->layout.fieldNumber(name) : 0;
}

QVariant RecordStore::read(int field) const
{
    Table* table = m_current;
    if (!table || field < 1 || field > table->layout.fields.size())
        return {};
    const FieldType type = table->layout.fields.at(field - 1).type;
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
    return dateEpoch().addSecs(
        sqlite3_column_int64(table->cursor.get(), Table::cursorColumn(field)));
}

QByteArray RecordStore::bytes(int field) const
{
    Table* table = m_current;
    if (!table || field < 1 || field > table->layout.fields.size() || !table->ensureRow(&m_error))
        return {};
    return columnBytes(table->cursor.get(), Table::cursorColumn(field));
}

bool RecordStore::isDeleted() const
{
    Table* table = m_current;
    return table && table->ensureRow(&m_error) && sqlite3_column_int(table->cursor.get(), 1) != 0;
}

bool RecordStore::readColumns(
    const std::vector<int>& fields,
    const std::function<bool(int record, const QVariantList& values)>& visit, int fromRecord) const
{
    return readColumnsOfAll(
        fields,
        [&](int record, bool deleted, const QVariantList& values) {
            return deleted || visit(record, values);
        },
        fromRecord);
}

bool RecordStore::readColumnsOfAll(
    const std::vector<int>& fields,
    const std::function<bool(int record, bool deleted, const QVariantList& values)>& visit,
    int fromRecord) const
{
    Table* table = currentTable();
    if (!table)
        return false;
    if (fromRecord < 1)
        fromRecord = 1;
    if (fromRecord > table->count)
        return true;
    QByteArray columns = "del";
    QVector<FieldType> types;
    for (const int field : fields) {
        if (field < 1 || field > table->layout.fields.size())
            return fail(QStringLiteral("没有第 %1 个字段").arg(field));
        columns += ", " + table->layout.column(field);
        types.append(table->layout.fields.at(field - 1).type);
    }
    const QByteArray order = table->layout.orderColumn();
    Statement query;
    if (!query.prepare(table->db, "SELECT " + columns + " FROM tb_records WHERE " + order +
                                      " >= (SELECT " + order +
                                      " FROM tb_records WHERE rowid = ?1) ORDER BY " + order))
        return fail(lastMessage(table->db));
    sqlite3_bind_int64(query.get(), 1, table->rows[size_t(fromRecord - 1)]);
    QVariantList values(types.size());
    int rc = SQLITE_ROW;
    for (int record = fromRecord; (rc = sqlite3_step(query.get())) == SQLITE_ROW; ++record) {
        for (int i = 0; i < types.size(); ++i)
            values[i] = columnValue(query.get(), i + 1, types.at(i));
        if (!visit(record, sqlite3_column_int(query.get(), 0) != 0, values))
            return true;
    }
    return rc == SQLITE_DONE || fail(lastMessage(table->db));
}

// True, with error set, for a table opened for reading only.
static bool isReadOnly(const RecordStore::Table* table, QString* error)
{
    if (table && table->access == Access::ReadOnly) {
        *error = QStringLiteral("数据表 %1 以只读方式打开").arg(table->path);
        return true;
    }
    return false;
}

// Shared check of every change to a table; returns the table, or null (with error set when a
// table is open but read-only). Unless the caller notes its change itself, the change is taken
// to touch any record.
static RecordStore::Table* writableTable(RecordStore::Table* table, QString* error,
                                         bool notedByCaller = false)
{
    if (isReadOnly(table, error))
        return nullptr;
    if (table && !notedByCaller)
        table->noteAllChanged();
    return table;
}

// Shared checks of every change to the current record; returns the table or null. The caller
// notes the fields it writes.
static RecordStore::Table* writableRow(RecordStore::Table* table, QString* error)
{
    if (!table || isReadOnly(table, error))
        return nullptr;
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

// "UPDATE tb_records SET <column> = ?1, … WHERE <rowTest> ?<n + 1>" for the n values, or empty
// with the error set when a field is none.
static QByteArray updateOf(const RecordStore::Table* table,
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

// Binds the values to ?1…?n, each converted to its field's type.
static bool bindValues(sqlite3_stmt* stmt, const RecordStore::Table* table,
                       const std::vector<std::pair<int, QVariant>>& values, QString* error)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const FieldDef& def = table->layout.fields.at(values[i].first - 1);
        if (!bindValue(stmt, int(i + 1), def, values[i].second)) {
            *error = QStringLiteral("字段 %1 不能取这个值").arg(def.name);
            return false;
        }
    }
    return true;
}

bool RecordStore::modify(const std::vector<std::pair<int, QVariant>>& values)
{
    Table* table = writableRow(currentTable(), &m_error);
    if (!table)
        return false;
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
        stmt = &table->writeStatements[values.front().first];
        if (!stmt->isValid() && !stmt->prepare(table->db, sql))
            return fail(lastMessage(table->db));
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
    if (!stmt.prepare(table->db, "UPDATE tb_records SET " + column + " = coalesce(" + column +
                                     ", '') || ?1 WHERE rowid = ?2"))
        return fail(lastMessage(table->db));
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
    if (before < 1 || before > table->count + 1)
        return fail(QStringLiteral("记录号 %1 超出范围").arg(before));
    if (values.size() > table->layout.fields.size())
        return fail(QStringLiteral("值的个数多于字段数"));
    QByteArray sql = "INSERT INTO tb_records (ord, del";
    QByteArray params = "?1, 0";
    for (int i = 0; i < values.size(); ++i) {
        sql += ", " + table->layout.column(i + 1);
        params += ", ?" + QByteArray::number(i + 2);
    }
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

    if (!begin())
        return false;
    // The new record takes a key between its neighbours'; no other record moves unless the keys
    // there have run out.
    std::optional<qint64> key;
    QString error;
    bool ok = table->keyBefore(before, &key, &error);
    if (ok && !key) {
        ok = (before > 1 && before <= table->count ? table->makeRoom(before, &error)
                                                   : table->renumber(&error)) &&
             table->keyBefore(before, &key, &error) && key;
    }
    if (ok) {
        sqlite3_bind_int64(stmt.get(), 1, *key);
        ok = stmt.run();
    }
    if (!ok) {
        const QString message = error.isEmpty() ? lastMessage(table->db) : error;
        rollback();
        return fail(message);
    }
    const qint64 id = sqlite3_last_insert_rowid(table->db);
    if (!commit())
        return false;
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
    table->rows.erase(std::remove_if(table->rows.begin(), table->rows.end(),
                                     [&](qint64 id) {
                                         return std::binary_search(marked.begin(), marked.end(),
                                                                   id);
                                     }),
                      table->rows.end());
    table->count = int(table->rows.size());
    table->position = std::min(table->position, table->count + 1);
    return true;
}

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
    const QByteArray sql = updateOf(table, values, "+ord >=", &m_error);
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
            const QByteArray inOrder = " ORDER BY r." + table->layout.orderColumn();
            // Copies in another order go through a table of the source row ids in that order,
            // numbered from 1: each record is then copied once, straight into its place.
            const auto makeOrderTable = [&] {
                return exec(
                    db, "CREATE TEMP TABLE copy_order (seq INTEGER PRIMARY KEY, src INTEGER)", why);
            };
            const auto dropOrderTable = [&] { exec(db, "DROP TABLE IF EXISTS temp.copy_order"); };
            const auto copyByOrderTable = [&] {
                // The records are read out of order: a cache as large as the file (up to 256 MB)
                // deciphers each page once instead of once for every record on it.
                Statement cache;
                const QByteArray usualCache =
                    cache.prepare(db, "PRAGMA main.cache_size") &&
                            sqlite3_step(cache.get()) == SQLITE_ROW
                        ? QByteArray::number(sqlite3_column_int64(cache.get(), 0))
                        : QByteArray("-2000");
                cache.finalize();
                const qint64 cacheKb =
                    std::min<qint64>(QFileInfo(table->path).size() / 1024, 256 * 1024);
                exec(db, "PRAGMA main.cache_size = -" + QByteArray::number(cacheKb));
                const bool ok = exec(db,
                                     insert("o.seq * " + QByteArray::number(kOrderGap)) +
                                         " FROM temp.copy_order AS o CROSS JOIN main.tb_records "
                                         "AS r ON r.rowid = o.src ORDER BY o.seq",
                                     why);
                exec(db, "PRAGMA main.cache_size = " + usualCache);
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
                            " ORDER BY " + filter->orderKey + "r." + table->layout.orderColumn());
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
                return exec(db, insert(table->copiedKey()) + " FROM main.tb_records AS r" + inOrder,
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
    QByteArray sql = "INSERT INTO tb_records (ord, del";
    QByteArray params = "?1, 0";
    QVector<QPair<int, int>> pairs; // target field, source field
    for (int field = 1; field <= table->layout.fields.size(); ++field) {
        const int from = source->layout.fieldNumber(table->layout.fields.at(field - 1).name);
        if (from == 0)
            continue;
        pairs.push_back({field, from});
        sql += ", " + table->layout.column(field);
        params += ", ?" + QByteArray::number(pairs.size() + 1);
    }
    sql += ") VALUES (" + params + ")";
    table->invalidateCursor();
    source->invalidateCursor();
    Statement insert;
    if (!insert.prepare(table->db, sql))
        return fail(lastMessage(table->db));
    if (!begin())
        return false;
    // The new records follow the last one kOrderGap apart.
    qint64 key = 0;
    QString error;
    const qint64 span = qint64(positions.size()) * kOrderGap;
    bool placed = table->count == 0 || table->readKey(table->rows.back(), &key, &error);
    if (placed && key > Table::kKeyLimit - span) {
        placed = table->renumber(&error);
        key = qint64(table->count) * kOrderGap;
    }
    if (!placed) {
        rollback();
        return fail(error);
    }
    const int savedSource = source->position;
    std::vector<qint64> added;
    added.reserve(positions.size());
    for (int record : positions) {
        source->position = record;
        if (!source->ensureRow(&m_error)) {
            rollback();
            return fail(QStringLiteral("读源数据表失败：%1").arg(lastMessage(source->db)));
        }
        insert.reset();
        key += kOrderGap;
        sqlite3_bind_int64(insert.get(), 1, key);
        for (int i = 0; i < pairs.size(); ++i) {
            const FieldDef& from = source->layout.fields.at(pairs[i].second - 1);
            const QVariant value =
                columnValue(source->cursor.get(), Table::cursorColumn(pairs[i].second), from.type);
            const FieldDef& to = table->layout.fields.at(pairs[i].first - 1);
            // A value the target type cannot take (a date into a number field) stays blank.
            if (!bindValue(insert.get(), i + 2, to, value))
                sqlite3_bind_null(insert.get(), i + 2);
        }
        if (!insert.run()) {
            const QString message = lastMessage(table->db);
            rollback();
            return fail(message);
        }
        added.push_back(sqlite3_last_insert_rowid(table->db));
    }
    source->position = savedSource;
    source->invalidateCursor();
    if (!commit())
        return false;
    table->rows.insert(table->rows.end(), added.begin(), added.end());
    table->count = int(table->rows.size());
    return true;
}

bool RecordStore::copyTable(const QString& source, const QString& password, const QString& target,
                            const std::optional<QString>& targetPassword)
{
    QString error;
    // Opening reads the file, which rolls back a hot journal left beside it.
    sqlite3* db = openConnection(source, password, &error);
    if (!db)
        return fail(QStringLiteral("无法打开数据表 %1：%2").arg(source, error));
    // A journal left beside an earlier target belongs to that file and would be played back into
    // the new one.
    QFile::remove(target + QStringLiteral("-journal"));
    bool copied = false;
    if (!targetPassword || *targetPassword == password) {
        // The file is whole now; a read transaction keeps writers out while its bytes are copied,
        // which is many times faster than writing the table anew.
        copied =
            exec(db, "BEGIN", &error) && exec(db, "SELECT count(*) FROM sqlite_master", &error);
        if (copied && !files::copyOver(source, target)) {
            copied = false;
            error = QStringLiteral("无法写入 %1").arg(target);
        }
        exec(db, "COMMIT");
    } else {
        const QString temporary = temporaryPath(target);
        copied = exportTableFile(db, temporary, *targetPassword, &error) &&
                 replaceFile(temporary, target, &error);
    }
    sqlite3_close_v2(db);
    return copied || fail(error);
}

bool RecordStore::setPassword(const QString& password)
{
    Table* table = currentTable();
    if (!table)
        return false;
    if (table->depth > 0)
        return fail(QStringLiteral("事务进行中不能修改密码"));
    if (!writableTable(table, &m_error))
        return false;
    table->invalidateCursor();
    table->writeStatements.clear();
    // The table is written anew under the new key beside the old file, then put in its place.
    const QString rekeyed = table->path + QStringLiteral(".rekey");
    QString error;
    if (!exportTableFile(table->db, rekeyed, password, &error))
        return fail(error);
    const int saved = table->position;
    table->closeConnection();
    const bool replaced = replaceFile(rekeyed, table->path, &error);
    if (replaced)
        table->password = password;
    QString reopenError;
    table->db = openConnection(table->path, table->password, &reopenError);
    if (!table->db || !table->reloadState(&reopenError))
        return fail(QStringLiteral("无法重新打开数据表 %1：%2").arg(table->path, reopenError));
    if (!replaced)
        return fail(error);
    table->position = std::min(saved, table->count + 1);
    return true;
}

bool RecordStore::writeTableFromImage(const QString& path, const QByteArray& plainImage,
                                      const QString& password)
{
    for (const auto& table : m_tables) {
        if (QFileInfo(table->path) == QFileInfo(path))
            return fail(QStringLiteral("数据表 %1 正在使用，不能覆盖").arg(path));
    }
    QString error;
    return writeKeyedImage(plainImage, path, password, &error, m_progress.get()) || fail(error);
}

std::optional<QByteArray> RecordStore::tableImage(const QString& path, const QString& password)
{
    QString error;
    sqlite3* db = openConnection(path, password, &error, ImageAttach::Allowed);
    if (!db) {
        fail(QStringLiteral("无法打开数据表 %1：%2").arg(path, error));
        return std::nullopt;
    }
    if (m_progress)
        m_progress->attach(db);
    // Sorts and indexes the export builds would otherwise go to temporary files, unkeyed.
    bool copied = exec(db, "PRAGMA temp_store = MEMORY", &error);
    MemoryImage image;
    if (copied && image.attach(db, "plain", &error)) {
        copied = exec(db, "SELECT sqlcipher_export('plain')", &error);
        exec(db, "DETACH DATABASE plain");
    } else {
        copied = false;
    }
    sqlite3_close_v2(db);
    if (!copied) {
        fail(QStringLiteral("无法复制数据表 %1：%2").arg(path, error));
        return std::nullopt;
    }
    return image.bytes();
}

bool RecordStore::isEncrypted(const QString& path)
{
    return fileIsEncryptedTable(path);
}

QDateTime RecordStore::creationTime() const
{
    return m_current ? m_current->layout.created : QDateTime();
}

bool RecordStore::renameField(int field, const QString& newName)
{
    Table* table = currentTable();
    if (!table)
        return false;
    if (field < 1 || field > table->layout.fields.size())
        return fail(QStringLiteral("字段号 %1 不存在").arg(field));
    QVector<FieldDef> renamed = table->layout.fields;
    renamed[field - 1].name = newName;
    QString error;
    if (!TableLayout::validate(renamed, &error))
        return fail(error);
    Statement stmt;
    if (!stmt.prepare(table->db, "UPDATE tb_fields SET name = ?1 WHERE num = ?2"))
        return fail(lastMessage(table->db));
    bindText(stmt.get(), 1, newName);
    sqlite3_bind_int(stmt.get(), 2, field);
    if (!stmt.run())
        return fail(lastMessage(table->db));
    table->layout.rename(field, newName);
    return true;
}

bool RecordStore::renameField(const QString& oldName, const QString& newName)
{
    const int field = fieldNumber(oldName);
    if (field == 0)
        return fail(QStringLiteral("没有字段 %1").arg(oldName));
    return renameField(field, newName);
}

static bool hasSideTable(sqlite3* db)
{
    Statement find;
    return find.prepare(db,
                        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'tb_side'") &&
           sqlite3_step(find.get()) == SQLITE_ROW;
}

bool RecordStore::setSideValue(const QString& key, const QByteArray& value)
{
    // Side values are no records: readers of the records need not read them again.
    Table* table = currentTable();
    if (!table || isReadOnly(table, &m_error))
        return false;
    table->invalidateCursor();
    Statement stmt;
    if (value.isEmpty()) {
        if (!hasSideTable(table->db))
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
    if (!table || !hasSideTable(table->db))
        return {};
    Statement stmt;
    if (!stmt.prepare(table->db, "SELECT value FROM tb_side WHERE key = ?1")) {
        fail(lastMessage(table->db));
        return {};
    }
    bindText(stmt.get(), 1, key);
    return sqlite3_step(stmt.get()) == SQLITE_ROW ? columnBytes(stmt.get(), 0) : QByteArray();
}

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

QString RecordStore::integrityReport() const
{
    Table* table = currentTable();
    if (!table)
        return {};
    Statement check;
    if (!check.prepare(table->db, "PRAGMA integrity_check")) {
        fail(lastMessage(table->db));
        return {};
    }
    QStringList faults;
    int rc;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW)
        faults << columnText(check.get(), 0);
    if (rc != SQLITE_DONE) {
        fail(lastMessage(table->db));
        return {};
    }
    return faults.join(QLatin1Char('\n'));
}

bool RecordStore::checkWhole() const
{
    Table* table = currentTable();
    if (!table)
        return false;
    Statement check;
    if (!check.prepare(table->db, "PRAGMA quick_check"))
        return fail(lastMessage(table->db));
    QStringList faults;
    int rc;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW)
        faults << columnText(check.get(), 0);
    // A page the engine cannot read or decipher stops the check itself.
    if (rc != SQLITE_DONE)
        return fail(QStringLiteral("有数据页无法读出：") + lastMessage(table->db));
    if (faults == QStringList{QStringLiteral("ok")})
        return true;
    // The engine lists every fault, a hundred lines for one torn page; the first few say enough.
    constexpr int kShown = 3;
    QStringList lines;
    for (const QString& line : faults.join(u'\n').split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("***"))) // "*** in database main ***"
            lines << line;
    }
    QString shown = lines.mid(0, kShown).join(QStringLiteral("；"));
    if (lines.size() > kShown)
        shown += QStringLiteral("……");
    return fail(shown);
}

WorkProgress* RecordStore::watchProgress(WorkProgress* work)
{
    WorkProgress* before = m_progress ? &m_progress->work() : nullptr;
    for (const auto& table : m_tables)
        StatementProgress::detach(table->db);
    m_progress.reset();
    if (work) {
        m_progress = std::make_unique<StatementProgress>(*work);
        for (const auto& table : m_tables)
            m_progress->attach(table->db);
    }
    return before;
}

WorkProgress& RecordStore::progress()
{
    return m_progress ? m_progress->work() : m_noProgress;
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
