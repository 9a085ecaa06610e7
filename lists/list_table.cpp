/*
 * Builds the list table from the current table and gives its fields their display names. A filler
 * calls copyToListTable() while the source is current, then prepareListTable(), which opens the
 * copy, renames its fields and goes back to the ledger. The pairs in displayNames() serve both
 * directions: prepareListTable() renames by them, and sourceFieldName() uses them to find a ledger
 * field in a table that was already renamed.
 */
#include "lists/list_table.h"

#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/session.h"
#include "data/table_keys.h"

#include <utility>

namespace listtable {

namespace {

// Ledger name → display name, in the order the renames are made.
const std::vector<std::pair<QString, QString>>& displayNames()
{
    // The grid's custom captions are looked up by field name, so a display name changed here has
    // to be changed there as well.
    static const std::vector<std::pair<QString, QString>> names = {
        {QStringLiteral("b"), QStringLiteral("本年收本")},
        {QStringLiteral("x"), QStringLiteral("本年收息")},
        {QStringLiteral("科"), QStringLiteral("贷款科目")},
        {QStringLiteral("名"), QStringLiteral("客户名称")},
        {QStringLiteral("金"), QStringLiteral("借款金额")},
        {QStringLiteral("借"), QStringLiteral("借款日期")},
        {QStringLiteral("到"), QStringLiteral("到期日期")},
        {QStringLiteral("时"), QStringLiteral("时效日期")},
        {QStringLiteral("止"), QStringLiteral("利息结止")},
        {QStringLiteral("式"), QStringLiteral("贷款方式")},
        {QStringLiteral("管"), QStringLiteral("管户经理")},
        {QStringLiteral("行"), QStringLiteral("所属行业")},
        {QStringLiteral("种"), QStringLiteral("贷款种类")},
        {QStringLiteral("性"), QStringLiteral("客户性质")},
        {QStringLiteral("产"), QStringLiteral("抵债资产")},
        {QStringLiteral("址"), QStringLiteral("地址电话")},
        {QStringLiteral("类"), QStringLiteral("五级分类")},
        {QStringLiteral("旧类"), QStringLiteral("四级分类")},
    };
    return names;
}

} // namespace

QString path(const Session& session)
{
    return session.dataDir().path(filenames::ListTable);
}

const QStringList& standardFields()
{
    // The order is relied on elsewhere: the grid totals columns 3, 13 and 14, which are 金, b and x
    // here.
    static const QStringList fields = {
        QStringLiteral("科"),   QStringLiteral("名"),   QStringLiteral("金"),
        QStringLiteral("借"),   QStringLiteral("到"),   QStringLiteral("时"),
        QStringLiteral("止"),   QStringLiteral("类"),   QStringLiteral("式"),
        QStringLiteral("旧类"), QStringLiteral("用途"), QStringLiteral("管"),
        QStringLiteral("b"),    QStringLiteral("x"),    QStringLiteral("行"),
        QStringLiteral("种"),   QStringLiteral("性"),   QStringLiteral("产"),
        QStringLiteral("址"),   QStringLiteral("按揭"),
    };
    return fields;
}

QStringList standardFieldsWith(const QString& extraField)
{
    // Works on a copy, so the shared static list keeps its 20 entries.
    QStringList fields = standardFields();
    fields.append(extraField);
    return fields;
}

QString sourceFieldName(const RecordStore& store, const QString& ledgerField)
{
    // Field number 0 means the table has no such field. The stored name is tried first, so the
    // ledger itself never needs the pairs.
    if (store.fieldNumber(ledgerField) != 0)
        return ledgerField;
    for (const auto& [ledgerName, displayName] : displayNames()) {
        if (ledgerName == ledgerField)
            return store.fieldNumber(displayName) != 0 ? displayName : QString();
    }
    return {};
}

QStringList sourceFieldNames(const RecordStore& store, const QStringList& ledgerFields)
{
    // A field the table lacks still adds an empty entry, so the names keep the positions of
    // ledgerFields.
    QStringList names;
    for (const QString& field : ledgerFields)
        names.append(sourceFieldName(store, field));
    return names;
}

bool hasName(const RecordStore& store)
{
    return !store.text(ledger::名).isEmpty();
}

SqlCondition named()
{
    // Uses the ledger's own field name; a renamed list holds this field as 客户名称 instead.
    return SqlCondition::textNotEmpty(QStringLiteral("名"));
}

bool fail(const Session& session, QString* error, const QString& fallback)
{
    // A null error is accepted. The constant false lets a caller report and return in one
    // statement.
    if (error) {
        const QString reason = session.store().lastError();
        *error = reason.isEmpty() ? fallback : reason;
    }
    return false;
}

bool makeLedgerCurrent(Session& session)
{
    RecordStore& store = session.store();
    // Either name counts as the ledger being open, and then nothing is reopened.
    if (store.current() == ledger::kAlias || store.current() == ledger::kFileName)
        return true;
    return ledger::open(store, session.dataDir().root());
}

bool copyToListTable(Session& session, const Condition& condition, const QStringList& fields)
{
    // Cleared before the copy, so it stays cleared even when the copy fails.
    session.ExtensionColumn = false;
    return session.store().copyRecords(path(session), condition, fields,
                                       tablekeys::ledgerPassword());
}

bool copyToListTable(Session& session, const SqlCondition& condition, const QStringList& fields)
{
    session.ExtensionColumn = false;
    return session.store().copyRecordsWhere(path(session), condition, fields,
                                            tablekeys::ledgerPassword());
}

bool prepareListTable(Session& session)
{
    RecordStore& store = session.store();
    bool ok = store.openReplacingCurrent(path(session), kAlias, tablekeys::ledgerPassword());
    // The inner block destroys the transaction object before the ledger is opened below.
    if (ok) {
        // One commit for all the names instead of one for each.
        Transaction renames(store);
        ok = renames.isOpen();
        for (const auto& [ledgerName, displayName] : displayNames()) {
            // A list may lack a column or already carry its display name: one holding 客户名称 but no
            // 名 gives 0 here and is skipped without counting as a failure. After a failed rename
            // ok is false, so the remaining names are passed over and commit() is not called.
            const int field = store.fieldNumber(ledgerName);
            if (ok && field != 0 && !store.renameField(field, displayName))
                ok = false;
        }
        ok = ok && renames.commit();
    }
    // Opened whatever happened above. Folding this call into the return after ok && would skip it
    // on failure and leave the ledger closed.
    const bool reopened = ledger::open(store, session.dataDir().root());
    return ok && reopened;
}

} // namespace listtable
