/*
 * Writes the accepted loans into the ledger as one piece of work that can be cancelled until
 * saving starts. importLoans() runs it under a progress window and reports the result; addLoans()
 * makes sure the ledger is the open table, keeps a copy of it and calls writeLoans(), which does
 * the writing in one transaction. The session's store carries progress, cancellation and the last
 * error between them, so a cancel and a failure, both returned as false, are told apart by asking
 * the store's progress.
 */
#include "loans/book_import.h"

#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/long_work.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/snapshot_folders.h"
#include "loans/loan_actions.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/prompts.h"

#include <QFileInfo>

namespace bookimport {

namespace {

bool writeLoans(RecordStore& store, const std::vector<AcceptedRow>& rows, const QDateTime& at,
                const QString& note)
{
    WorkProgress& progress = store.progress();
    progress.beginStep(QStringLiteral("正在添加贷款"), qint64(rows.size()),
                       WorkProgress::Cancel::Offered);
    Transaction transaction(store);
    // The steps run left to right and stop at the first failure. Cancellation is asked last, so a
    // cancel made during any of them still prevents the commit.
    if (!transaction.isOpen() ||
        !store.addRecords(qint64(rows.size()),
                          [&](qint64 i) { return newLoanValues(rows[size_t(i)].entry, {}); }) ||
        trail::recordLedgerChange(store, at, Caption, note, int(rows.size())) == 0 ||
        !ledger::stampHeader(store, at) || progress.cancelled())
        return false;
    // Cancel is withdrawn before the commit, so that it is not offered while the loans are being
    // saved.
    progress.beginStep(QStringLiteral("正在保存"), 0, WorkProgress::Cancel::NotOffered);
    return transaction.commit();
}

} // namespace

bool addLoans(Session& session, const std::vector<AcceptedRow>& rows, const QString& source,
              QString* failure)
{
    RecordStore& store = session.store();
    // A list or sort may have put another table in the ledger's place.
    if ((session.ListMode != 0 || store.current() != ledger::kAlias) &&
        !ledger::open(store, session.dataDir().root())) {
        *failure = Failed + store.lastError();
        return false;
    }
    WorkProgress& progress = store.progress();
    progress.beginStep(QStringLiteral("正在保存导入前的资料"), 0, WorkProgress::Cancel::Offered);
    const QDateTime now = session.clock().now();
    QString error;
    // The copy has to come before the first write, or it would not show the ledger as it was. An
    // empty path means that it failed, and nothing has been added yet.
    const QString kept = keepLedgerState(store, session.dataDir(), KeepFolderPrefix, now, &error);
    if (kept.isEmpty()) {
        *failure = CopyFailed + error;
        return false;
    }
    // Taken before the loans are added: records count from 1, so with 120 in the ledger the first
    // new one is 121.
    const int firstNew = store.recordCount() + 1;
    const QString note = QStringLiteral("从%1导入%2笔；导入前的资料在%3")
                             .arg(source)
                             .arg(rows.size())
                             .arg(QFileInfo(kept).fileName());
    if (!progress.cancelled() && writeLoans(store, rows, now, note)) {
        session.currentRecord = firstNew;
        return true;
    }
    // The ledger is as it was: the copy of it would only mislead.
    files::removeDir(kept);
    if (!progress.cancelled())
        *failure = Failed + store.lastError();
    return false;
}

bool importLoans(Session& session, const RowCheck& check, const QString& source)
{
    QString failure;
    LongWork work(session, Caption, Steps);
    const bool added = addLoans(session, check.accepted, source, &failure);
    if (added)
        work.finish();
    // Asked before added is looked at, because a cancelled import also comes back as false and
    // would otherwise be shown as an error.
    if (work.cancelled()) {
        work.tellCancelled();
        return false;
    }
    Prompts& prompts = session.prompts();
    if (!added) {
        prompts.message(titles::Error, failure, PromptIcon::Error);
        return false;
    }
    QString text = QStringLiteral("已导入%1笔贷款").arg(check.accepted.size());
    if (check.renamed > 0)
        text += QStringLiteral("，其中%1笔与已有的客户同名，名称后加了数字").arg(check.renamed);
    prompts.message(titles::Congratulations, text + QStringLiteral("。"), PromptIcon::Information);
    return true;
}

} // namespace bookimport
