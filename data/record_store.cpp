// The record store's tables: opening, closing and choosing one, moving between its records, and
// its field definitions. Reads, writes, copies and the rest live in the record_store_*.cpp files
// beside this one.

#include "data/record_store.h"

#include "data/record_store_internal.h"
#include "data/statement_progress.h"
#include "platform/clock.h"

#include <QFileInfo>
#include <algorithm>

using namespace sqlite_util;

// The clock is not owned and must outlive the store; with a null one, create() takes the system
// time.
RecordStore::RecordStore(const Clock* clock) : m_clock(clock) {}

RecordStore::~RecordStore()
{
    // m_progress is declared after m_tables and would be destroyed before it; clearing the tables
    // here ends them while the progress object attached to their connections still exists.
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
    // QFileInfo compares the files meant, not the spelling, so a relative path to an open table is
    // caught too.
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
    // Until the push_back at the end the table belongs to this function alone, so an early return
    // drops it and leaves m_tables and m_current unchanged.
    if (!table->db || !table->reloadState(&error))
        return fail(QStringLiteral("无法打开数据表 %1：%2").arg(path, error));
    // The engine opens a file it may not write for reading only, and the first change would fail;
    // a table opened for writing says so now.
    if (access == Access::ReadWrite && sqlite3_db_readonly(table->db, "main") == 1)
        return fail(QStringLiteral("无法打开数据表 %1：文件只读，不能写入").arg(path));
    // A file of an older layout or in the old page size is brought up to date before its first
    // change (the new layout is written in the new page size); read only, it is read as it is.
    const bool oldLayout = !table->layout.isCurrentVersion();
    const bool oldPages = !password.isEmpty() && pageSize(table->db) == kLegacyCipherPageSize;
    if (access == Access::ReadWrite && (oldLayout || oldPages)) {
        const bool upgraded =
            oldLayout ? upgradeTableFile(table->db, path, password, table->layout, &error)
                      : writeTableCopy(table->db, path, password, &error);
        // Closed whether or not the upgrade succeeded. On success a new connection is opened and
        // the state read again, since table->layout was loaded before the rewrite.
        table->closeConnection();
        if (!upgraded)
            return fail(QStringLiteral("无法升级数据表 %1：%2").arg(path, error));
        table->db = openConnection(path, password, &error);
        if (!table->db || !table->reloadState(&error))
            return fail(QStringLiteral("无法打开数据表 %1：%2").arg(path, error));
    }
    // Attached only now because an upgrade replaces the connection; an earlier attachment would be
    // to the closed one.
    if (m_progress)
        m_progress->attach(table->db);
    table->position = 1;
    // m_current points at the Table itself, which stays put when the vector grows and moves its
    // unique_ptrs; it must be taken before the move empties table.
    m_current = table.get();
    m_tables.push_back(std::move(table));
    return true;
}

bool RecordStore::openReplacingCurrent(const QString& path, const QString& alias,
                                       const QString& password, Access access)
{
    // Closing first frees the old table's alias for the new one; if open() then fails, the old
    // table is not reopened.
    if (m_current)
        close(m_current->alias.isEmpty() ? QFileInfo(m_current->path).fileName()
                                         : m_current->alias);
    return open(path, alias, password, access);
}

// A table without an alias answers to its file name here, while setCurrent() and isOpen() compare
// the alias alone. An unknown name does nothing and leaves lastError() as it was.
void RecordStore::close(const QString& alias)
{
    auto it = std::find_if(m_tables.begin(), m_tables.end(), [&](const auto& table) {
        const QString name =
            table->alias.isEmpty() ? QFileInfo(table->path).fileName() : table->alias;
        return name.compare(alias, Qt::CaseInsensitive) == 0;
    });
    if (it == m_tables.end())
        return;
    // Cleared before the erase destroys the table it points to. No other table takes its place, so
    // record operations fail until setCurrent() or open() chooses one.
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
    // With count 0 every number is refused, so first() fails on an empty table; a refused number
    // leaves the position where it was.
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
    // Added in 64 bits so that a large count cannot overflow, then clamped: with 10 records,
    // skip(5) from 9 gives 11 and skip(-20) gives 0. Stopping at an end still returns true.
    const qint64 target = qint64(table->position) + count;
    table->position = int(std::clamp<qint64>(target, 0, qint64(table->count) + 1));
    return true;
}

bool RecordStore::isBeforeFirst() const
{
    // The count test matters right after opening an empty table: position 1 is not below 1, yet
    // there is no record, so this and isAfterLast() are both true.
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

// A field number out of range gives FieldType::Text, the default of a blank FieldDef, so the
// result does not show whether the field exists.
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
    // The new name is tried on a copy of all the fields, so that it is checked together with the
    // other names before the file or the layout changes.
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
    // The layout in memory takes the name only once the file has it, so a failed UPDATE leaves the
    // two in agreement.
    table->layout.rename(field, newName);
    return true;
}

bool RecordStore::renameField(const QString& oldName, const QString& newName)
{
    const int field = fieldNumber(oldName);
    // fieldNumber() also gives 0 when no table is open, so that case ends here too.
    if (field == 0)
        return fail(QStringLiteral("没有字段 %1").arg(oldName));
    return renameField(field, newName);
}
