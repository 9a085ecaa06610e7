#include "platform/ui/text_printing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>

namespace {

constexpr qreal kPointSize = 12.0;
// Left, top, right, bottom in millimetres.
const QMarginsF kMargins(20.0, 15.0, 20.0, 15.0);

// Every CJK character is exactly two spaces wide in this font, so counted spaces line up.
QFont printFont()
{
    QFont font(QStringLiteral("Noto Sans Mono CJK SC"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(kPointSize);
    return font;
}

// The line cut into pieces that each fit the width, never between the halves of a surrogate
// pair. An empty line stays one empty piece.
QStringList fitToWidth(const QString& line, const QFontMetricsF& metrics, qreal width)
{
    QStringList pieces;
    QString piece;
    qreal used = 0.0;
    for (qsizetype at = 0; at < line.size();) {
        const qsizetype length = line.at(at).isHighSurrogate() && at + 1 < line.size() ? 2 : 1;
        const QString character = line.mid(at, length);
        const qreal advance = metrics.horizontalAdvance(character);
        if (!piece.isEmpty() && used + advance > width) {
            pieces.append(piece);
            piece.clear();
            used = 0.0;
        }
        piece += character;
        used += advance;
        at += length;
    }
    pieces.append(piece);
    return pieces;
}

} // namespace

int printTextTo(const QString& text, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    painter.setFont(printFont());
    const QFontMetricsF metrics(painter.font(), &device);
    const qreal lineHeight = metrics.lineSpacing();
    const qreal pageWidth = device.width();
    const qreal pageHeight = device.height();

    int pages = 1;
    qreal top = 0.0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        for (const QString& piece : fitToWidth(line, metrics, pageWidth)) {
            // Blank lines that run past the bottom of a page are dropped with it, so trailing
            // line breaks never start an empty page.
            if (top + lineHeight > pageHeight && !piece.isEmpty()) {
                device.newPage();
                ++pages;
                top = 0.0;
            }
            if (!piece.isEmpty())
                painter.drawText(QPointF(0.0, top + metrics.ascent()), piece);
            top += lineHeight;
        }
    }
    painter.end();
    return pages;
}

PrintResult printText(const QString& text, const QString& pdfFallbackDir, QWidget* parent,
                      const TextPrintSteps& steps)
{
    PrintResult result;
    const bool hasPrinter =
        steps.hasPrinter ? steps.hasPrinter() : !QPrinterInfo::availablePrinters().isEmpty();
    if (hasPrinter) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageMargins(kMargins, QPageLayout::Millimeter);
        const bool chosen = steps.choosePrinter
                                ? steps.choosePrinter(printer)
                                : QPrintDialog(&printer, parent).exec() == QDialog::Accepted;
        if (!chosen) {
            result.outcome = PrintResult::Outcome::Cancelled;
            return result;
        }
        if (printTextTo(text, printer) > 0 && printer.printerState() != QPrinter::Error)
            result.outcome = PrintResult::Outcome::Printed;
        else
            result.error = QStringLiteral("打印失败");
        return result;
    }

    return printToPdf(pdfFallbackDir, QStringLiteral("文本打印%1.pdf"), [&text](QPrinter& printer) {
        printer.setPageMargins(kMargins, QPageLayout::Millimeter);
        return printTextTo(text, printer);
    });
}
