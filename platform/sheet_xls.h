#pragma once

#include "platform/sheet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The old binary workbook (BIFF in an OLE2 compound file), read with FreeXL.
namespace sheet {

enum class XlsStatus
{
    Ok,
    NotAWorkbook, // a compound file without a workbook stream (a document, say)
    Damaged,
    Encrypted,
    NoSuchSheet,
};

// Whether compound-file bytes hold an "EncryptedPackage" stream: a current workbook saved with a
// password is such a file rather than a zip package.
bool holdsEncryptedPackage(const QByteArray& compoundFile);

// The sheet names of the workbook at path, in the workbook's order.
XlsStatus listXlsSheets(const QString& path, QStringList* names);

// Sheet `index` of the workbook at path: texts as Text, whole and real numbers as Numbers,
// dates and date-times as Dates (their day); a time of day alone is Text ("08:30:00"). Every row
// ends at its last non-empty cell and the rows at the last row holding one.
XlsStatus readXls(const QString& path, int index, Sheet* sheet);

} // namespace sheet
