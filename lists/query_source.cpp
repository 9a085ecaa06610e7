/*
 * Chooses the table a query searches and turns a condition into the list table. A caller first
 * calls makeCurrent, then builds its condition against the table now current, then calls a list
 * overload; field names and numbers are resolved from that table, so the order matters. Both
 * overloads run listWhere, which copies, prepares and, within results, refreshes the result copy.
 */
#include "lists/query_source.h"

#include "data/data_dir.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "lists/list_table.h"

#include <utility>

namespace querysource {

bool makeCurrent(Session& session)
{
    if (!session.InResultsSearch)
        return listtable::makeLedgerCurrent(session);
    RecordStore& store = session.store();
    if (store.isOpen(kResultCopyAlias))
        return store.setCurrent(kResultCopyAlias);
    return store.open(session.dataDir().path(filenames::SearchTable), kResultCopyAlias,
                      tablekeys::ledgerPassword());
}

bool copyListToResultCopy(Session& session)
{
    RecordStore& store = session.store();
    // makeCurrent may have left this alias open on the very file that is about to be overwritten.
    // Once closed, it is opened afresh by the next query.
    store.close(kResultCopyAlias);
    return store.copyTable(listtable::path(session), tablekeys::ledgerPassword(),
                           session.dataDir().path(filenames::SearchTable));
}

// The number belongs to the layout of source, so build a new Field whenever another table is
// searched.
Field::Field(const RecordStore& source, const QString& ledgerField)
    : m_number(source.fieldNumber(listtable::sourceFieldName(source, ledgerField)))
{
}

Condition withName(const RecordStore& source, Condition condition)
{
    const Field name(source, QStringLiteral("名"));
    // The field and the condition are captured by value because the returned function outlives
    // this call. The name is tested first, so condition is not run on a nameless record.
    return [name, condition = std::move(condition)](const RecordStore& store) {
        return !name.text(store).isEmpty() && condition(store);
    };
}

SqlCondition named(const RecordStore& source)
{
    return SqlCondition::textNotEmpty(listtable::sourceFieldName(source, QStringLiteral("名")));
}

namespace {

template <typename Wanted>
bool listWhere(Session& session, const Wanted& condition, const QString& extraField, QString* error)
{
    RecordStore& store = session.store();
    QStringList fields = listtable::standardFields();
    if (!extraField.isEmpty())
        fields.append(extraField);
    if (!listtable::copyToListTable(session, condition, listtable::sourceFieldNames(store, fields)))
        return listtable::fail(session, error, QStringLiteral("无法复制清单记录"));
    if (!listtable::prepareListTable(session))
        return listtable::fail(session, error, QStringLiteral("无法整理清单表"));
    // Taken after prepareListTable, so the copy carries the display names that sourceFieldName has
    // to resolve in the next query.
    if (session.InResultsSearch && !copyListToResultCopy(session))
        return listtable::fail(session, error, QStringLiteral("无法复制清单表"));
    return true;
}

} // namespace

bool list(Session& session, const Condition& condition, const QString& extraField, QString* error)
{
    return listWhere(session, condition, extraField, error);
}

bool list(Session& session, const SqlCondition& condition, const QString& extraField,
          QString* error)
{
    return listWhere(session, condition, extraField, error);
}

} // namespace querysource
