#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class RecordStore;
class Session;

// Changing one field of many loans at once: the loans of one manager handed to another, a
// four-level class re-labelled, or the five-level class set for every loan of a four-level class.
// Only loans change (records 2 to the last), never the header record. The change is not written
// to the repayment journal and does not stamp the header's change time.
namespace batch {

inline const QStringList FourLevelClasses = {QStringLiteral("正常"), QStringLiteral("逾期"),
                                             QStringLiteral("呆滞"), QStringLiteral("呆账")};
inline const QStringList FiveLevelClasses = {QStringLiteral("正常"), QStringLiteral("关注"),
                                             QStringLiteral("次级"), QStringLiteral("可疑"),
                                             QStringLiteral("损失")};

// Every loan whose matchField equals matchText (the same characters; an empty text stands for a
// field left empty) gets setText in setField.
struct Change
{
    int matchField = 0;
    QString matchText;
    int setField = 0;
    QString setText;
};

// The three changes of the dialog. A list with nothing selected gives the empty text.
Change managerChange(const QString& oldManager, const QString& newManager);
Change fourLevelChange(const QString& fourLevel, const QString& newFourLevel);
Change fiveLevelChange(const QString& fourLevel, const QString& newFiveLevel);

struct Outcome
{
    bool ok = false;
    int count = 0;  // loans changed
    QString reason; // why nothing changed, when not ok
};

// The progress window's title, and the steps of the work: the check of the ledger, the change
// and saving.
inline const QString Caption = QStringLiteral("批量修改");
constexpr int Steps = 3;

// Runs change on the ledger, which must be the current table, in one transaction: every
// matching loan changes, or none does, and with them the trail's entries of the change (at: the
// moment). A damaged ledger (ledger::checkBeforeRewrite) is not changed at all, nor is the ledger
// when the store's progress is cancelled before it is saved.
Outcome modifyLoans(RecordStore& store, const Change& change, const QDateTime& at);

// Runs change on the ledger and tells the officer how it went: "修改成功" + count + "笔", or
// "修改失败，台帐没有改动：" + the reason, or that it was cancelled. True when it succeeded.
bool runBatchModification(Session& session, const Change& change);

} // namespace batch
