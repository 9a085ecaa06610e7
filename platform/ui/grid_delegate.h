#pragma once

#include <QStyledItemDelegate>

// Draws a grid cell as the styled delegate does, then its diagonal lines.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
