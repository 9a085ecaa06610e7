/*
 * Turns a grid's style codes into Qt alignments, colours and lines, and converts between tenths of
 * a millimetre and whole pixels.
 */
#include "platform/ui/grid_style.h"

#include "platform/grid_source.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <cmath>

namespace gridstyle {

Qt::Alignment alignment(int code, Qt::Alignment fallback)
{
    if (code < 1 || code > 9)
        return fallback;
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // The remainder picks the column of the keypad and the quotient its row: code 6 gives 5 % 3 =
    // 2, right, and 5 / 3 = 1, middle.
    return horizontal[(code - 1) % 3] | vertical[(code - 1) / 3];
}

QColor color(quint32 argb)
{
    if (argb == 0)
        return QColor();
    if ((argb >> 24) == 0)
        argb |= 0xFF000000u;
    return QColor::fromRgba(argb);
}

void drawDiagonals(QPainter& painter, const QRectF& rect, int code)
{
    if (code & diagonal::Single)
        painter.drawLine(rect.topLeft(), rect.bottomRight());
    if (code & diagonal::Double) {
        painter.drawLine(rect.topLeft(), QPointF(rect.right(), rect.center().y()));
        painter.drawLine(rect.topLeft(), QPointF(rect.center().x(), rect.bottom()));
    }
}

int tenthsToPixels(int tenthsOfMm, double dotsPerInch)
{
    return qMax(1, int(std::lround(tenthsOfMm * dotsPerInch / 254.0)));
}

int pixelsToTenths(int pixels, double dotsPerInch)
{
    // Rounding makes the round trip inexact: at 96 dpi 250 tenths become 94 pixels, which come
    // back as 249 tenths.
    return qMax(1, int(std::lround(pixels * 254.0 / dotsPerInch)));
}

QColor captionBackground()
{
    return QGuiApplication::palette().color(QPalette::Button);
}

} // namespace gridstyle
