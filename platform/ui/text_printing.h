#pragma once

#include "platform/ui/print_result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

// The steps of printing that talk to the machine and the officer (see print_result.h).
using TextPrintSteps = PrintSteps;

// One page as printed: the size of its font in points and its lines, a line wider than the page
// continued on the next printed line.
struct PrintedPage
{
    qreal pointSize = 0.0;
    QStringList lines;
};

// Draws the sheets on the device's pages, each from the top of a new page, line by line and
// unchanged, in a fixed-pitch CJK font ("Noto Sans Mono CJK SC" or the nearest the machine has)
// in which a CJK character is exactly two spaces wide, so that counted leading spaces line up.
// A sheet is drawn at 12 points, or as much smaller (down to 7 points) as it takes for all its
// lines to fit one page, none wrapped. A sheet that fits no page even at 7 points is drawn at 12
// points and goes on over the following pages, a line wider than the page continuing on the next
// printed line. Blank lines that end a sheet are not printed. Lines end with LF or CR LF. Returns
// the pages drawn (at least one), or none when the device cannot be painted on.
QList<PrintedPage> printSheetsTo(const QStringList& sheets, QPagedPaintDevice& device);

// Prints the sheets after the print dialog. A machine without a printer gets them as a PDF file
// in pdfFallbackDir instead, named "文本打印N.pdf" with the first free N.
PrintResult printText(const QStringList& sheets, const QString& pdfFallbackDir,
                      QWidget* parent = nullptr, const TextPrintSteps& steps = {});
