#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

// A made-up but plausible loan portfolio, for benchmarks and for trying the program out.
//
// Writes into dataDir (created when missing):
// - "lnbk.qmv": the ledger with its blank header record and loanCount loans after it, all
//   added in one transaction;
// - "pz.ini": the 200 villages that the loans' addresses name, in order.
// Rate tables are only named in the loans' sjy ("利率表1" to "利率表3"); no rate-table files are
// written, since their grid-file format belongs to the rate-table editor.
//
// The same loanCount and seed always give the same loans. Every date lies on or before
// syntheticLedgerAsOf(), so the ledger does not depend on the day it is made.
//
// Refuses a directory that already holds a ledger or a village list, so that a real ledger is
// never overwritten. False with an error text on any failure; a failed run may leave a partial
// directory behind.
bool writeSyntheticLedger(const QString& dataDir, int loanCount, quint32 seed, QString* error);

// The day the synthetic portfolio is "as of": loans are made before it, postings happen up to it,
// and the risk classes reflect how overdue each loan is on it.
QDate syntheticLedgerAsOf();
