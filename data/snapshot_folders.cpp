#include "data/snapshot_folders.h"

#include "data/record_store.h"
#include "data/table_keys.h"
#include "platform/file_ops.h"

QString snapshotFolderName(const QDate& day)
{
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

namespace {

// The ledger goes through the database engine: a commit that a killed run left half-done in the
// file is rolled back from its journal first, so the copy holds the ledger as last committed,
// under the ledger password. A file the engine cannot read (the backup cipher's form, a damaged
// file) is copied as it lies, together with any journal beside it, from which the copy can still
// be rolled back when it is opened.
void copyLedger(const QString& from, const QString& to)
{
    const QString password =
        RecordStore::isEncrypted(from) ? tablekeys::ledgerPassword() : QString();
    RecordStore store;
    if (store.copyTable(from, password, to, tablekeys::ledgerPassword()))
        return;
    files::copy(from, to);
    const QString journal = from + QStringLiteral("-journal");
    if (files::exists(journal))
        files::copy(journal, to + QStringLiteral("-journal"));
}

} // namespace

void takeDailySnapshot(const DataDir& dir, const QDate& today)
{
    if (!files::exists(dir.path(filenames::Ledger)))
        return;
    const QString folder = dir.path(snapshotFolderName(today));
    if (files::exists(folder))
        return;
    // The folder is filled under another name and renamed when complete: a start cut off half-way
    // leaves no day folder that a later start would take for the day's snapshot.
    const QString filling = folder + QStringLiteral(".tmp");
    if (!files::removeDir(filling) || !files::makeDir(filling))
        return;
    const DataDir snapshot(filling);
    copyLedger(dir.path(filenames::Ledger), snapshot.path(filenames::Ledger));
    for (const QString& name : {filenames::LedgerMemo, filenames::Journal}) {
        if (files::exists(dir.path(name)))
            files::copy(dir.path(name), snapshot.path(name));
    }
    files::rename(filling, folder);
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
