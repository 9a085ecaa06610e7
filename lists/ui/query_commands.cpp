/*
 * Three commands share one course: a displaced ledger is refreshed, the loans are filled into the
 * list, and showList gets the outcome with its error text, success or not. The two queries also
 * store their code in the session and take input from a modal dialog, and cancelling it ends them
 * before the fill.
 */
#include "lists/ui/query_commands.h"

#include "data/session.h"
#include "lists/range_queries.h"
#include "lists/ui/list_commands.h"
#include "lists/ui/list_host.h"
#include "lists/ui/range_dialog.h"
#include "lists/ui/year_month_dialog.h"

void runYearMonthQuery(Session& session, ListHost& host, int code)
{
    // Must be asked before ListMode takes the new code, since the answer depends on the mode the
    // previous command left.
    if (datequeries::refreshesFirst(code, session.ListMode, session.InResultsSearch))
        host.refreshDisplay();
    session.ListMode = code;
    YearMonthDialog dialog(session, host.owner);
    if (dialog.exec() != QDialog::Accepted) {
        // Nothing was listed; the next list or query finds its table by refreshing (or, within
        // results, by reopening the listed loans).
        session.ListMode = 2;
        return;
    }
    QString error;
    const bool filled = datequeries::fill(session, dialog.year(), dialog.month(), &error);
    showList(session, host, filled, error);
}

void runRangeQuery(Session& session, ListHost& host, int code)
{
    if (session.ListMode == 2 && !session.InResultsSearch)
        host.refreshDisplay();
    // Set before the dialog is built, because RangeDialog's constructor reads it.
    session.RangeMode = code;
    RangeDialog dialog(session, host.owner);
    if (dialog.exec() != QDialog::Accepted || !rangequeries::mayRun(session))
        return;
    QString error;
    const bool filled = rangequeries::fill(session, dialog.boxes(), &error);
    showList(session, host, filled, error);
}

void runLendingRecords(Session& session, ListHost& host, datequeries::LendingPeriod period)
{
    refreshWhenDisplaced(session, host);
    QString error;
    const bool filled = datequeries::fillLendingRecords(session, period, &error);
    showList(session, host, filled, error);
}
