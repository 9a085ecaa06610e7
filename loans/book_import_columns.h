#pragma once

#include "platform/sheet.h"

#include <QString>
#include <vector>

// Which ledger field each column of a loan book in a spreadsheet fills, read from its heading
// row. Only the fields of the loan form can be filled: a loan brought in is a new loan as the
// form adds it.
namespace bookimport {

// The fields a column can fill, in the loan form's order (ledger field numbers).
const std::vector<int>& importableFields();

// The officer's name of a field in the window and in messages: its display caption.
QString fieldCaption(int field);

// What one column fills: a field (0 for none, "不导入") and, for an amount, the factor its
// heading's unit asks for.
struct Column
{
    int field = 0;
    double scale = 1.0; // 10000 under a heading in 万元
};

// The column a heading names: its text without blanks is matched against each importable
// field's display caption, the loan form's and the lists' captions and the stored name. A unit in
// brackets at its end ("贷款余额（万元）", "金额(元)") is set aside for the match; 万元 makes the
// column's plain amounts ten thousand times larger. field 0 when nothing matches.
Column matchHeading(const QString& heading);

// One column per cell of the heading row. A field named by two headings is filled from the first
// of them only.
std::vector<Column> matchColumns(const sheet::Row& heading);

// The row (0 for the sheet's first) that holds the headings: among the first rows, the one whose
// cells name the most fields, the first of them on a tie; a row naming fewer than two fields is
// no heading row (a title above the table names none). 0 when no row qualifies.
int detectHeadingRow(const sheet::Sheet& sheet);

// The text of a cell as the officer sees it, for headings, messages and the window.
QString cellText(const sheet::Cell& cell);

} // namespace bookimport
