/*
 * Watches a window through an event filter and saves its geometry when it moves or resizes. The
 * last known written values are compared with the current ones to decide whether a write is
 * needed. Until restore() or a successful write fills them they are empty and equal nothing, so an
 * earlier event counts as a change.
 */
#include "platform/ui/geometry_keeper.h"

#include <QEvent>

GeometryKeeper::GeometryKeeper(QWidget* window, QString iniPath, windows::Remembered remembered,
                               bool skipWhenMinimised, QObject* parent)
    : QObject(parent), m_window(window), m_iniPath(std::move(iniPath)),
      m_remembered(std::move(remembered)), m_skipWhenMinimised(skipWhenMinimised)
{
    if (window)
        window->installEventFilter(this);
}

void GeometryKeeper::restore()
{
    if (!m_window)
        return;
    const WindowGeometry g = readWindowGeometry(m_iniPath, m_remembered);
    // Recorded before the window moves, so the events of the restore itself find nothing new.
    m_writtenPosition = QPoint(g.left, g.top);
    m_writtenSize = QSize(g.width, g.height);
    m_window->move(g.left, g.top);
    m_window->resize(g.width, g.height);
}

bool GeometryKeeper::eventFilter(QObject* watched, QEvent* event)
{
    // Qt delivers these events after the geometry has changed, so the handlers can ask the window
    // itself. The event is then passed on, not consumed.
    if (watched == m_window) {
        if (event->type() == QEvent::Move)
            windowMoved();
        else if (event->type() == QEvent::Resize)
            windowResized();
    }
    return QObject::eventFilter(watched, event);
}

bool GeometryKeeper::mayWrite() const
{
    // Dereferences the window unchecked; it is reached only from the filter, where the window has
    // just matched the sender.
    return !(m_skipWhenMinimised && m_window->isMinimized());
}

void GeometryKeeper::windowMoved()
{
    const QPoint position = m_window->pos();
    if (!mayWrite() || position == m_writtenPosition)
        return;
    // The position is recorded only after a successful write, so after a failure the next move
    // event tries again.
    if (writeWindowPosition(m_iniPath, m_remembered.prefix, position.x(), position.y()))
        m_writtenPosition = position;
}

void GeometryKeeper::windowResized()
{
    const QPoint position = m_window->pos();
    const QSize size = m_window->size();
    // A resize from the left or top edge also shifts the position, so a change in either value
    // leads to writing all four.
    if (!mayWrite() || (position == m_writtenPosition && size == m_writtenSize))
        return;
    const WindowGeometry g{position.x(), position.y(), size.width(), size.height()};
    if (writeWindowGeometry(m_iniPath, m_remembered.prefix, g)) {
        m_writtenPosition = position;
        m_writtenSize = size;
    }
}
