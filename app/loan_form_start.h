#pragma once

class Session;

// What the main window does for a command that opens the loan form.
enum class FormStart
{
    Open,        // session.FormMode is set and the ledger stands on the loan to show
    RefreshOnly, // the ledger is displaced by a list: refresh the display, open nothing
    Nothing,     // the officer declined, or there is no loan to act on
};

// The checks before the loan form opens in new (6), modify (7), delete (8) or insert (116) mode.
// Insert asks first whether to insert before the current loan ("提醒询问："); every mode then
// yields to a displaced ledger (ListMode 2). Modify, delete and insert need a loan: a ledger
// without one says so and opens nothing, so the form never shows the header record.
FormStart startLoanForm(Session& session, int formMode);
