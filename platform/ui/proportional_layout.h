#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

// Scales a window's controls with the window. capture() remembers a container's size and the
// geometry of each of its direct child widgets (not grandchildren: composite controls lay out
// their own insides; not child windows such as dialogs or menus), hidden ones included, since they
// are shown later. On every later resize of the container each captured child is moved to
// factor × its captured left, top, width and height, each truncated to a whole pixel, with
// factor = new size / captured size per axis. The factors always refer to the captured size, so
// repeated resizing does not accumulate errors.
//
// For a QMainWindow the container is its central widget (menu bar and status bar keep their
// height); for a dialog it is the dialog itself. Children created after the capture stay where
// they are put; a captured child that has been deleted is skipped.
class ProportionalLayout : public QObject
{
    Q_OBJECT

public:
    explicit ProportionalLayout(QObject* parent = nullptr);

    // Forgets any earlier capture and watches the container's resize events. A container that
    // sits in a layout (the central widget of a QMainWindow) gets its size from that layout first,
    // so a window captured before it is shown is captured at its real size.
    void capture(QWidget* container);

    // Lays the captured children out against the container's current size. Does nothing when
    // nothing is captured or the captured size was empty.
    void relayout();

    QSize capturedSize() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Child
    {
        QPointer<QWidget> widget;
        QRect geometry;
    };

    QPointer<QWidget> m_container;
    QSize m_capturedSize;
    std::vector<Child> m_children;
};
