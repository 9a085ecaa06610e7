#pragma once

#include "data/due_dates.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class Session;

// The texts of the current-loan display, ready to be put into the main window's labels. A date
// the loan holds no value for (never set, or left empty in the loan form) is shown empty.
struct LoanDisplay
{
    bool hasName = false; // false for the header record or an empty slot: nothing is shown
    QString name, address, account, balance, loanDate, dueDate, limitation, interestPaid,
        interestLine, loanClass, method, guaranteeLimit, manager, remarks, purpose, extension,
        industry, kind, nature, foreclosedAssets, overdueDays, rateLine;
    QByteArray borrowerPhoto, guarantorPhoto;
};

// The texts of the display for the current ledger record (session.currentRecord). For a loan
// that is not a mortgage the interest owed up to now is computed first, which leaves it in
// session.AccruedInterest. The photographs are read here and only here.
LoanDisplay currentLoanDisplay(Session& session);

// The overdue-days text: the whole days (fraction dropped) from the due date, or from the
// extension date when that lies at or after the due date, up to now, followed by "天"; empty
// when that day is still ahead. An unset extension date lies before any due date.
QString overdueDaysText(const QDateTime& due, const QDateTime& extension, const QDateTime& now);
