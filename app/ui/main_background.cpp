#include "app/ui/main_background.h"

#include <QMouseEvent>

MainBackground::MainBackground(QWidget* parent) : QWidget(parent) {}

void MainBackground::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that the release comes here too.
    event->accept();
}

void MainBackground::mouseReleaseEvent(QMouseEvent* event)
{
    // A label lets the mouse through to the background; it is still a control, not background.
    if (!childAt(event->position().toPoint()))
        emit released(event->button(), event->globalPosition().toPoint());
    event->accept();
}

void MainBackground::resizeEvent(QResizeEvent* event)
{
    // Event filters, among them the proportional layout, have seen the resize before this.
    QWidget::resizeEvent(event);
    emit resized();
}
