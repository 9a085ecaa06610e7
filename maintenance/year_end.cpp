#include "maintenance/year_end.h"

#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/long_work.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/snapshot_folders.h"
#include "data/values.h"
#include "maintenance/maintenance_commands.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/prompts.h"

#include <QFileInfo>

namespace yearend {

QString keepStateBeforeCarryOver(RecordStore& store, const DataDir& dir, const QDateTime& now,
                                 QString* error)
{
    return keepLedgerState(store, dir, KeepFolderPrefix, now, error);
}

bool carryOverLedger(RecordStore& store, const QDateTime& at, const QString& keptFolder)
{
    // The marks, the purge and the zeroing each go through every page: kept, each is deciphered
    // once, and the changed pages stay in memory until the commit writes them.
    const WholeTableHold hold(store);
    WorkProgress& progress = store.progress();
    const qint64 loans = store.recordCount() - ledger::kFirstLoan + 1;
    // Each change is one statement, counted by the rows it goes through; a cancel interrupts it
    // and the transaction takes every change back.
    const auto next = [&](const QString& caption) {
        progress.beginStep(caption, loans, WorkProgress::Cancel::Offered,
                           WorkProgress::Counted::ByStatement);
        return !progress.cancelled();
    };
    Transaction transaction(store);
    const int loansBefore = store.recordCount() - ledger::kHeaderRecord;
    if (!transaction.isOpen() || !next(QStringLiteral("正在找出已结清的贷户")) ||
        !store.markDeletedWhereNear(ledger::金, 0.0, kTolerance, ledger::kFirstLoan) ||
        !next(QStringLiteral("正在清除已结清的贷户")) || !store.purge() ||
        !next(QStringLiteral("正在把本年累计收回本息归零")) ||
        !store.writeToAll({{ledger::b, 0.0}, {ledger::x, 0.0}}, ledger::kFirstLoan) ||
        progress.cancelled())
        return false;
    const int carried = store.recordCount() - ledger::kHeaderRecord;
    const QString note = QStringLiteral("清除已还清贷款%1笔，结转%2笔；结转前的资料在%3")
                             .arg(loansBefore - carried)
                             .arg(carried)
                             .arg(QFileInfo(keptFolder).fileName());
    if (trail::recordLedgerChange(store, at, QStringLiteral("新年结转"), note, loansBefore,
                                  {ledger::b, ledger::x}) == 0 ||
        progress.cancelled())
        return false;
    progress.beginStep(QStringLiteral("正在保存"), 0, WorkProgress::Cancel::NotOffered);
    return transaction.commit();
}

bool carryOverYear(Session& session, QString* failure)
{
    RecordStore& store = session.store();
    // A list or sort may have put another table in the ledger's place.
    const bool onLedger = store.current() == ledger::kAlias;
    if ((session.ListMode != 0 || !onLedger) && !ledger::open(store, session.dataDir().root())) {
        *failure = Failed + store.lastError();
        return false;
    }
    // The check reads every page, and the carry-over reads them again.
    const WholeTableHold hold(store);
    WorkProgress& progress = store.progress();
    // A damaged ledger is neither kept aside as the state before nor carried over.
    progress.beginStep(QStringLiteral("正在检查台帐"), 0, WorkProgress::Cancel::Offered);
    QString error;
    if (!ledger::checkBeforeRewrite(store, &error)) {
        *failure = Failed + error;
        return false;
    }
    progress.beginStep(QStringLiteral("正在保存结转前的资料"), 0, WorkProgress::Cancel::Offered);
    const QString kept =
        keepStateBeforeCarryOver(store, session.dataDir(), session.clock().now(), &error);
    if (kept.isEmpty()) {
        *failure = CopyFailed + error;
        return false;
    }
    if (!progress.cancelled() && carryOverLedger(store, session.clock().now(), kept))
        return true;
    // A cancelled carry-over leaves nothing behind, not even the copy of the state before.
    if (progress.cancelled())
        files::removeDir(kept);
    else
        *failure = Failed + store.lastError();
    return false;
}

} // namespace yearend

void runYearEnd(Session& session, const MaintenanceHost& host)
{
    if (host.setMainWindowVisible)
        host.setMainWindowVisible(false);
    Prompts& prompts = session.prompts();
    if (prompts.askYesNo(titles::Question, yearend::Question, PromptIcon::Question) == YesNo::Yes) {
        QString failure;
        LongWork work(session, yearend::Caption, yearend::Steps);
        const bool carried = yearend::carryOverYear(session, &failure);
        if (carried)
            work.finish();
        if (work.cancelled())
            work.tellCancelled();
        else if (carried)
            prompts.message(QString(), yearend::Done, PromptIcon::None);
        else
            prompts.message(titles::Error, failure, PromptIcon::Error);
    } else {
        prompts.message(QString(), yearend::NotDone, PromptIcon::None);
    }
    if (host.setMainWindowVisible)
        host.setMainWindowVisible(true);
    // The lookups must no longer offer the loans that left the ledger.
    if (host.refreshDisplay)
        host.refreshDisplay();
}
