#pragma once

class Session;

// Whether the ledger stands on the main window's current loan: the ledger is the current table,
// session.currentRecord names a loan (record 2 to the last) and the ledger is positioned on it.
// Every command that writes one loan acts only then. Anywhere else the officer sees no loan to
// act on: the third reminder step, for one, clears the display and leaves the ledger on the
// header record, whose 笔记 holds the blacklist.
bool standsOnCurrentLoan(const Session& session);
