#pragma once

#include "platform/work_progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class ProgressWindow;

// The progress of long work shown to the officer: a window titled with the command's name, a bar
// over the whole work, the step and the number of loans done, and "取消" while the step offers
// it. The window appears once the work has run for a moment and is modal over the whole program,
// so no other command starts; while it is up, every report lets the program's windows repaint
// and the officer press cancel. Everything runs on the one thread of the windows.
class DialogWork : public WorkProgress
{
public:
    // The work runs without a window for this long; quick work shows none.
    static constexpr qint64 kShowAfterMs = 300;
    static constexpr int kReportsPerLook = 16;

    DialogWork(QWidget* parent, const QString& title);
    ~DialogWork() override;

protected:
    void update() override;

private:
    void draw();

    QPointer<QWidget> m_parent;
    QString m_title;
    QElapsedTimer m_clock;
    qint64 m_nextDraw = kShowAfterMs;
    bool m_drawing = false;
    quint32 m_reports = 0;
    QPointer<ProgressWindow> m_window;
};
