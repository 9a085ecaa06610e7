#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// A worksheet read from a spreadsheet file or a delimited text file: its cells as the officer sees
// them, rows top to bottom. Readers of each file kind fill it; nothing in it knows about loans.
namespace sheet {

struct Cell
{
    enum class Kind
    {
        Empty,
        Text,
        Number,
        Date
    };
    Kind kind = Kind::Empty;
    QString text;      // Text: the text; Number and Date: the value as the sheet shows it, if known
    double number = 0; // Number: the value; Date: the serial day number when it came as one
    QDate date;        // Date: the day
};

using Row = std::vector<Cell>;

struct Sheet
{
    QString name;          // the sheet's name; the file's base name for a text file
    std::vector<Row> rows; // rows[i] is the sheet's row i + 1; rows may differ in length
};

// Which reader a file goes to, told by its first bytes rather than its name.
enum class Format
{
    Unknown,
    Xlsx,
    Xls,
    HtmlTable,
    DelimitedText
};

struct Workbook
{
    Format format = Format::Unknown;
    QStringList sheetNames; // one name for a text file or an HTML table
};

// The kind of file whose first bytes these are: a zip package (a current workbook), an OLE2
// compound file (an old workbook), markup opening with <html or <table (after a UTF-8 byte-order
// mark and blanks; any case), else text (UTF-16 after its byte-order mark too); Unknown for bytes
// that are no text (control characters other than tab, line breaks and form feed) and for no
// bytes at all.
Format formatOf(const QByteArray& firstBytes);

// How many first bytes formatOf looks at.
constexpr int kFormatSniffBytes = 4096;

// Opens the file and names its sheets. On failure returns false with the officer's message
// naming the problem (not a spreadsheet, damaged, encrypted…) in *error.
bool listSheets(const QString& path, Workbook* workbook, QString* error);

// Reads sheet `index` (0 = the first) of the file at path; false with the message in *error.
bool readSheet(const QString& path, int index, Sheet* sheet, QString* error);

// The day of a spreadsheet serial number in the 1900 date system (1 = 1900-01-01; the system's
// fictitious 1900-02-29, serial 60, falls on 1900-03-01); the fraction (time of day) is dropped.
// An invalid date for serials below 1 or beyond 9999-12-31.
QDate dateOfSerial(double serial);

} // namespace sheet
