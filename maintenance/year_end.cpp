#include "maintenance/year_end.h"

#include "data/data_dir.h"
#include "data/file_replacement.h"
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/table_keys.h"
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
    const DataDir keep(dir.path(unusedFolderName(dir, keepFolderName(KeepFolderPrefix, now))));
    if (!files::makeDir(keep.root())) {
        *error = QStringLiteral("无法建立文件夹 %1").arg(keep.root());
        return {};
    }
    // The engine's copy reads the last committed state, also while the ledger is open here.
    bool kept = store.copyTable(dir.path(filenames::Ledger), tablekeys::ledgerPassword(),
                                keep.path(filenames::Ledger));
    if (!kept)
        *error = store.lastError();
    const QString journal = dir.path(filenames::Journal);
    if (kept && files::exists(journal) && !files::copy(journal, keep.path(filenames::Journal))) {
        kept = false;
        *error = QStringLiteral("无法复制 %1").arg(journal);
    }
    if (!kept) {
        files::removeDir(keep.root());
        return {};
    }
    return keep.root();
}

bool carryOverLedger(RecordStore& store, const QDateTime& at, const QString& keptFolder)
{
    Transaction transaction(store);
    const int loansBefore = store.recordCount() - ledger::kHeaderRecord;
    if (!transaction.isOpen() ||
        !store.markDeletedWhereNear(ledger::金, 0.0, kTolerance, ledger::kFirstLoan) ||
        !store.purge() ||
        !store.writeToAll({{ledger::b, 0.0}, {ledger::x, 0.0}}, ledger::kFirstLoan))
        return false;
    const int loans = store.recordCount() - ledger::kHeaderRecord;
    const QString note = QStringLiteral("清除已还清贷款%1笔，结转%2笔；结转前的资料在%3")
                             .arg(loansBefore - loans)
                             .arg(loans)
                             .arg(QFileInfo(keptFolder).fileName());
    return trail::recordLedgerChange(store, at, QStringLiteral("新年结转"), note, loansBefore,
                                     {ledger::b, ledger::x}) != 0 &&
           transaction.commit();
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
    // A damaged ledger is neither kept aside as the state before nor carried over.
    QString error;
    if (!ledger::checkBeforeRewrite(store, &error)) {
        *failure = Failed + error;
        return false;
    }
    const QString kept =
        keepStateBeforeCarryOver(store, session.dataDir(), session.clock().now(), &error);
    if (kept.isEmpty()) {
        *failure = CopyFailed + error;
        return false;
    }
    if (!carryOverLedger(store, session.clock().now(), kept)) {
        *failure = Failed + store.lastError();
        return false;
    }
    return true;
}

} // namespace yearend

void runYearEnd(Session& session, const MaintenanceHost& host)
{
    if (host.setMainWindowVisible)
        host.setMainWindowVisible(false);
    Prompts& prompts = session.prompts();
    if (prompts.askYesNo(titles::Question, yearend::Question, PromptIcon::Question) == YesNo::Yes) {
        QString failure;
        if (yearend::carryOverYear(session, &failure))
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
