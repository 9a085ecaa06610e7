#pragma once

#include <QString>
#include <QtGlobal>

// The progress of one long piece of work, reported from where the work happens: the loops over
// the loans, and the record store while a single long statement runs. The work goes through a
// number of steps planned up front; each step says what it does, how many loans it goes through
// and whether the officer may cancel it.
//
// This class alone reports to no one (work run without a window, in tests and benchmarks);
// a window or a test's recorder derives from it and hears of every change through update(). The
// calls are cheap: an implementation that draws does so a few times a second at most.
class WorkProgress
{
public:
    enum class Cancel
    {
        Offered,    // stopping now leaves everything as it was
        NotOffered, // stopping now would leave the work half done
    };
    // Who counts the loans of a step done: the work's own loop, or the record store while the
    // step's one long statement runs (the rows it has gone through).
    enum class Counted
    {
        ByWork,
        ByStatement,
    };

    WorkProgress() = default;
    virtual ~WorkProgress() = default;
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // The number of steps the whole work takes; the bar spans them all.
    void plan(int steps);
    // Starts the next step. total is the number of loans it goes through (0 when unknown).
    void beginStep(const QString& caption, qint64 total, Cancel cancel,
                   Counted counted = Counted::ByWork);
    // done of the step's total loans are done.
    void advance(qint64 done)
    {
        m_done = done;
        update();
    }
    // The whole work is done: the bar stands at its end. Called once, when the work succeeded.
    void finish();

    // True once the officer has cancelled a step that offered it. The work then stops where it
    // leaves everything as it was.
    bool cancelled() const { return m_cancelled; }

    int step() const { return m_step; } // steps begun so far
    QString caption() const { return m_caption; }
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }
    bool cancelOffered() const { return m_cancel == Cancel::Offered; }
    bool countedByStatement() const { return m_counted == Counted::ByStatement; }
    // How far the whole work has gone, 0 to 100. 100 only after finish().
    int percent() const;

protected:
    // The officer asks to stop; heard only while the step offers it.
    void requestCancel();
    // Something changed; called on every report, so that an implementation that draws also keeps
    // its windows alive here.
    virtual void update() {}

private:
    QString m_caption;
    int m_steps = 1;
    int m_step = 0; // steps begun
    qint64 m_done = 0;
    qint64 m_total = 0;
    Cancel m_cancel = Cancel::NotOffered;
    Counted m_counted = Counted::ByWork;
    bool m_cancelled = false;
    bool m_finished = false;
};
