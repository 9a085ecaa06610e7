#pragma once

#include "data/record_store.h"
#include "data/sqlite_util.h"

#include <QDateTime>
#include <QHash>
#include <functional>

class StatementProgress;

// The layout of a table file. Each table is one SQLCipher database holding
//   tb_meta(key, value)                 format name, version and creation time
//   tb_fields(num, name, type, maxlen, col)  the field definitions in field order
//   tb_records(id INTEGER PRIMARY KEY, ord INTEGER NOT NULL, del, c…)  one row per record
//   tb_records_ord                      unique index on tb_records(ord)
//   tb_side(key, value)                 named values beside the records; made at the first one
//   tb_trail(id, at, record, body)      the trail of changes, by record identity; made at its
//                                       first row, with its index tb_trail_record(record, id)
// Field names live only in tb_fields: the record columns have fixed internal names ("c7"), so
// renaming a field never touches the records and no field name ever becomes query text.
//
// Record order: a row's id never changes; its place among the records is its order key ord, the
// record numbers 1…N being the rows in ascending ord. Keys are written kOrderGap apart, so a new
// record goes between two neighbours with the key halfway between theirs and no other row is
// touched; only when the neighbours' keys lie next to each other are the keys of the records
// around them spread out again. Keys may be negative (records put before the first).
//
// Version 1 files had tb_records(pos INTEGER PRIMARY KEY, del, c…) with pos the record number.
// They are read as they are when opened for reading only, and rewritten in the current layout
// the first time they are opened for writing (upgradeTableFile()).
constexpr qint64 kOrderGap = qint64(1) << 20;

struct TableLayout
{
    int version = 0; // format version of the file the layout was loaded from
    QVector<FieldDef> fields;
    QVector<QByteArray> columns; // internal column of each field, in field order
    QHash<QString, int> numbers; // lower-cased name → field number
    QDateTime created;

    static bool validate(const QVector<FieldDef>& fields, QString* error);
    // Field definitions normalised (a text's length 0 becomes 20) over columns c1…cn.
    static TableLayout forFields(const QVector<FieldDef>& fields);
    bool load(sqlite3* db, QString* error);

    QByteArray column(int field) const { return columns.at(field - 1); }
    QByteArray columnList() const; // "c1, c2, …" in field order
    int fieldNumber(const QString& name) const { return numbers.value(name.toLower(), 0); }
    void rename(int field, const QString& name);
    bool isCurrentVersion() const;
    // The column the records are ordered by: ord, or in a version 1 file the row id itself.
    QByteArray orderColumn() const;
    // Creates the three tables in schema ("main" or an attached name), in the current format
    // version, and records the fields.
    bool writeSchema(sqlite3* db, const QByteArray& schema, const QDateTime& created,
                     QString* error) const;
};

// Creates an empty table file at path: written under a temporary name, renamed into place.
bool createTableFile(const QString& path, const QVector<FieldDef>& fields, const QString& password,
                     const QDateTime& created, QString* error);

// Makes a new table file at target with layout, filled by fill() over db with the new file
// attached as "copy_target"; written under a temporary name and renamed into place on success.
bool copyRowsInto(sqlite3* db, const QString& target, const QString& password,
                  const TableLayout& layout, const QDateTime& created,
                  const std::function<bool(sqlite3*, QString*)>& fill, QString* error);

// Rewrites the version 1 table file at path, open as db with password, in the current layout:
// the same fields, records in the same order with their deleted marks, creation time and side
// values. Written under a temporary name and renamed into place, so a kill leaves the old file or
// the new one; db must be reopened afterwards.
bool upgradeTableFile(sqlite3* db, const QString& path, const QString& password,
                      const TableLayout& layout, QString* error);

// Writes the whole database of db, keyed with password (empty: none), to the file at target.
bool exportTableFile(sqlite3* db, const QString& target, const QString& password, QString* error);

// Writes the whole database of db, keyed with password, to a new file that then replaces target
// in one step, so a kill leaves the old file or the new one.
bool writeTableCopy(sqlite3* db, const QString& target, const QString& password, QString* error);

// The name a new table file is written under before it is renamed to target.
QString temporaryPath(const QString& target);

// Writes the table held in image (the bytes of a table file without password) to target keyed
// with password, replacing target in one step. The image is read from memory, so no unkeyed
// copy of it reaches the disk; a damaged image changes nothing. With progress, the writing
// reports to it and stops when it is cancelled.
bool writeKeyedImage(const QByteArray& image, const QString& target, const QString& password,
                     QString* error, StatementProgress* progress = nullptr);

// Replaces target with source in one step.
bool replaceFile(const QString& source, const QString& target, QString* error);

// True when the file is a table protected by a password: neither a plain table nor a file in
// the backup cipher's form.
bool fileIsEncryptedTable(const QString& path);
