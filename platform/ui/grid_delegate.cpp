/*
 * Adds diagonal lines on top of the normally painted cell, using the code the model returns for
 * DiagonalRole; zero means none.
 */
#include "platform/ui/grid_delegate.h"

#include "platform/ui/grid_model.h"
#include "platform/ui/grid_style.h"

#include <QPainter>

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const int diagonals = index.data(GridModel::DiagonalRole).toInt();
    if (diagonals == 0)
        return;
    // The pen and render hint are restored because the view uses the same painter for other cells.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(option.palette.color(QPalette::Text));
    gridstyle::drawDiagonals(*painter, QRectF(option.rect), diagonals);
    painter->restore();
}
