#pragma once

class Session;

// The maintenance commands work on the ledger as it stands between commands. A list, sort or
// summary leaves another table current; then the ledger is opened again first. The position is
// put back on the current loan, as the officer left it.
bool makeLedgerCurrent(Session& session);

// Puts the ledger back on the main window's current loan (nothing when there is none).
void returnToCurrentLoan(Session& session);
