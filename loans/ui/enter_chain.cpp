/*
 * Filters the key events of the appended controls and moves the focus round them in the order of
 * appending. An Enter event is looked up by its control, matched against the link's press or
 * release, and handed to pass(), which asks the link's step before focusAfter() looks for the next
 * control. Keys other than Enter go on to the control, and only counted links take note of them.
 */
#include "loans/ui/enter_chain.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

bool isEnter(const QEvent* event)
{
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

EnterChain::EnterChain(QObject* parent) : QObject(parent) {}

void EnterChain::append(QWidget* control, On on, Step step)
{
    m_links.push_back({control, on, std::move(step)});
    control->installEventFilter(this);
}

void EnterChain::appendCounted(QWidget* control, int minimum, Step step)
{
    m_links.push_back({control, On::Release, std::move(step), minimum, 0});
    control->installEventFilter(this);
}

void EnterChain::resetCounts()
{
    for (Link& link : m_links)
        link.count = 0;
}

int EnterChain::indexOf(const QWidget* control) const
{
    for (int i = 0; i < int(m_links.size()); ++i) {
        if (m_links[size_t(i)].control == control)
            return i;
    }
    return -1;
}

void EnterChain::focusAfter(int index)
{
    const int n = int(m_links.size());
    // The search wraps round and stops short of the starting control: from index 2 of 3 it tries
    // 0, then 1. If neither can take the focus, it stays where it is.
    for (int step = 1; step < n; ++step) {
        QWidget* next = m_links[size_t((index + step) % n)].control;
        if (next && next->isVisible() && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void EnterChain::pass(int index)
{
    Link& link = m_links[size_t(index)];
    if (!link.step || link.step())
        focusAfter(index);
}

bool EnterChain::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    const int index = indexOf(qobject_cast<QWidget*>(watched));
    if (index < 0)
        return QObject::eventFilter(watched, event);
    Link& link = m_links[size_t(index)];

    if (type == QEvent::KeyRelease && link.minimum > 0) {
        if (static_cast<QKeyEvent*>(event)->isAutoRepeat())
            return QObject::eventFilter(watched, event);
        // Releases of other keys count too. With a minimum of 2, a lone Enter release brings the
        // count to 1 and is swallowed, but after one typed digit the same release makes 2 and
        // passes.
        ++link.count;
        if (isEnter(event) && link.count >= link.minimum) {
            link.count = 0;
            pass(index);
        }
        return isEnter(event);
    }
    if (!isEnter(event))
        return QObject::eventFilter(watched, event);
    // A held key sends repeated releases; they are swallowed here so that only the real one
    // passes.
    if (type == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->isAutoRepeat())
        return true;
    if ((type == QEvent::KeyPress) == (link.on == On::Press))
        pass(index);
    return true;
}
