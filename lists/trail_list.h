#pragma once

#include "data/ledger_trail.h"

#include <QDate>
#include <QString>

class Session;

// "修改记录": the ledger's trail in the result list window, newest first. An entry takes one row
// for each field it changed: the entry's first row names its moment, the command, the loan's
// name and account number at that moment, and what the command did; each row the field (as the
// main window calls it) with its value before and after, in the form the main window shows them.
namespace traillist {

// The list kind of a trail list: its grid has no totals.
inline const QString kListKind = QStringLiteral("修改记录");
inline const QString kNoLoan = QStringLiteral("您还未选中客户");

// Fills the list table with the trail of the loan at the ledger's record (the ledger must be
// current), or with every entry from the start of from to the end of to. Sets the list context
// (custom columns, list kind). False with the reason in error.
bool fillLoanTrail(Session& session, int record, QString* error);
bool fillLedgerTrail(Session& session, const QDate& from, const QDate& to, QString* error);

} // namespace traillist
