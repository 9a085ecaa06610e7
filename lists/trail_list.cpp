#include "lists/trail_list.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "lists/list_grid.h"
#include "lists/list_table.h"

#include <QStringList>

namespace traillist {

namespace {

QVector<FieldDef> listFields()
{
    return {{QStringLiteral("时间"), FieldType::Text, 40},
            {QStringLiteral("操作"), FieldType::Text, 20},
            {QStringLiteral("客户名称"), FieldType::Text, 20},
            {QStringLiteral("科目帐号"), FieldType::Text, 30},
            {QStringLiteral("修改内容"), FieldType::Text, 1024}};
}

// The list table holds names and accounts, so it is keyed like every other list.
bool writeList(Session& session, const std::vector<trail::Entry>& entries, QString* error)
{
    RecordStore& store = session.store();
    const QString current = store.current();
    const QString path = listtable::path(session);
    // The rows are made while the ledger is current; it names the fields.
    QVector<QVector<QVariant>> rows;
    rows.reserve(qsizetype(entries.size()));
    for (const trail::Entry& entry : entries)
        rows.append({dateToText(entry.at), entry.command, entry.name, entry.account,
                     detailText(store, entry)});
    bool ok = store.create(path, listFields(), tablekeys::ledgerPassword()) &&
              store.open(path, listtable::kAlias, tablekeys::ledgerPassword());
    if (ok) {
        Transaction transaction(store);
        ok = transaction.isOpen();
        for (const QVector<QVariant>& row : rows)
            ok = ok && store.addRecord(row);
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

QString detailText(const RecordStore& ledger, const trail::Entry& entry)
{
    QStringList parts;
    if (!entry.note.isEmpty())
        parts << entry.note;
    for (const trail::FieldChange& change : entry.changes) {
        const QString name = ledger.fieldName(change.field);
        const FieldType type = ledger.fieldType(change.field);
        switch (change.kind) {
        case trail::FieldChange::Whole:
            parts << name + QStringLiteral("：各户");
            break;
        case trail::FieldChange::Appended:
            parts << name + QStringLiteral("：+ ") + change.after.simplified();
            break;
        case trail::FieldChange::Value:
            parts << name + QStringLiteral("：") +
                         trail::shownValue(type, change.before).simplified() +
                         QStringLiteral(" → ") + trail::shownValue(type, change.after).simplified();
            break;
        }
    }
    return parts.join(QStringLiteral("；"));
}

bool fillLoanTrail(Session& session, int record, QString* error)
{
    RecordStore& store = session.store();
    if (!store.goTo(record) || record < ledger::kFirstLoan || record > store.recordCount()) {
        if (error)
            *error = kNoLoan;
        return false;
    }
    return writeList(session, trail::loanTrail(store, store.recordId()), error);
}

bool fillLedgerTrail(Session& session, const QDate& from, const QDate& to, QString* error)
{
    const std::vector<trail::Entry> entries =
        trail::trailBetween(session.store(), QDateTime(from, QTime(0, 0), Qt::UTC),
                            QDateTime(to, QTime(23, 59, 59), Qt::UTC));
    return writeList(session, entries, error);
}

} // namespace traillist
