#pragma once

#include <QString>
#include <functional>

class Prompts;
class QPrinter;
class QWidget;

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

// The steps of printing that talk to the machine and the officer, replaceable so that a test
// neither needs a printer nor opens a dialog. Empty members take the platform's own.
struct PrintSteps
{
    // True when the machine has a printer; by default when the platform lists any.
    std::function<bool()> hasPrinter;
    // Lets the officer choose the printer and its settings; false when cancelled. By default the
    // platform's print dialog over the parent widget.
    std::function<bool(QPrinter& printer)> choosePrinter;
};

// Prints what draw draws (it returns the pages drawn, 0 when it could not paint) on the printer
// the officer chooses in the print dialog. A machine without a printer gets it as a PDF file in
// pdfFallbackDir instead, named as printToPdf() names it. prepare, when given, sets the printer up
// (margins, orientation) before the dialog and before a PDF is drawn.
PrintResult printPages(const std::function<int(QPrinter& printer)>& draw,
                       const QString& pdfFallbackDir, const QString& pdfPattern,
                       QWidget* parent = nullptr, const PrintSteps& steps = {},
                       const std::function<void(QPrinter& printer)>& prepare = {});

// Tells the officer where the PDF went or why nothing was printed; says nothing when the
// document was printed or the dialog cancelled. what names the document ("凭证", "文本").
void reportPrintResult(Prompts& prompts, const PrintResult& result, const QString& what);
