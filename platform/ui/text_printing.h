#pragma once

#include "platform/ui/print_result.h"

#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

// The steps of printing that talk to the machine and the officer, replaceable so that a test
// neither needs a printer nor opens a dialog. Empty members take the platform's own.
struct TextPrintSteps
{
    // True when the machine has a printer; by default when the platform lists any.
    std::function<bool()> hasPrinter;
    // Lets the officer choose the printer and its settings; false when cancelled. By default the
    // platform's print dialog over the parent widget.
    std::function<bool(QPrinter& printer)> choosePrinter;
};

// Draws the text on the device's pages, line by line and unchanged, in a fixed-pitch CJK font
// ("Noto Sans Mono CJK SC" or the nearest the machine has, 12 points), so that the leading
// spaces of a notice line up as they were counted. A line wider than the page continues on the
// next printed line instead of being cut. Lines end with LF or CR LF. Returns the number of
// pages drawn (at least 1), or 0 when the device cannot be painted on.
int printTextTo(const QString& text, QPagedPaintDevice& device);

// Prints the text after the print dialog. A machine without a printer gets the text as a PDF
// file in pdfFallbackDir instead, named "文本打印N.pdf" with the first free N.
PrintResult printText(const QString& text, const QString& pdfFallbackDir, QWidget* parent = nullptr,
                      const TextPrintSteps& steps = {});
