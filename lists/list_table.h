#pragma once

#include "data/record_store.h"

#include <QString>
#include <QStringList>

class Session;

// The list table "xdqd.qmv" in the data directory, alias "xdqd": every list the program shows is
// a copy of ledger records in it, displayed by the result list window and deleted when that
// window closes. A filler (a command that produces a list) does, in order:
//   1. refresh the main display when session.ListMode is 2 (the caller's part: it owns the
//      display);
//   2. copyToListTable() with the source table current and the list's condition and fields;
//   3. prepareListTable(): fields renamed to display names, ledger current;
//   4. set the list context in the session and open the result list window.
// The list table holds borrowers' names, accounts and addresses, so it is keyed with the ledger
// password from the copy to its deletion, like every scratch table; whoever reads it opens it
// with that password.
namespace listtable {

inline const QString kAlias = QStringLiteral("xdqd");

QString path(const Session& session);

// The 20 ledger fields of the standard list, in column order: 科 名 金 借 到 时 止 类 式 旧类 用途
// 管 b x 行 种 性 产 址 按揭.
const QStringList& standardFields();

// The standard fields followed by one extra ledger field as column 21.
QStringList standardFieldsWith(const QString& extraField);

// The name under which the current table holds a ledger field: its stored name when the table has
// it (the ledger, a sorted copy, a list that kept the ledger's names), else its list column name
// ("名" → "客户名称") when the table is a copy of a renamed list, such as the scratch table of a
// search within results; empty when it has neither. Searches read fields and copy columns by
// these names, so one condition serves the ledger and a result copy alike.
QString sourceFieldName(const RecordStore& store, const QString& ledgerField);
QStringList sourceFieldNames(const RecordStore& store, const QStringList& ledgerFields);

// The condition of every standard list: a record whose 名 is not empty.
bool hasName(const RecordStore& store);
// The same, evaluated by the database engine while it copies.
SqlCondition named();

// For a filler's failure: sets error (when given) to the store's last error, or to fallback
// when the store gave none, and returns false.
bool fail(const Session& session, QString* error, const QString& fallback);

// Makes the ledger the current table when another table displaced it (closing every table and
// opening the ledger, as the refresh does, but leaving the display alone). False when the ledger
// cannot be opened.
bool makeLedgerCurrent(Session& session);

// Copies the records of the current table (the ledger, the sorted table or the scratch table of
// a search within results) that satisfy condition into the list table, with the given fields in
// that order (ledger names). The copy is keyed with the ledger password, whatever the source's.
// The current table and its position are unchanged. False with store.lastError() when it failed.
// A new list shows no extension dates until its filler says so: ExtensionColumn is cleared, and
// the two lists that show them (the extension sort, the due-date range) set it after the copy.
bool copyToListTable(Session& session, const Condition& condition, const QStringList& fields);
// The same with a condition the engine evaluates: no record is read through the store.
bool copyToListTable(Session& session, const SqlCondition& condition, const QStringList& fields);

// Opens the list table in place of the current table, renames its ledger field names to the
// display names of the standard list (科 → 贷款科目 … 旧类 → 四级分类; 用途, 按揭 and extra fields
// keep theirs), closes all tables and opens the ledger again as the current table. False when a
// step failed; the ledger is current again in any case when it can be opened.
bool prepareListTable(Session& session);

} // namespace listtable
