#include "data/statement_progress.h"

#include "platform/work_progress.h"

#include <algorithm>

namespace {

// Engine steps between reports: a few microseconds of work, so the window stays alive and a
// cancel is heard at once, while the report itself costs next to nothing.
constexpr int kStepsBetweenReports = 4000;

// The rows the busiest full scan among db's running statements has gone through.
qint64 rowsScanned(sqlite3* db)
{
    qint64 rows = 0;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr); stmt;
         stmt = sqlite3_next_stmt(db, stmt)) {
        if (sqlite3_stmt_busy(stmt))
            rows = std::max<qint64>(rows,
                                    sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0));
    }
    return rows;
}

} // namespace

StatementProgress::~StatementProgress() = default;

void StatementProgress::attach(sqlite3* db)
{
    if (!db)
        return;
    m_connections.push_back(std::make_unique<Connection>(Connection{this, db}));
    sqlite3_progress_handler(db, kStepsBetweenReports, &StatementProgress::onSteps,
                             m_connections.back().get());
}

void StatementProgress::detach(sqlite3* db)
{
    if (db)
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
}

int StatementProgress::onSteps(void* connection)
{
    const auto* on = static_cast<const Connection*>(connection);
    StatementProgress& self = *on->owner;
    WorkProgress& work = self.m_work;
    if (work.countedByStatement())
        work.advance(std::max(work.done(), rowsScanned(on->db)));
    else
        work.advance(work.done());
    return self.m_uninterrupted == 0 && work.cancelled() ? 1 : 0;
}
