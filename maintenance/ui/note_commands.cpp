#include "data/current_loan_position.h"
#include "data/record_store.h"
#include "data/session.h"
#include "maintenance/ledger_position.h"
#include "maintenance/loan_notes.h"
#include "maintenance/ui/loan_notes_window.h"
#include "maintenance/ui/maintenance_window_commands.h"
#include "platform/prompts.h"

void openLoanNotes(Session& session, const MaintenanceHost& host, NotesMode mode)
{
    // With the ledger displaced the officer sees no loan to write about: writing only brings the
    // ledger back; reading brings it back and shows the notes of the loan shown again.
    if (session.ListMode == 2) {
        host.refreshDisplay();
        if (mode == NotesMode::Write)
            return;
    }
    RecordStore& store = session.store();
    const int record = session.currentRecord;
    if (!makeLedgerCurrent(session) || !standsOnCurrentLoan(session)) {
        session.prompts().message(QString(), loannotes::kNoLoan, PromptIcon::Information);
        return;
    }

    bool wrote = false;
    {
        LoanNotesWindow window(session, mode, host.owner);
        window.exec();
        wrote = window.wrote();
    }
    if (wrote) {
        store.goTo(record);
        host.refreshDisplay();
    }
}
