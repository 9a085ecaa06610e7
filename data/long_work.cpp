#include "data/long_work.h"

#include "data/record_store.h"
#include "data/session.h"
#include "platform/prompts.h"

LongWork::LongWork(Session& session, const QString& caption, int steps)
    : m_session(session), m_progress(session.prompts().startWork(caption))
{
    m_progress->plan(steps);
    m_before = session.store().watchProgress(m_progress.get());
}

void LongWork::finish()
{
    if (m_watched)
        m_progress->finish();
    end();
}

void LongWork::end()
{
    if (!m_watched)
        return;
    m_watched = false;
    m_cancelled = m_progress->cancelled();
    m_session.store().watchProgress(m_before);
    // The window goes now, before anything else is said to the officer; the progress itself
    // stays readable.
    m_progress = std::make_unique<WorkProgress>();
}

void LongWork::tellCancelled()
{
    end();
    m_session.prompts().message(titles::Reassurance, CancelledText, PromptIcon::Information);
}
