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
// Modify, delete and insert need the ledger standing on the main window's current loan: a ledger
// without loans says "资料库中还没有贷户", one standing elsewhere (the header record) "未选中客户",
// and nothing opens, so the form never shows the header record. Insert then asks whether to
// insert before the current loan ("提醒询问："); every mode yields to a displaced ledger
// (ListMode 2), which is checked for a loan only once the refresh has brought it back.
FormStart startLoanForm(Session& session, int formMode);
