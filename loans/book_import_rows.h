#pragma once

#include "loans/book_import_columns.h"
#include "loans/loan_entry.h"
#include "loans/loan_form_rules.h"
#include "platform/sheet.h"

#include <QString>
#include <vector>

// Every row of a loan book checked as the loan form checks a new loan, and turned into what the
// form would hold for it, before anything is written.
namespace bookimport {

// One thing wrong with a row: "第12行 借款日期：“2026/13/01”不是日期".
struct Problem
{
    int row = 0;     // as the sheet numbers it, from 1
    int column = -1; // 0 for the sheet's first column; -1 when the field has no column
    QString text;    // the whole message
};

// A row that will become a loan: the form's boxes as the form would hold them once the officer
// had typed the row's cells and pressed Enter through (dates in display form, derived dates,
// the account number made of a subject code, the name after the duplicate-name rule).
struct AcceptedRow
{
    int row = 0;
    LoanEntry entry;
    QString typedName; // the name in the sheet when the suffix rule changed it, else empty
};

// What the rows came to.
struct RowCheck
{
    std::vector<AcceptedRow> accepted;
    std::vector<int> refused;      // rows (numbered from 1) with at least one problem
    std::vector<Problem> problems; // in row order, then column order
    int renamed = 0;
    int nameColumn = -1; // the column of 客户名称, -1 when none fills it
};

// The ledger as the rows meet it.
struct LedgerView
{
    loanform::LoanNames names; // the loans already there, in ledger order
    int recordCount = 0;       // the ledger's records, the header record included
    QString blacklist;         // the header record's blacklist text
};

// Checks the rows below headingRow (0 for the sheet's first) with columns[i] telling what the
// sheet's column i fills. Rows whose importable cells are all empty are passed over. A row is
// refused when a cell cannot be read as its field's value (a date, an amount, a rate, an account,
// a list item, a text too long for its field), the name or the amount is missing, or its ID
// number is blacklisted. Accepted rows take their names and account numbers in order, each as if
// the ones before it were already in the ledger.
RowCheck checkRows(const sheet::Sheet& sheet, int headingRow, const std::vector<Column>& columns,
                   LedgerView ledger);

} // namespace bookimport
