#pragma once

#include <QString>

class DataDir;
class Session;

// Restoring the ledger and the journal to the beginning of a day, from the day's snapshot: the
// folder named by the day ("2012年3月5日") in the data directory, or the folder of that name in
// the month folder ("3") once the day has been filed there. All the files are prepared beside
// the current ones and put in place together (FileReplacement); the replaced ones are kept in a
// folder "恢复前<date and time>" of the data directory.

namespace restore_texts {
inline const QString Title = QStringLiteral("请输入日期");
inline const QString Prompt = QStringLiteral("说明:系统将恢到所填日期之日初状态");
inline const QString Question = QStringLiteral("当前资料将被覆盖,继续吗?");
inline const QString LedgerMissing = QStringLiteral("恢复失败请重试");
inline const QString MemoMissing = QStringLiteral("恢复失败,请重试");
inline const QString Restored = QStringLiteral("恢复成功");
// Nothing in the data directory changed; followed by the reason.
inline const QString Unchanged = QStringLiteral("恢复没有完成，原数据没有改动：");
} // namespace restore_texts

// The copies a day's snapshot offers; a path is empty when there is no such copy.
struct DaySnapshot
{
    QString ledger;
    QString memo;
    QString journal; // the month folder's copy wins over the day folder's
};

// The snapshot of the day named by dayText, which must be a folder name ("Y年M月D日" without
// leading zeros); any other text finds nothing.
DaySnapshot findDaySnapshot(const DataDir& dir, const QString& dayText);

enum class RestoreResult
{
    LedgerMissing, // no ledger copy for the day; nothing changed
    MemoMissing,   // the data directory keeps a memo file but the day has none; nothing changed
    Refused,       // the copies could not be prepared (see error); nothing changed
    Replaced,      // the files are in place; every table is closed
    NotCompleted,  // every table is closed and the replacement may be half-way (see error)
    Unchanged,     // every table is closed but nothing in the data directory changed (see error)
};

// Prepares the day's copies (the ledger keyed with the ledger password whatever form the copy is
// in), closes every table and puts them in place. The open tables stay open unless the files
// were replaced or the replacement was started.
RestoreResult restoreDay(Session& session, const QString& dayText, QString* error);
