#include "data/snapshot_folders.h"

#include "data/file_replacement.h"
#include "data/record_store.h"
#include "data/table_keys.h"
#include "platform/file_ops.h"

QString snapshotFolderName(const QDate& day)
{
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The ledger goes through the database engine: a commit that a killed run left half-done in the
// file is rolled back from its journal first, so the copy holds the ledger as last committed,
// under the ledger password. A file the engine cannot read (the backup cipher's form, a damaged
// file) is copied as it lies, together with any journal beside it, from which the copy can still
// be rolled back when it is opened.
bool copyLedger(const QString& from, const QString& to, QString* error)
{
    const QString password =
        RecordStore::isEncrypted(from) ? tablekeys::ledgerPassword() : QString();
    RecordStore store;
    if (store.copyTable(from, password, to, tablekeys::ledgerPassword()))
        return true;
    if (!files::copy(from, to, error))
        return false;
    const QString journal = from + QStringLiteral("-journal");
    return !files::exists(journal) || files::copy(journal, to + QStringLiteral("-journal"), error);
}

} // namespace

bool takeDailySnapshot(const DataDir& dir, const QDate& today, QString* error)
{
    if (!files::exists(dir.path(filenames::Ledger)))
        return true;
    const QString folder = dir.path(snapshotFolderName(today));
    if (files::exists(folder))
        return true;
    // The folder is filled under another name and renamed when complete: a start cut off half-way
    // or a copy that fails (a full disk) leaves no day folder that a later start would take for
    // the day's snapshot.
    const QString filling = folder + QStringLiteral(".tmp");
    if (!files::removeDir(filling) || !files::makeDir(filling))
        return fail(error, QStringLiteral("无法建立文件夹 %1").arg(filling));
    const DataDir snapshot(filling);
    QString reason;
    bool copied =
        copyLedger(dir.path(filenames::Ledger), snapshot.path(filenames::Ledger), &reason);
    for (const QString& name : {filenames::LedgerMemo, filenames::Journal}) {
        copied = copied && (!files::exists(dir.path(name)) ||
                            files::copy(dir.path(name), snapshot.path(name), &reason));
    }
    if (copied && files::rename(filling, folder))
        return true;
    if (copied)
        reason = QStringLiteral("无法把 %1 改名为 %2").arg(filling, folder);
    files::removeDir(filling);
    return fail(error, reason);
}

void fileSnapshotFolders(const DataDir& dir, const QDate& today)
{
    for (int month = 1; month <= 12; ++month)
        files::makeDir(dir.path(QString::number(month)));

    const DataDir monthFolder(dir.path(QString::number(today.month())));
    for (int day = today.day() - 1; day >= 1; --day) {
        const QString name = snapshotFolderName(QDate(today.year(), today.month(), day));
        // A missing folder is not moved, and neither is one whose name is taken in the month
        // folder (last year's snapshot of the same day): files::move refuses both.
        files::move(dir.path(name), monthFolder.path(name));
    }
}

void removeScratchFiles(const DataDir& dir)
{
    for (const QString& name :
         {filenames::SortedLedger, filenames::SortedLedgerMemo, filenames::ListTable,
          filenames::ListTableMemo, filenames::SearchTable, filenames::SummaryLedger,
          filenames::SummaryLedgerMemo})
        files::remove(dir.path(name));
}

QString keepLedgerState(RecordStore& store, const DataDir& dir, const QString& prefix,
                        const QDateTime& now, QString* error)
{
    const DataDir keep(dir.path(unusedFolderName(dir, keepFolderName(prefix, now))));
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
