#include "maintenance/batch_modification.h"

#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/long_work.h"
#include "data/record_store.h"
#include "data/session.h"
#include "platform/clock.h"
#include "platform/prompts.h"

namespace batch {

Change managerChange(const QString& oldManager, const QString& newManager)
{
    return {ledger::管, oldManager, ledger::管, newManager};
}

Change fourLevelChange(const QString& fourLevel, const QString& newFourLevel)
{
    return {ledger::旧类, fourLevel, ledger::旧类, newFourLevel};
}

Change fiveLevelChange(const QString& fourLevel, const QString& newFiveLevel)
{
    return {ledger::旧类, fourLevel, ledger::类, newFiveLevel};
}

namespace {

// The trail's entries of the change, written before it: one for each loan it changes and one for
// the whole command.
bool recordInTrail(RecordStore& store, const Change& change, const QDateTime& at)
{
    std::vector<int> records;
    const bool read = store.readColumns(
        {change.matchField},
        [&](int record, const QVariantList& values) {
            if (values.at(0).toString() == change.matchText)
                records.push_back(record);
            return true;
        },
        ledger::kFirstLoan);
    const QString note = QStringLiteral("%1为“%2”的贷款%3改为“%4”")
                             .arg(store.fieldName(change.matchField), change.matchText,
                                  store.fieldName(change.setField), change.setText);
    return read && trail::recordFieldChange(store, at, QStringLiteral("多笔修改"), note, records,
                                            change.setField, change.setText);
}

} // namespace

Outcome modifyLoans(RecordStore& store, const Change& change, const QDateTime& at)
{
    if (store.current() != ledger::kAlias && store.current() != ledger::kFileName)
        return {false, 0, QStringLiteral("台帐没有打开")};
    // The check reads every page and the change rewrites them: kept, each is deciphered once, and
    // the changed pages stay in memory until the commit writes them.
    const WholeTableHold hold(store);
    WorkProgress& progress = store.progress();
    progress.beginStep(QStringLiteral("正在检查台帐"), 0, WorkProgress::Cancel::Offered);
    QString damaged;
    if (!ledger::checkBeforeRewrite(store, &damaged))
        return {false, 0, damaged};
    Transaction transaction(store);
    if (!transaction.isOpen())
        return {false, 0, store.lastError()};
    if (!recordInTrail(store, change, at))
        return {false, 0, store.lastError()};
    // One statement, counted by the rows it goes through; a cancel interrupts it and the
    // transaction takes it back, the trail's entries with it.
    progress.beginStep(QStringLiteral("正在修改"), store.recordCount() - ledger::kFirstLoan + 1,
                       WorkProgress::Cancel::Offered, WorkProgress::Counted::ByStatement);
    const int count =
        progress.cancelled()
            ? -1
            : store.writeWhereEqual(change.matchField, change.matchText, change.setField,
                                    change.setText, ledger::kFirstLoan);
    if (count < 0 || progress.cancelled())
        return {false, 0, store.lastError()};
    progress.beginStep(QStringLiteral("正在保存"), 0, WorkProgress::Cancel::NotOffered);
    if (!transaction.commit())
        return {false, 0, store.lastError()};
    return {true, count, QString()};
}

bool runBatchModification(Session& session, const Change& change)
{
    LongWork work(session, Caption, Steps);
    const Outcome outcome = modifyLoans(session.store(), change, session.clock().now());
    if (outcome.ok)
        work.finish();
    if (work.cancelled()) {
        work.tellCancelled();
        return false;
    }
    work.end();
    if (!outcome.ok) {
        session.prompts().message(QString(),
                                  QStringLiteral("修改失败，台帐没有改动：") + outcome.reason,
                                  PromptIcon::Error);
        return false;
    }
    session.prompts().message(QString(), QStringLiteral("修改成功%1笔").arg(outcome.count),
                              PromptIcon::Information);
    return true;
}

} // namespace batch
