/*
 * Brings the ledger back as the current table when a session mode shows that another may be, and
 * then restores the remembered record.
 */
#include "maintenance/ledger_position.h"

#include "data/ledger.h"
#include "data/session.h"

bool makeLedgerCurrent(Session& session)
{
    RecordStore& store = session.store();
    if (session.ListMode == 2 || session.RangeMode == 2) {
        if (!ledger::open(store, session.dataDir().root()))
            return false;
        returnToCurrentLoan(session);
    }
    return store.current() == ledger::kAlias || store.current() == ledger::kFileName;
}

void returnToCurrentLoan(Session& session)
{
    RecordStore& store = session.store();
    // A number outside the loans leaves the position alone.
    if (session.currentRecord >= ledger::kFirstLoan && session.currentRecord <= store.recordCount())
        store.goTo(session.currentRecord);
}
