#include "maintenance/batch_modification.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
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

Outcome modifyLoans(RecordStore& store, const Change& change)
{
    if (store.current() != ledger::kAlias && store.current() != ledger::kFileName)
        return {false, 0, QStringLiteral("台帐没有打开")};
    QString damaged;
    if (!ledger::checkBeforeRewrite(store, &damaged))
        return {false, 0, damaged};
    Transaction transaction(store);
    if (!transaction.isOpen())
        return {false, 0, store.lastError()};
    const int count = store.writeWhereEqual(change.matchField, change.matchText, change.setField,
                                            change.setText, ledger::kFirstLoan);
    if (count < 0)
        return {false, 0, store.lastError()};
    if (!transaction.commit())
        return {false, 0, store.lastError()};
    return {true, count, QString()};
}

bool runBatchModification(Session& session, const Change& change)
{
    const Outcome outcome = modifyLoans(session.store(), change);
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
