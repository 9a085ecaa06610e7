#pragma once

#include <QDateTime>
#include <QString>

class DataDir;
class RecordStore;
class Session;

namespace yearend {

inline const QString Question = QStringLiteral(
    "新年结转后,本年累计收回本息数归零,同时将贷款余额为零的贷户自动清除(请务必保存好年度资料否则"
    "已结清贷户资料将无处调阅),其他记录不变.要结转吗?");
inline const QString Done = QStringLiteral("结转完毕");
inline const QString NotDone = QStringLiteral("没有结转");
inline const QString KeepFolderPrefix = QStringLiteral("新年结转前");
inline const QString CopyFailed = QStringLiteral("新年结转前的资料无法保存，没有结转：");
inline const QString Failed = QStringLiteral("结转失败，台帐没有改动：");
// The progress window's title, and the steps of the work: the check of the ledger, the copy of
// the state before, the three changes and saving.
inline const QString Caption = QStringLiteral("新年结转");
constexpr int Steps = 6;

// Keeps the ledger and the journal as they stand in a new folder of the data directory named
// "新年结转前" with the date and time (and "_2", "_3" … when that name is taken), so the loans a
// carry-over removes stay readable. The ledger copy is the last committed state, keyed with the
// ledger password. Returns the folder's path, or an empty text with the reason in error (no
// folder is left behind then).
QString keepStateBeforeCarryOver(RecordStore& store, const DataDir& dir, const QDateTime& now,
                                 QString* error);

// On the current table, the ledger, in one transaction: removes every loan whose balance is within
// the amount tolerance of zero (the header record stays) and sets the principal and interest
// collected this year to 0 on every loan that remains, with the trail's entry of the carry-over
// (at: the moment; keptFolder: where the state before was kept). Everything else stays. On failure
// nothing has changed and lastError() of the store says why. Cancelled through the store's
// progress, it returns false and nothing has changed.
bool carryOverLedger(RecordStore& store, const QDateTime& at, const QString& keptFolder);

// The carry-over with the ledger made current first, checked whole (ledger::checkBeforeRewrite)
// and its state kept beforehand. False with the whole message for the officer in failure;
// nothing has changed then. A carry-over cancelled through the store's progress leaves no failure
// and nothing behind, not even the copy of the state before.
bool carryOverYear(Session& session, QString* failure);

} // namespace yearend
