#pragma once

#include "data/sqlite_util.h"

#include <memory>
#include <vector>

class WorkProgress;

// Reports the progress of long work from inside the engine's statements: every few thousand
// steps of a running statement the work hears of it (so its window stays alive and, for a step
// counted by the statement, learns how many rows the statement has gone through), and a work the
// officer has cancelled interrupts the statement. An interrupted change inside a transaction is
// rolled back by the engine with the whole transaction.
class StatementProgress
{
public:
    explicit StatementProgress(WorkProgress& work) : m_work(work) {}
    ~StatementProgress();
    StatementProgress(const StatementProgress&) = delete;
    StatementProgress& operator=(const StatementProgress&) = delete;

    WorkProgress& work() const { return m_work; }
    // Reports the statements of db from now on, until detach() or the end of this object.
    void attach(sqlite3* db);
    static void detach(sqlite3* db);

    // While one lives, no statement is interrupted: a rollback or commit must run to its end.
    class Uninterrupted
    {
    public:
        explicit Uninterrupted(StatementProgress* progress) : m_progress(progress)
        {
            if (m_progress)
                ++m_progress->m_uninterrupted;
        }
        ~Uninterrupted()
        {
            if (m_progress)
                --m_progress->m_uninterrupted;
        }
        Uninterrupted(const Uninterrupted&) = delete;
        Uninterrupted& operator=(const Uninterrupted&) = delete;

    private:
        StatementProgress* m_progress;
    };

private:
    struct Connection
    {
        StatementProgress* owner;
        sqlite3* db;
    };
    static int onSteps(void* connection);

    WorkProgress& m_work;
    int m_uninterrupted = 0;
    std::vector<std::unique_ptr<Connection>> m_connections;
};
