#include "data/snapshot_folders.h"

#include "platform/file_ops.h"

QString snapshotFolderName(const QDate& day)
{
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

void takeDailySnapshot(const DataDir& dir, const QDate& today)
{
    if (!files::exists(dir.path(filenames::Ledger)))
        return;
    const QString folder = dir.path(snapshotFolderName(today));
    if (files::exists(folder) || !files::makeDir(folder))
        return;
    const DataDir snapshot(folder);
    for (const QString& name : {filenames::Ledger, filenames::LedgerMemo, filenames::Journal}) {
        if (files::exists(dir.path(name)))
            files::copy(dir.path(name), snapshot.path(name));
    }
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
