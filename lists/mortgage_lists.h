#pragma once

#include <QDate>
#include <QString>

class Session;

// The mortgage borrowers to chase, by how far their last paid instalment lies behind.
enum class MortgageList
{
    Overdue,   // "&3.逾期未还按揭户": paid up to two or more months ago
    ThisMonth, // "&4.本月需还按揭户": paid up to last month
    NextMonth, // "&5.下月需还按揭户": paid up to this month
};

namespace mortgagelists {

// Calendar months from paidTo to today, days ignored: (year difference) × 12 + month difference.
int monthDistance(const QDate& paidTo, const QDate& today);

// The list's condition on the month distance: more than 1, exactly 1, exactly 0.
bool qualifies(MortgageList list, int distance);

// With the ledger current: copies the loans whose 第几期 (the paid-to date of a mortgage, as text)
// is not empty and whose month distance to today qualifies into the list table, with the
// standard fields plus 第几期 as column 21. The list keeps the ledger's field names (the result
// list window captions its columns by position). Sets FormMode to 0 and ListKind to "第几期".
// A 第几期 that is no date reads as the empty date, so such a loan counts as overdue. False with
// the reason in error; the ledger stays current.
bool fillMortgageList(Session& session, MortgageList list, QString* error = nullptr);

} // namespace mortgagelists
