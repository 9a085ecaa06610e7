/*
 * Finds loans by a text in their notes and leaves them in the list table, through one copy
 * statement of the store. The current table is searched if it has the notes field, so the ledger
 * is opened only when that field is missing.
 */
#include "lists/note_search.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "lists/list_table.h"

namespace notesearch {

bool fill(Session& session, const QString& text, QString* error)
{
    RecordStore& store = session.store();
    const QString notes = QStringLiteral("笔记");
    if (store.fieldNumber(notes) == 0 && !listtable::makeLedgerCurrent(session))
        return listtable::fail(session, error, QStringLiteral("无法打开台账"));
    // Reset ahead of the copy, so these stay reset even when the copy fails.
    session.FormMode = 0;
    session.ListKind.clear();
    session.ExtensionColumn = false;
    session.RemarksColumn = false;
    // One statement, counted by the rows it goes through; cancelled, the list table stays as it
    // was.
    store.progress().beginStep(QStringLiteral("正在搜索笔记"), store.recordCount(),
                               WorkProgress::Cancel::Offered, WorkProgress::Counted::ByStatement);
    if (!store.copyRecordsContaining(listtable::path(session), notes, text,
                                     listtable::standardFields(), tablekeys::ledgerPassword()))
        return listtable::fail(session, error, QStringLiteral("无法复制查找结果"));
    return true;
}

} // namespace notesearch
