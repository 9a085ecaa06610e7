#pragma once

#include <QString>

class Session;

// Exporting the list table "xdqd.qmv" as a spreadsheet file ("转为Excel表").
namespace spreadsheet {

// Gives the list table's remaining ledger field names their export names (科 → 贷款科目,
// 名 → 贷户名称, 止 → 息止日期, 管 → 客户经理, 用途 → 贷款用途, 保 → 担保时效 …), so a list
// that kept ledger names exports under readable ones. Closes all tables first and opens the
// ledger again afterwards. False when the list table could not be opened or renamed.
bool giveExportNames(Session& session, QString* error = nullptr);

// The file written for the name the officer entered: a name ending in ".xlsx" (any case) is
// written as a workbook to that very name; every other name gets ".xls" appended unless it
// already ends in it ("清单" and "清单.xls" both become "清单.xls").
QString outputPath(const QString& entered);

// Writes the list table at tablePath to outputPath, in the format its name asks for:
//
// ".xls": an Office HTML sheet in GBK (encoded as GB18030) with CR LF line ends: the fixed
// header, a caption row of the table's field names, then one row per record (records marked
// deleted are left out). Cells of numeric fields are marked as numbers. Values are written as a
// date-time as "2012年3月5日" followed by "8时30分15秒" for the parts of the time that are not
// zero, a double with up to 13 significant digits, a 32-bit real with up to 6, a whole number in
// decimal, a boolean as "1" or "0", texts and memos as stored but with "&", "<" and ">" written
// as "&amp;", "&lt;" and "&gt;" (field names likewise), bytes and empty texts as nothing.
//
// ".xlsx": a workbook with one sheet "Sheet1" holding the same cells in UTF-8: numbers as
// numbers, dates as the same text as in the ".xls" (no date format), empty texts and bytes as
// blank cells.
//
// The list table is read with the ledger password. The file is written under a temporary name
// and renamed into place when whole: false with a reason when the table cannot be read or the
// file cannot be written, and an earlier file of that name is then left as it was.
bool writeListTable(const QString& tablePath, const QString& outputPath, QString* error = nullptr);

// The whole export: the export names, then the input box (initial text startDirectory joined
// with "电子表格1" in the platform's notation), then the file with "已转换" or "转换失败".
// Cancelling the input box does nothing further.
void exportList(Session& session, const QString& startDirectory);

} // namespace spreadsheet
