#include "platform/ui/text_printing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QStringList>
#include <cmath>

namespace {

constexpr qreal kPointSize = 12.0;
// Smaller print is hard to read: a sheet that would need it goes on over more pages instead.
constexpr qreal kMinPointSize = 7.0;
constexpr qreal kPointStep = 0.25;
// Left, top, right, bottom in millimetres.
const QMarginsF kMargins(20.0, 15.0, 20.0, 15.0);

// Every CJK character is exactly two spaces wide in this font, so counted spaces line up.
QFont printFont(qreal pointSize)
{
    QFont font(QStringLiteral("Noto Sans Mono CJK SC"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    return font;
}

// The sheet's lines without their CR, and without the blank lines that end it.
QStringList sheetLines(const QString& sheet)
{
    QStringList lines = sheet.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

bool fitsOnePage(const QStringList& lines, const QFont& font, const QPaintDevice& device)
{
    const QFontMetricsF metrics(font, &device);
    if (lines.size() * metrics.lineSpacing() > device.height())
        return false;
    for (const QString& line : lines) {
        if (metrics.horizontalAdvance(line) > device.width())
            return false;
    }
    return true;
}

// The size at which the lines fit one page unwrapped: 12 points when they do at that size, else
// the largest size down to 7 points at which they do, else 12 points again (they go on over
// several pages at any size).
qreal fittedPointSize(const QStringList& lines, const QPaintDevice& device)
{
    const QFont normal = printFont(kPointSize);
    if (fitsOnePage(lines, normal, device))
        return kPointSize;
    // The metrics grow in proportion to the size, so this guess is close; the steps down make up
    // for the rounding of the font's metrics.
    const QFontMetricsF metrics(normal, &device);
    qreal widest = 0.0;
    for (const QString& line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const qreal height = lines.size() * metrics.lineSpacing();
    const qreal scale = qMin(height > 0.0 ? device.height() / height : 1.0,
                             widest > 0.0 ? device.width() / widest : 1.0);
    for (qreal size = std::floor(kPointSize * scale / kPointStep) * kPointStep;
         size >= kMinPointSize; size -= kPointStep) {
        if (fitsOnePage(lines, printFont(size), device))
            return size;
    }
    return kPointSize;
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

QList<PrintedPage> printSheetsTo(const QStringList& sheets, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return {};
    const qreal pageWidth = device.width();
    const qreal pageHeight = device.height();

    QList<PrintedPage> pages(1);
    pages.last().pointSize = kPointSize;
    for (qsizetype sheet = 0; sheet < sheets.size(); ++sheet) {
        const QStringList lines = sheetLines(sheets.at(sheet));
        const qreal pointSize = fittedPointSize(lines, device);
        painter.setFont(printFont(pointSize));
        const QFontMetricsF metrics(painter.font(), &device);
        const qreal lineHeight = metrics.lineSpacing();
        if (sheet > 0) {
            device.newPage();
            pages.append(PrintedPage());
        }
        pages.last().pointSize = pointSize;

        qreal top = 0.0;
        for (const QString& line : lines) {
            for (const QString& piece : fitToWidth(line, metrics, pageWidth)) {
                const bool pastBottom = top + lineHeight > pageHeight;
                // Blank lines that run past the bottom of a page are dropped with it.
                if (pastBottom && piece.isEmpty())
                    continue;
                if (pastBottom) {
                    device.newPage();
                    pages.append(PrintedPage{pointSize, {}});
                    top = 0.0;
                }
                if (!piece.isEmpty())
                    painter.drawText(QPointF(0.0, top + metrics.ascent()), piece);
                pages.last().lines.append(piece);
                top += lineHeight;
            }
        }
    }
    painter.end();
    return pages;
}

PrintResult printText(const QStringList& sheets, const QString& pdfFallbackDir, QWidget* parent,
                      const TextPrintSteps& steps)
{
    return printPages(
        [&sheets](QPrinter& printer) { return int(printSheetsTo(sheets, printer).size()); },
        pdfFallbackDir, QStringLiteral("文本打印%1.pdf"), parent, steps,
        [](QPrinter& printer) { printer.setPageMargins(kMargins, QPageLayout::Millimeter); });
}
