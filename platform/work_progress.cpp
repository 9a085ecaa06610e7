#include "platform/work_progress.h"

#include <algorithm>

void WorkProgress::plan(int steps)
{
    m_steps = std::max(1, steps);
    update();
}

void WorkProgress::beginStep(const QString& caption, qint64 total, Cancel cancel, Counted counted)
{
    m_counted = counted;
    m_caption = caption;
    m_step += 1;
    m_done = 0;
    m_total = std::max<qint64>(0, total);
    m_cancel = cancel;
    update();
}

void WorkProgress::finish()
{
    m_finished = true;
    m_cancel = Cancel::NotOffered;
    m_done = m_total;
    update();
}

int WorkProgress::percent() const
{
    if (m_finished)
        return 100;
    if (m_step == 0)
        return 0;
    const double part = m_total > 0 ? double(std::min(m_done, m_total)) / double(m_total) : 0.0;
    const int reached = int(100.0 * (double(std::min(m_step, m_steps) - 1) + part) / m_steps);
    // Only the end of the whole work shows a full bar.
    return std::clamp(reached, 0, 99);
}

void WorkProgress::requestCancel()
{
    if (m_cancel == Cancel::Offered)
        m_cancelled = true;
    update();
}
