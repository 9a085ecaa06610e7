#pragma once

#include <QString>

class GridSource;
class Session;

// Building the result list's grid from the list table "xdqd.qmv" and the list context.
namespace listgrid {

// The FormMode of lists whose columns the officer chose (or a sort chose): their captions follow
// the list table's field names.
constexpr int kCustomColumns = 5555;

// Fills source anew from the list table, read with the ledger password: row 1 the captions, then
// one row per listed loan in table order, then the totals row "合计". Every cell takes plain text.
// The loans' rows are read from the list table as the grid shows them (GridSource::appendRows),
// so the table must stay until source is filled anew or destroyed; the captions and totals are
// held by the source.
// Columns 3, 13 and 14 (and 21 for ListKind "测息") are totalled over all rows, each cell read
// with textToNumber (an empty cell counts 0), and written with numberText; columns a list lacks
// are neither totalled nor captioned. Columns 3, 13 and 14 are aligned middle right; the caption
// row and the first three columns are headers.
//
// Captions and widths follow the standard list, then column 21 by the context (ListMode 6407 or
// 6409, 1178 or 1278, ExtensionColumn, RemarksColumn, ListKind), later rules overwriting earlier
// ones; repayment-year, guarantee and extension lists clear RemarksColumn. With FormMode 5555
// the captions come from the list table's field names instead. A trail list (ListKind
// "修改记录") has no totals row. ListKind is emptied afterwards.
//
// False when the list table cannot be read; the source then holds the caption and totals rows
// of an empty list.
bool build(Session& session, GridSource& source, QString* error = nullptr);

} // namespace listgrid
