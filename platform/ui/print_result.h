#pragma once

#include <QString>
#include <functional>

class Prompts;
class QPrinter;

// How a print request ended.
struct PrintResult
{
    enum class Outcome
    {
        Printed,    // sent to a printer
        Cancelled,  // the officer cancelled the print dialog: nothing printed
        SavedAsPdf, // the machine has no printer: written to pdfPath instead
        Failed,     // nothing printed or written; error says why
    };
    Outcome outcome = Outcome::Failed;
    QString pdfPath;
    QString error;
};

// For a machine without a printer: draw (which returns the number of pages it drew, 0 when it
// could not paint) prints into a PDF file in dir, named by pattern with %1 the first free number
// ("表格打印%1.pdf" gives "表格打印1.pdf", then "表格打印2.pdf" …).
PrintResult printToPdf(const QString& dir, const QString& pattern,
                       const std::function<int(QPrinter& printer)>& draw);

// Tells the officer where the PDF went or why nothing was printed; says nothing when the
// document was printed or the dialog cancelled. what names the document ("凭证", "文本").
void reportPrintResult(Prompts& prompts, const PrintResult& result, const QString& what);
