#pragma once

#include "platform/sheet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// The workbook of the current office suites: a zip package of XML parts. The parts are parsed
// here from bytes; the package is opened by readXlsx and listXlsxSheets.
namespace sheet {

enum class XlsxStatus
{
    Ok,
    NotAWorkbook, // a zip package but not a workbook
    Damaged,
    Encrypted,
    TooLarge,
    NoSuchSheet,
};

// The largest part read from a package: a part that says or turns out to be larger is refused.
constexpr qint64 kMaxXlsxPartBytes = 256LL * 1024 * 1024;

// The most cells (of materialised rows) a sheet may have: 100,000 loans of 50 columns, some 240 MB.
constexpr qint64 kMaxSheetCells = 5'000'000;

// What a sheet's numbers need from the styles part: which cell styles (the index a cell's "s"
// attribute gives) show a date, and whether the workbook counts days from 1904.
struct XlsxStyles
{
    std::vector<bool> dateStyle;
    bool date1904 = false;
};

// Whether a number format code shows a date: y, m or d outside quoted text, brackets and
// escaped characters ("yyyy/m/d", "[$-804]yyyy\"年\"m\"月\"d\"日\"" yes; "0.00", "[Red]0" no).
bool isDateFormatCode(const QString& code);

// The styles part: the number format of each cell style, a date one for the built-in date
// formats 14-22 and 45-47 and for custom date formats. Unreadable parts give no date styles.
std::vector<bool> readDateStyles(const QByteArray& stylesXml);

// The shared-string table, rich-text runs of an entry joined. False on malformed XML.
bool readSharedStrings(const QByteArray& xml, QStringList* strings);

// A worksheet part into sheet->rows: cells placed by their references (A1, AA10; a cell without
// one follows the previous), gaps left Empty, every row ending at its last non-empty cell and the
// rows at the last row holding one. Shared, inline and formula strings and errors are Text;
// numbers are Numbers (text: the stored value) unless their style shows a date, then Dates
// (text: the day as yyyy-MM-dd); booleans are Numbers 1 and 0 shown as TRUE and FALSE.
// Damaged with a reason in *error for malformed XML or a reference beyond the sheet limits
// (1,048,576 rows, 16,384 columns); TooLarge for more cells than kMaxSheetCells.
XlsxStatus readSheetXml(const QByteArray& sheetXml, const QStringList& sharedStrings,
                        const XlsxStyles& styles, Sheet* sheet, QString* error);

// The sheet names of the workbook at path, in the workbook's order.
XlsxStatus listXlsxSheets(const QString& path, QStringList* names);

// Sheet `index` of the workbook at path; *detail says what was wrong for Damaged.
XlsxStatus readXlsx(const QString& path, int index, Sheet* sheet, QString* detail);

} // namespace sheet
