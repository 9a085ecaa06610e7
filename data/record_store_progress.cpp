// The progress of long work as the record store hears it: the work it watches, and the engine's
// progress handler on every open table's connection (see StatementProgress).

#include "data/record_store.h"
#include "data/record_store_internal.h"
#include "data/statement_progress.h"

WorkProgress* RecordStore::watchProgress(WorkProgress* work)
{
    WorkProgress* before = m_progress ? &m_progress->work() : nullptr;
    for (const auto& table : m_tables)
        StatementProgress::detach(table->db);
    m_progress.reset();
    if (work) {
        m_progress = std::make_unique<StatementProgress>(*work);
        for (const auto& table : m_tables)
            m_progress->attach(table->db);
    }
    return before;
}

WorkProgress& RecordStore::progress()
{
    return m_progress ? m_progress->work() : m_noProgress;
}
