#include "platform/ui/proportional_layout.h"

#include <QEvent>
#include <QLayout>

namespace {

// value × newSize / capturedSize truncated toward zero, in exact integer arithmetic: a factor
// computed in floating point could land a hair below a whole number and lose a pixel.
int scaled(int value, int newSize, int capturedSize)
{
    return int(qint64(value) * newSize / capturedSize);
}

} // namespace

ProportionalLayout::ProportionalLayout(QObject* parent) : QObject(parent) {}

void ProportionalLayout::capture(QWidget* container)
{
    if (m_container)
        m_container->removeEventFilter(this);
    m_children.clear();
    m_container = container;
    m_capturedSize = QSize();
    if (!container)
        return;

    // Before the window is first shown its layout has not placed the central widget yet.
    if (QWidget* window = container->window(); window != container && window->layout())
        window->layout()->activate();

    m_capturedSize = container->size();
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (!child->isWindow())
            m_children.push_back({child, child->geometry()});
    }
    container->installEventFilter(this);
}

void ProportionalLayout::relayout()
{
    if (!m_container || m_capturedSize.width() <= 0 || m_capturedSize.height() <= 0)
        return;
    const int width = m_container->width();
    const int height = m_container->height();
    const int capturedWidth = m_capturedSize.width();
    const int capturedHeight = m_capturedSize.height();
    for (const Child& child : m_children) {
        if (!child.widget)
            continue;
        const QRect& g = child.geometry;
        child.widget->setGeometry(
            scaled(g.left(), width, capturedWidth), scaled(g.top(), height, capturedHeight),
            scaled(g.width(), width, capturedWidth), scaled(g.height(), height, capturedHeight));
    }
}

QSize ProportionalLayout::capturedSize() const
{
    return m_capturedSize;
}

bool ProportionalLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container && event->type() == QEvent::Resize)
        relayout();
    return QObject::eventFilter(watched, event);
}
