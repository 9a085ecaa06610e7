#pragma once

#include "platform/work_progress.h"

#include <QString>
#include <memory>

class Session;

// One long command's progress, for as long as it lives: shown to the officer through the
// session's prompts (a window when the work takes more than a moment) and reported by the record
// store's statements as they run. Made where the command starts, ended before the command speaks
// to the officer again.
class LongWork
{
public:
    // What the officer is told when the work was cancelled.
    static inline const QString CancelledText = QStringLiteral("已取消，资料未作任何改动。");

    LongWork(Session& session, const QString& caption, int steps);
    ~LongWork() { end(); }
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    WorkProgress& progress() { return *m_progress; }
    bool cancelled() const { return m_watched ? m_progress->cancelled() : m_cancelled; }
    // The bar at its end, then end().
    void finish();
    // The window gone and the store reporting to what it reported to before; the work is over.
    void end();
    // Ends the work and tells the officer it was cancelled and nothing changed.
    void tellCancelled();

private:
    Session& m_session;
    std::unique_ptr<WorkProgress> m_progress;
    WorkProgress* m_before = nullptr; // the work the store watched before, watched again at the end
    bool m_watched = true;
    bool m_cancelled = false; // as it stood when the work ended
};
