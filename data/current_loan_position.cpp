/*
 * Compares the session's record number with the store's actual table and position, so moving
 * either one alone makes the answer false.
 */
#include "data/current_loan_position.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"

bool standsOnCurrentLoan(const Session& session)
{
    const RecordStore& store = session.store();
    const QString table = store.current();
    const int record = session.currentRecord;
    return (table == ledger::kAlias || table == ledger::kFileName) &&
           record >= ledger::kFirstLoan && record <= store.recordCount() &&
           store.recordNumber() == record;
}
