#pragma once

class Session;
struct ListHost;

// "修改记录": the ledger's trail in the result list window.

// The current loan's trail, newest first; without a current loan the officer is told to choose
// one. A displaced ledger is refreshed first, so the loan is the one shown.
void runLoanTrail(Session& session, ListHost& host);

// Every entry of a period the officer types (first and last day, this month up to today
// offered), newest first. A date that cannot be read is named and nothing is listed.
void runLedgerTrail(Session& session, ListHost& host);
