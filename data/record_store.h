#pragma once

#include "data/sql_condition.h"
#include "platform/work_progress.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Clock;
class StatementProgress;

// Field type codes of the record database. The numbers are part of the file format.
enum class FieldType : int
{
    Byte = 1,
    Short = 2,
    Int = 3,
    Int64 = 4,
    Float = 5,
    Double = 6,
    Bool = 7,
    DateTime = 8,
    Text = 10,
    Bytes = 11,
    Memo = 12,
};

struct FieldDef
{
    QString name; // at most 16 GBK bytes, unique within a table regardless of case
    FieldType type = FieldType::Text;
    int maxLength = 0; // text only: 1 to 1024 GBK bytes; 0 means the default of 20
};

class RecordStore;
struct sqlite3_stmt;

// One record of a pass over some columns (RecordStore::readRows): its values read from the
// engine only as they are asked for, each as the store's reader of that type gives it (a field
// never written reads as its type's blank value), by its place in the pass's list of fields.
// Valid only during the visit it is given to.
class ColumnRow
{
public:
    bool isDeleted() const;
    QString text(int at) const;
    double number(int at) const;
    qint64 integer(int at) const;
    QDateTime dateTime(int at) const;
    QVariant value(int at) const; // as read() gives it

private:
    friend class RecordStore;
    ColumnRow(sqlite3_stmt* stmt, const QVector<FieldType>& types) : m_stmt(stmt), m_types(types) {}
    sqlite3_stmt* m_stmt;
    const QVector<FieldType>& m_types;
};

// A condition or key is evaluated with the source record current; it reads fields through the
// store it is given. Conditions and keys are code, never query text built from data.
using Condition = std::function<bool(const RecordStore&)>;
using NumericKey = std::function<double(const RecordStore&)>;

enum class Access
{
    ReadWrite,
    ReadOnly
};

// The record database: tables of numbered records, each table one encrypted file.
//
// Several tables may be open at once, each under an alias; one of them is current and every
// record operation acts on it. Record numbers are positions 1…count: going to a record and
// reading a field never scans. Positions 0 ("before first") and count + 1 ("after last") are
// reachable by skipping; reading there gives each field's blank value.
//
// Values read back by type: Byte, Short, Int → int; Int64 → qint64; Float → float; Double →
// double; Bool → bool; DateTime → QDateTime (naive, Qt::UTC spec; a never-set field reads
// 1899-12-30 00:00); Text, Memo → QString; Bytes → QByteArray. Texts longer than the field's
// maximum are cut at a character boundary to fit in that many GBK bytes.
//
// Every operation that can fail returns false (or an empty result) and leaves a description in
// lastError(); nothing throws. A change of several fields or records is atomic when it runs
// between begin() and commit(); single operations are atomic by themselves.
class RecordStore
{
public:
    explicit RecordStore(const Clock* clock = nullptr);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    QString lastError() const { return m_error; }

    // Tables. create() makes an empty table (replacing any file at path only when it is not an
    // open table); open() makes the opened table current at record 1. A missing file, a wrong
    // password, a foreign, truncated or corrupt file fails to open, and so does a file that cannot
    // be written when it is opened for writing.
    bool create(const QString& path, const QVector<FieldDef>& fields, const QString& password = {});
    bool open(const QString& path, const QString& alias, const QString& password = {},
              Access access = Access::ReadWrite);
    bool openReplacingCurrent(const QString& path, const QString& alias,
                              const QString& password = {}, Access access = Access::ReadWrite);
    void close(const QString& alias);
    void closeAll();
    bool setCurrent(const QString& alias);
    // The current table's alias, or its file name when it has none; empty when none is open.
    QString current() const;
    bool isOpen(const QString& alias) const;
    QString path() const; // file path of the current table

    // Navigation on the current table.
    bool goTo(int record);
    bool first() { return goTo(1); }
    bool skip(int count = 1);
    bool isBeforeFirst() const;
    bool isAfterLast() const;
    int recordNumber() const;
    int recordCount() const;

    // Fields of the current table, numbered from 1.
    int fieldCount() const;
    QString fieldName(int field) const;
    FieldType fieldType(int field) const;
    FieldDef fieldDef(int field) const;
    QVector<FieldDef> fields() const;
    int fieldNumber(const QString& name) const; // case-insensitive; 0 when absent

    // Reading the current record. The typed readers convert like the program's own
    // conventions need: text() of a number is empty, number() of a text is 0.
    QVariant read(int field) const;
    QVariant read(const QString& name) const { return read(fieldNumber(name)); }
    QString text(int field) const;
    QString text(const QString& name) const { return text(fieldNumber(name)); }
    double number(int field) const;
    double number(const QString& name) const { return number(fieldNumber(name)); }
    qint64 integer(int field) const;
    qint64 integer(const QString& name) const { return integer(fieldNumber(name)); }
    QDateTime dateTime(int field) const;
    QDateTime dateTime(const QString& name) const { return dateTime(fieldNumber(name)); }
    QByteArray bytes(int field) const;
    QByteArray bytes(const QString& name) const { return bytes(fieldNumber(name)); }
    bool isDeleted() const;
    // Reads the fields of every record not marked deleted, from fromRecord to the last in record
    // order, in one query over those columns alone: a walk that leaves wide columns (photographs,
    // memos) unread. visit gets the record number and the values as read() gives them, in the
    // order of fields, and ends the walk by returning false. The current record stays as it was.
    // False with lastError() for an unknown field or a failed query.
    bool readColumns(const std::vector<int>& fields,
                     const std::function<bool(int record, const QVariantList& values)>& visit,
                     int fromRecord = 1) const;
    // The same over every record from fromRecord, those marked deleted included; visit is told
    // which are.
    bool readColumnsOfAll(
        const std::vector<int>& fields,
        const std::function<bool(int record, bool deleted, const QVariantList& values)>& visit,
        int fromRecord = 1) const;
    // The same again, each record given as a row whose values are read only as they are asked
    // for: the cheapest pass, for passes over the whole ledger.
    bool readRows(const std::vector<int>& fields,
                  const std::function<bool(int record, const ColumnRow& row)>& visit,
                  int fromRecord = 1) const;

    // Changing the current record.
    bool write(int field, const QVariant& value);
    bool write(const QString& name, const QVariant& value)
    {
        return write(fieldNumber(name), value);
    }
    bool
    modify(const std::vector<std::pair<int, QVariant>>& values); // only the given fields change
    bool appendMemo(int field, const QStringList& texts);        // texts added at the memo's end
    // New records go at the end, or before `before` (records from there move one down); the new
    // record becomes current. Missing values leave fields blank.
    bool addRecord(const QVector<QVariant>& values);
    bool addBlankRecord() { return addRecord({}); }
    bool insertRecord(int before, const QVector<QVariant>& values);
    // Many new records at the end in one statement prepared once, each as addRecord() would add
    // it, all or none; the last becomes current. recordAt(i) gives the values of the i-th, from
    // 0, as it is written. Reports to progress() as it goes and stops, adding none, when the
    // officer cancels.
    bool addRecords(qint64 count, const std::function<QVector<QVariant>(qint64 i)>& recordAt);
    bool deleteRecord(); // marks the current record
    bool purge();        // removes marked records; later records move up; the position is kept
    // Whole-column changes run inside the engine, from record fromRecord to the last.
    // Marks every record whose number field (a blank one reads 0) lies within tolerance of value.
    bool markDeletedWhereNear(int field, double value, double tolerance, int fromRecord = 1);
    // Writes the values, converted to their fields' types, into every record in one pass;
    // records that hold them already are left as they are.
    bool writeToAll(const std::vector<std::pair<int, QVariant>>& values, int fromRecord = 1);
    // Writes into field of each record (by number) its own value, converted to the field's type,
    // as one statement inside the engine (atomic by itself, or part of the open transaction). A
    // record named twice takes its last value. Nothing is written when a record number lies
    // outside the records or a value does not suit the field.
    bool writeToRecords(int field, const std::vector<std::pair<int, QVariant>>& values);
    // Sets setField to setValue in every record from fromRecord on whose matchField equals
    // matchValue, as one statement inside the engine (atomic by itself, or part of the open
    // transaction). Texts match exactly, character for character; a blank value (empty text, 0,
    // false, the never-set date) also matches a field never written. Records marked deleted are
    // included. Returns the number of records changed, or -1 with lastError().
    int writeWhereEqual(int matchField, const QVariant& matchValue, int setField,
                        const QVariant& setValue, int fromRecord = 1);
    // Like copyRecords(), with the records whose text or memo field holds part: letters compared
    // without regard to case (Unicode case folding: "abc" finds "ABC" and "ａｂｃ" finds "ＡＢＣ"),
    // every character of part taken literally ("%" and "_" are no wildcards). The engine does the
    // matching, so the table is read once, without a read of each record through the store.
    bool copyRecordsContaining(const QString& target, const QString& field, const QString& part,
                               const QStringList& fieldNames = {},
                               const std::optional<QString>& password = std::nullopt);

    // Whole-table operations; the targets are written under a temporary name and renamed into
    // place, so a failed copy leaves any earlier target untouched. Targets carry the current
    // table's password unless another one is given. Records marked deleted are not copied.
    bool sort(const QString& target, const QString& keyField, const Condition& condition = {},
              const std::optional<QString>& password = std::nullopt);
    bool sort(const QString& target, const NumericKey& key, const Condition& condition = {},
              const std::optional<QString>& password = std::nullopt);
    bool copyRecords(const QString& target, const Condition& condition = {},
                     const QStringList& fieldNames = {},
                     const std::optional<QString>& password = std::nullopt);
    bool copyStructure(const QString& target,
                       const std::optional<QString>& password = std::nullopt);
    // Like copyRecords() and sort(), with a condition the engine evaluates while it copies: no
    // record is read through the store. A sort keeps the order of sort() (texts by their GBK
    // bytes, records with equal keys in record order).
    bool copyRecordsWhere(const QString& target, const SqlCondition& condition,
                          const QStringList& fieldNames = {},
                          const std::optional<QString>& password = std::nullopt);
    bool sortWhere(const QString& target, const QString& keyField, const SqlCondition& condition,
                   const std::optional<QString>& password = std::nullopt);
    // Like copyRecords(), with the records given by number (in the order given): for a caller
    // that has already chosen them in a read of its own, so that nothing is read twice. Records
    // marked deleted are left out; a number outside the table fails the copy and changes nothing.
    bool copyRecordsAt(const QString& target, const std::vector<int>& records,
                       const QStringList& fieldNames = {},
                       const std::optional<QString>& password = std::nullopt);
    // Adds the matching records of the table open under sourceAlias to the current table;
    // fields are matched by name (case-insensitive), fields missing in the source stay blank.
    bool append(const QString& sourceAlias, const Condition& condition = {});

    // Copies the table file at source, opened with password, to target through the engine: a
    // write that was cut off in source is rolled back first, so target holds the last committed
    // state of source. Target carries password unless another one is given (then the table is
    // written anew under that key, which takes far longer than the copy of the file's bytes); it
    // is written under a temporary name and renamed into place.
    bool copyTable(const QString& source, const QString& password, const QString& target,
                   const std::optional<QString>& targetPassword = std::nullopt);

    bool setPassword(const QString& password); // empty removes the password
    // Writes the table held in plainImage (the bytes of a table file without password, such as a
    // backup's deciphered ledger) to path keyed with password, replacing the file there in one
    // step: a kill leaves the old file or the keyed table, and the unkeyed bytes never reach the
    // disk. A damaged image or an open table at path changes nothing.
    bool writeTableFromImage(const QString& path, const QByteArray& plainImage,
                             const QString& password);
    // The reverse: the bytes of a table file without password holding the last committed state
    // of the table file at path, opened with password. The copy is made by the engine in memory
    // (nothing unkeyed is written to the disk); a write that was cut off in the file is rolled back
    // first. Nullopt when the file does not open with password.
    std::optional<QByteArray> tableImage(const QString& path, const QString& password);
    static bool isEncrypted(const QString& path);
    QDateTime creationTime() const;
    bool renameField(int field, const QString& newName);
    bool renameField(const QString& oldName, const QString& newName);

    // Small named values kept in the current table's file beside its records, for state that
    // must commit or roll back together with them. Inside a transaction they are part of it.
    // Copies and sorts do not carry them; a change of password keeps them. An empty value
    // removes the key; a key never set reads empty.
    bool setSideValue(const QString& key, const QByteArray& value);
    QByteArray sideValue(const QString& key) const;

    // The identity of the current record: it stays the record's own while records are inserted
    // before it or removed around it, for as long as the table lives in its file (copies and
    // sorts number their records afresh). 0 outside the records.
    qint64 recordId() const;
    // The number now of the record with identity id; 0 when it is no longer there.
    int recordWithId(qint64 id) const;

    // A trail of changes kept in the current table's file beside its records: rows of a moment
    // (whole seconds, as the caller counts them), the identity of the record they concern (0 for
    // none) and a body the caller encodes. A row added inside a transaction is part of it, so it
    // commits or rolls back with the change it describes. Copies and sorts do not carry the
    // trail; a copy of the whole file (backups, copyTable()) does. The trail's table is made at
    // its first row: a file that never had one keeps its form and reads as an empty trail.
    struct TrailRow
    {
        qint64 id = 0; // rises with every row added
        qint64 at = 0;
        qint64 record = 0;
        QByteArray body;
    };
    // Returns the new row's id, or 0 with lastError().
    qint64 addTrailRow(qint64 at, qint64 record, const QByteArray& body);
    // Rows newest first, those of one record (record > 0) or of all (record < 0; record 0: the
    // rows of no record), with an id above afterId and a moment within fromAt…toAt. visit ends
    // the walk by returning false. False with lastError() when the trail could not be read.
    struct TrailQuery
    {
        qint64 record = -1;
        qint64 afterId = 0;
        qint64 fromAt = std::numeric_limits<qint64>::min();
        qint64 toAt = std::numeric_limits<qint64>::max();
    };
    bool readTrail(const TrailQuery& query,
                   const std::function<bool(const TrailRow& row)>& visit) const;

    // Change tracking of the current table, for readers that keep what they built from its
    // records and read again only what was written since. A mark names the table as opened (a
    // table closed and opened again is another) and a point in its writes.
    struct ChangeMark
    {
        quint64 table = 0;
        quint64 writes = 0;
        qint64 dataVersion = -1;
    };
    ChangeMark changeMark() const;
    // What became of the records since mark: the records inserted, and those written in one of
    // the fields (field 0: the deletion mark) by a single-record write. nullopt when the records
    // may have changed in any other way since: the mark is of another table or opening, records
    // were removed or written in bulk, a transaction was rolled back, another connection changed
    // the file, or more writes were made than are kept.
    struct RecordChanges
    {
        // The position of each inserted record, in the order of the inserts; each counts the
        // records as the inserts before it left them.
        std::vector<int> inserted;
        // The records written or inserted, numbered as they are now; in no order, perhaps
        // repeated.
        std::vector<int> written;
    };
    std::optional<RecordChanges> recordChangesSince(const ChangeMark& mark,
                                                    const QVector<int>& fields) const;

    // The database engine's own check of the current table's file: "ok" when it is whole, else
    // the faults it found, one a line (empty with lastError() when the check could not run).
    QString integrityReport() const;
    // The engine's quick check of the current table's file: every page read and deciphered,
    // the structure of its trees and records looked at (index contents are not compared with
    // the records). Reads the whole file. True when it is whole; false with the first faults
    // found, or the page that could not be read, in lastError().
    bool checkWhole() const;

    // The progress of the long work under way: commands report their loops to progress(), and
    // the statements of every open table report by themselves and stop when the officer cancels
    // (see StatementProgress). Without a work watched, progress() reports to no one. Returns the
    // work watched until now, so that a nested work can hand back to it.
    WorkProgress* watchProgress(WorkProgress* work);
    WorkProgress& progress();

    // While held, the current table's connection keeps every page it reads deciphered in memory
    // (as much as the file and a tenth, at most 256 MiB), so that work that reads the whole table
    // more than once, or reads it and then rewrites it, deciphers each page once, and a change of
    // every record stays in memory until its commit instead of being written out twice. Holds
    // nest; the last release gives the memory back. holdWholeTable() returns what to release: the
    // table as opened, which may be closed by then (nothing to release then); 0 without a table.
    quint64 holdWholeTable();
    void releaseWholeTable(quint64 table);

    // Explicit transactions on the current table; they nest.
    bool begin();
    bool commit();
    bool rollback();

    struct Table;

private:
    Table* currentTable() const;
    bool fail(const QString& message) const;
    // A condition on the records table (columns as "r.cN") that the engine evaluates while it
    // copies, with parameters bound as ?1, ?2, … (texts, numbers, dates).
    struct SqlFilter
    {
        QByteArray condition;
        QVector<QVariant> parameters;
        QByteArray orderKey; // "<expression>, " to order by before the record order, or empty
    };
    // With a filter the copied records are those that pass it, in its order, not positions.
    bool copyInOrder(const QString& target, const std::vector<int>& positions,
                     const QStringList& fieldNames, const std::optional<QString>& password,
                     const SqlFilter* filter = nullptr);
    std::vector<int> matching(const Condition& condition) const;
    // Adds count records after the last of table in one statement prepared once, all or none:
    // bind(i, insert, …) binds the i-th record's value of fields[p] as parameter p + 2.
    bool
    appendRecords(Table* table, const std::vector<int>& fields, qint64 count,
                  const std::function<bool(qint64 i, sqlite3_stmt* insert, QString* error)>& bind);
    static SqlFilter sqlFilter(const Table* table, const SqlCondition& condition);

    const Clock* m_clock;
    std::vector<std::unique_ptr<Table>> m_tables;
    Table* m_current = nullptr;
    mutable QString m_error;
    std::unique_ptr<StatementProgress> m_progress;
    WorkProgress m_noProgress;
};

// Commits on commit(), rolls back when it goes out of scope without one.
class Transaction
{
public:
    explicit Transaction(RecordStore& store) : m_store(store), m_open(store.begin()) {}
    ~Transaction()
    {
        if (m_open)
            m_store.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool isOpen() const { return m_open; }
    bool commit()
    {
        if (!m_open)
            return false;
        m_open = false;
        return m_store.commit();
    }

private:
    RecordStore& m_store;
    bool m_open;
};

// Holds the current table's pages in memory while it lives (RecordStore::holdWholeTable()).
class WholeTableHold
{
public:
    explicit WholeTableHold(RecordStore& store) : m_store(store), m_table(store.holdWholeTable()) {}
    ~WholeTableHold() { m_store.releaseWholeTable(m_table); }
    WholeTableHold(const WholeTableHold&) = delete;
    WholeTableHold& operator=(const WholeTableHold&) = delete;

private:
    RecordStore& m_store;
    quint64 m_table;
};
