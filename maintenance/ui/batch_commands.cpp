#include "data/ledger.h"
#include "data/session.h"
#include "maintenance/ledger_position.h"
#include "maintenance/ui/batch_modify_dialog.h"
#include "maintenance/ui/maintenance_window_commands.h"
#include "platform/prompts.h"

void openBatchModification(Session& session, const MaintenanceHost& host)
{
    RecordStore& store = session.store();
    // A list or sort leaves its own table current; the loans to change are the ledger's.
    const bool displaced = session.ListMode != 0 || (store.current() != ledger::kAlias &&
                                                     store.current() != ledger::kFileName);
    if (displaced) {
        if (!ledger::open(store, session.dataDir().root())) {
            session.prompts().message(titles::Error, store.lastError(), PromptIcon::Error);
            return;
        }
        returnToCurrentLoan(session);
    }
    BatchModifyDialog dialog(session, host.owner);
    const bool modified = dialog.exec() == QDialog::Accepted;
    // A change is shown at once; a list the reopened ledger displaced gives way to the ledger's
    // display even when nothing changed, since its table is closed now.
    if ((modified || displaced) && host.refreshDisplay)
        host.refreshDisplay();
}
