#pragma once

#include "platform/work_progress.h"

#include <QList>
#include <QStringList>

// What a test sees of one piece of long work run under ScriptedPrompts: the steps it went
// through and every percentage the bar showed, in order, each change once.
struct WorkRecord
{
    QString caption;
    QStringList steps;
    QList<bool> cancelOffered; // for each step
    QList<int> percents;
    bool cancelled = false;
};

// When the officer presses cancel in a test: during the given step (counted from 1) once done
// reaches atDone.
struct CancelPoint
{
    int step = 0;
    qint64 atDone = 0;
};

// The progress of work run under ScriptedPrompts: recorded into record, and cancelled at
// cancelAt when that is set (step 0 never cancels).
class ScriptedWork : public WorkProgress
{
public:
    ScriptedWork(WorkRecord& record, CancelPoint cancelAt) : m_record(record), m_cancelAt(cancelAt)
    {
    }

protected:
    void update() override;

private:
    WorkRecord& m_record;
    CancelPoint m_cancelAt;
};
