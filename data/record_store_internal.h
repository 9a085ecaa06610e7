#pragma once

// The inside of the record store, shared by the files that implement RecordStore: one open
// table, the conversion of field values to and from the engine's columns, and the checks every
// change makes. Nothing outside data/ includes this.

#include "data/record_store.h"
#include "data/sqlite_util.h"
#include "data/table_format.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace record_store_detail {

// Identities of opened tables, unique in the process: a table closed and opened again is another.
quint64 nextOpening();

} // namespace record_store_detail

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
    int depth = 0;           // transaction nesting
    int wholeTableHolds = 0; // see RecordStore::holdWholeTable()
    // Row id of each record, in record order: going to a record looks its row up here, so it
    // never scans. Kept in step with every change of the order, and read again when a
    // transaction rolls back.
    std::vector<qint64> rows;

    // The cursor walks the records in order; a read of the next record just steps it, so a walk
    // over the table costs one step per record.
    sqlite_util::Statement cursor;
    int cursorRow = 0; // record the cursor stands on; 0 when it stands on none
    std::unordered_map<int, sqlite_util::Statement> writeStatements;

    // Writes since the table was opened, for readers that keep what they built from the records
    // (see changeMark()). Every write takes the next number; a single-record write is kept by
    // field with its record, any other change of the records moves allChangedAt.
    struct FieldLog
    {
        quint64 wholeAt = 0; // its records are no longer listed from here on
        std::vector<std::pair<quint64, int>> records; // write number, record
    };
    static constexpr size_t kLoggedWrites = 4096; // per field
    const quint64 opening = record_store_detail::nextOpening();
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

    void closeConnection();

    void invalidateCursor()
    {
        cursor.reset();
        cursorRow = 0;
    }

    // Positions the cursor on the current record; false outside 1…count, and false with a reason
    // in error when the record cannot be read (a damaged file).
    bool ensureRow(QString* error);

    // Column of field (1-based) in the cursor's result.
    static int cursorColumn(int field) { return field + 1; }

    bool reloadState(QString* error);
    bool loadOrder(QString* error);

    // The order key of the row with id.
    bool readKey(qint64 id, qint64* key, QString* error) const;

    // Keys stay within ±kKeyLimit, so the distance of any two fits a qint64.
    static constexpr qint64 kKeyLimit = std::numeric_limits<qint64>::max() / 2;

    // The key of a record put before record `before` (count + 1: after the last): halfway
    // between its neighbours' keys, or kOrderGap beyond the end one. Empty in *key when the
    // neighbours' keys lie next to each other, or an end key lies near the limit.
    bool keyBefore(int before, std::optional<qint64>* key, QString* error) const;

    // Spreads the keys of records first…last evenly, spacing apart from low on, each row written
    // at most once. Rows moving down are written from the first on and rows moving up from the
    // last back, so that no row ever takes a key another one still holds (the index is unique).
    bool respace(int first, int last, qint64 low, qint64 spacing, QString* error);

    // Writes every record's key afresh, kOrderGap apart in record order.
    bool renumber(QString* error) { return count == 0 || respace(1, count, 0, kOrderGap, error); }

    // Makes room for a key before record `before` (2…count), whose neighbours' keys lie next to
    // each other: the keys of the records around it are spread out, in a stretch doubled until
    // their keys leave kMinSpacing between them. A stretch that reaches an end of the table may
    // take keys beyond it; one that reaches both ends is the whole table.
    bool makeRoom(int before, QString* error);

    // The key from which records fromRecord… on lie, for a test "+ord >= key" (the plus keeps the
    // engine scanning the table in storage order rather than through the order index).
    bool keyFrom(int fromRecord, qint64* key, QString* error) const;

    // The key a copy in record order gives each source row "r": its own, or in the old layout its
    // record number spread out.
    QByteArray copiedKey() const;

    // The column of source row "r" that gives the record order cheapest: the row id while the
    // rows lie in record order (until a record is put between others), which the engine reads
    // straight through; otherwise the order key, through its index, one row at a time.
    QByteArray recordOrderOfRow() const;
};

namespace record_store_detail {

// Field values as the engine's columns hold them: a never-set field is NULL and reads as its
// type's blank value; a date is whole seconds since the never-set date.
const QDateTime& dateEpoch();
QVariant blankValue(FieldType type);
bool isWholeType(FieldType type);
bool isRealType(FieldType type);
bool isTextType(FieldType type);
QVariant columnValue(sqlite3_stmt* stmt, int column, FieldType type);
// A real becomes a whole number by truncation toward zero; out-of-range values are clamped.
qint64 wholeValue(const QVariant& value, qint64 low, qint64 high);
// Binds value, converted to the field's type, as parameter index; false when the value cannot
// be taken by a field of that type.
bool bindValue(sqlite3_stmt* stmt, int index, const FieldDef& field, const QVariant& value);

// Brings walk, a statement "SELECT rowid, … FROM tb_records WHERE rowid >= ?1 ORDER BY rowid", to
// the row id. Most records follow each other in row id order too (one put between others is the
// exception), so with tryNext it first takes the statement's next row, and seeks only when that is
// not the row wanted: a walk over the records then reads the table's pages straight through
// instead of looking every row up. False when the row is missing or the read failed (rc says).
bool stepToRow(sqlite_util::Statement& walk, qint64 id, bool tryNext, int* rc);

// True, with error set, for a table opened for reading only.
bool isReadOnly(const RecordStore::Table* table, QString* error);
// The row id the next new record must take so that it never takes over the identity of a deleted
// record the trail still names (the engine would give one past the largest row id left); 0 when
// the engine's own choice is safe. False with the reason when the table cannot be read.
bool freshRecordId(sqlite3* db, qint64* id, QString* error);
// Shared check of every change to a table; returns the table, or null (with error set when a
// table is open but read-only). Unless the caller notes its change itself, the change is taken
// to touch any record.
RecordStore::Table* writableTable(RecordStore::Table* table, QString* error,
                                  bool notedByCaller = false);

// "UPDATE tb_records SET <column> = ?1, … WHERE <rowTest> ?<n + 1>" for the n values, or empty
// with the error set when a field is none.
QByteArray updateOf(const RecordStore::Table* table,
                    const std::vector<std::pair<int, QVariant>>& values, const char* rowTest,
                    QString* error);
// Binds the values to ?1…?n, each converted to its field's type.
bool bindValues(sqlite3_stmt* stmt, const RecordStore::Table* table,
                const std::vector<std::pair<int, QVariant>>& values, QString* error);

} // namespace record_store_detail
