#pragma once

// Worksheets built in memory for the tests of bringing a loan book in, and the ledger they go
// into.

#include "loans/book_import_rows.h"
#include "platform/sheet.h"
#include "tests/loans/loan_actions_fixture.h"

#include <QVariant>
#include <initializer_list>

inline sheet::Cell textCell(const QString& text)
{
    sheet::Cell cell;
    if (!text.isEmpty()) {
        cell.kind = sheet::Cell::Kind::Text;
        cell.text = text;
    }
    return cell;
}

inline sheet::Cell numberCell(double value)
{
    sheet::Cell cell;
    cell.kind = sheet::Cell::Kind::Number;
    cell.number = value;
    return cell;
}

inline sheet::Cell dateCell(const QDate& date)
{
    sheet::Cell cell;
    cell.kind = sheet::Cell::Kind::Date;
    cell.date = date;
    return cell;
}

inline sheet::Row textRow(const QStringList& texts)
{
    sheet::Row row;
    for (const QString& text : texts)
        row.push_back(textCell(text));
    return row;
}

// A sheet of text cells, the first list its first row.
inline sheet::Sheet textSheet(std::initializer_list<QStringList> rows)
{
    sheet::Sheet sheet;
    sheet.name = QStringLiteral("贷款");
    for (const QStringList& row : rows)
        sheet.rows.push_back(textRow(row));
    return sheet;
}

// The rows checked against the fixture's ledger, with the columns its heading row names.
inline bookimport::RowCheck checkSheet(SessionFixture& f, const sheet::Sheet& sheet,
                                       int headingRow = 0)
{
    return bookimport::checkRows(
        sheet, headingRow, bookimport::matchColumns(sheet.rows[size_t(headingRow)]),
        {loanform::LoanNames::of(f.store), f.store.recordCount(), f.session.blacklist});
}

inline QStringList problemTexts(const bookimport::RowCheck& check)
{
    QStringList texts;
    for (const bookimport::Problem& problem : check.problems)
        texts.append(problem.text);
    return texts;
}
