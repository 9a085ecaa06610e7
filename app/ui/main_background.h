#pragma once

#include <QWidget>

// The main window's background, on which every control sits at its own place. A mouse button
// released on the background itself, not on a control, is reported; so is every resize, after
// the controls have been laid out anew.
class MainBackground : public QWidget
{
    Q_OBJECT

public:
    explicit MainBackground(QWidget* parent = nullptr);

signals:
    void released(Qt::MouseButton button, const QPoint& globalPosition);
    void resized();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
