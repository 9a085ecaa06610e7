/*
 * Turns trail entries into rows of the list table, for one loan or for a span of days. The two
 * fill functions fetch the entries first; writeList() then creates the table anew, lets
 * entryRows() break each entry into one row per changed field, and stores the rows in one
 * transaction. The table that was current before is made current again afterwards.
 */
#include "lists/trail_list.h"

#include "data/field_captions.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "lists/list_grid.h"
#include "lists/list_table.h"

#include <QStringList>
#include <QVector>

namespace traillist {

namespace {

// The order must match the Column enum, as writeList() passes the texts of a row by position.
QVector<FieldDef> listFields()
{
    return {{QStringLiteral("时间"), FieldType::Text, 20},
            {QStringLiteral("操作"), FieldType::Text, 20},
            {QStringLiteral("客户名称"), FieldType::Text, 20},
            {QStringLiteral("科目帐号"), FieldType::Text, 30},
            {QStringLiteral("项目"), FieldType::Text, 20},
            {QStringLiteral("修改前"), FieldType::Text, 1024},
            {QStringLiteral("修改后"), FieldType::Text, 1024},
            {QStringLiteral("说明"), FieldType::Text, 1024}};
}

// Field numbers count from 1. A number outside the ledger's fields is treated as text instead of
// reading past the list.
FieldType typeOf(int field)
{
    const QVector<FieldDef>& defs = ledger::fieldDefs();
    return field >= 1 && field <= defs.size() ? defs.at(field - 1).type : FieldType::Text;
}

// A cell holds one line: a memo's line breaks become blanks.
QString shown(int field, const QString& stored)
{
    return trail::shownValue(field, typeOf(field), stored).simplified();
}

// The list's columns, in order (see listFields()).
enum Column
{
    Moment,
    Command,
    Name,
    Account,
    Field,
    Before,
    After,
    Note,
    ColumnCount,
};

// The rows of one entry, each with ColumnCount texts.
QVector<QStringList> entryRows(const trail::Entry& entry)
{
    QString note = entry.note;
    // An entry without a single loan but with a count gets the count in its note: for 5 loans
    // "涉及5户", set off by "，" when a note is already there.
    if (entry.loan == 0 && entry.loans > 0)
        note += (note.isEmpty() ? QString() : QStringLiteral("，")) +
                QStringLiteral("涉及%1户").arg(entry.loans);
    QStringList first(ColumnCount);
    first[Moment] = minuteText(entry.at);
    first[Command] = entry.command;
    first[Name] = entry.name;
    first[Account] = entry.account;
    first[Note] = note.simplified();

    QVector<QStringList> rows;
    for (const trail::FieldChange& change : entry.changes) {
        // Only the first change repeats the moment, command, name, account and note; the rows
        // below leave them empty, so an entry reads as one group.
        QStringList row = rows.isEmpty() ? first : QStringList(ColumnCount);
        // value() yields an empty definition for a number out of range, where at() would assert.
        row[Field] =
            fieldcaptions::displayCaption(ledger::fieldDefs().value(change.field - 1).name);
        switch (change.kind) {
        case trail::FieldChange::Whole:
            row[After] = QStringLiteral("各户");
            break;
        case trail::FieldChange::Appended:
            row[After] = QStringLiteral("+ ") + change.after.simplified();
            break;
        case trail::FieldChange::Value:
            row[Before] = shown(change.field, change.before);
            row[After] = shown(change.field, change.after);
            break;
        }
        rows.append(row);
    }
    // An entry without field changes still gets its one row.
    if (rows.isEmpty())
        rows.append(first);
    return rows;
}

// The list table holds names and accounts, so it is keyed like every other list.
bool writeList(Session& session, const std::vector<trail::Entry>& entries, QString* error)
{
    RecordStore& store = session.store();
    // Remembered because opening the list table makes another table current; restored below on
    // failure as well.
    const QString current = store.current();
    const QString path = listtable::path(session);
    bool ok = store.create(path, listFields(), tablekeys::ledgerPassword()) &&
              store.open(path, listtable::kAlias, tablekeys::ledgerPassword());
    if (ok) {
        // The block ends the transaction before the list table is closed.
        Transaction transaction(store);
        ok = transaction.isOpen();
        for (const trail::Entry& entry : entries) {
            for (const QStringList& row : entryRows(entry)) {
                QVector<QVariant> values;
                values.reserve(row.size());
                for (const QString& text : row)
                    values.append(text);
                // After the first failure no further record is added, and the commit below is
                // skipped.
                ok = ok && store.addRecord(values);
            }
        }
        ok = ok && transaction.commit();
    }
    if (!ok)
        listtable::fail(session, error, QStringLiteral("无法写入列表"));
    store.close(listtable::kAlias);
    store.setCurrent(current);
    session.FormMode = listgrid::kCustomColumns;
    session.ListKind = kListKind;
    return ok;
}

} // namespace

bool fillLoanTrail(Session& session, int record, QString* error)
{
    RecordStore& store = session.store();
    // goTo() comes first because recordId() below reads the record it stands on. Positions before
    // the first loan are refused even if they exist.
    if (!store.goTo(record) || record < ledger::kFirstLoan || record > store.recordCount()) {
        if (error)
            *error = kNoLoan;
        return false;
    }
    return writeList(session, trail::loanTrail(store, store.recordId()), error);
}

// Both days are included in full: from counts from 00:00:00 and to until 23:59:59, so the same
// date twice covers that one day.
bool fillLedgerTrail(Session& session, const QDate& from, const QDate& to, QString* error)
{
    const std::vector<trail::Entry> entries =
        trail::trailBetween(session.store(), QDateTime(from, QTime(0, 0), Qt::UTC),
                            QDateTime(to, QTime(23, 59, 59), Qt::UTC));
    return writeList(session, entries, error);
}

} // namespace traillist
