#pragma once

#include <QColor>
#include <QRectF>
#include <QtGlobal>

class QPainter;

// How a grid cell's style codes look, on screen and on paper alike.
namespace gridstyle {

// Alignment codes 1–9 as on a telephone keypad: 1 top left, 2 top centre, 3 top right, 4–6 the
// same in the middle, 7–9 at the bottom. Any other code gives the fallback.
Qt::Alignment alignment(int code, Qt::Alignment fallback);

// A colour value 0xAARRGGBB; 0 means "the default" and gives an invalid QColor. A value with a
// zero alpha byte but a colour (0x00ECECEC) is taken as opaque: colour values are often written
// as plain 0xRRGGBB, and a fully transparent cell colour would be the default anyway.
QColor color(quint32 argb);

// Diagonal lines across the cell rectangle: 64 draws one line from the top-left to the
// bottom-right corner; 128 draws two lines from the top-left corner to the middle of the right
// edge and to the middle of the bottom edge (a caption cell split in three). Both bits draw both.
void drawDiagonals(QPainter& painter, const QRectF& rect, int code);

// Converts tenths of a millimetre into device pixels at the given resolution (dots per inch),
// at least one pixel.
int tenthsToPixels(int tenthsOfMm, double dotsPerInch);
int pixelsToTenths(int pixels, double dotsPerInch);

// The background that caption cells (header rows and columns) get when their style names none.
QColor captionBackground();

} // namespace gridstyle
