#pragma once

#include "data/data_dir.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class RecordStore;

// The dated snapshot folders of the data directory and the clean-up of scratch tables. None of
// them keeps the officer from working: filing and clean-up ignore failures, and a day's snapshot
// that cannot be made only says why.

// "2012年3月5日": year, month and day without leading zeros.
QString snapshotFolderName(const QDate& day);

// The first start of a day copies the ledger and the journal into a folder named by the day, so
// that the folder keeps the state at the beginning of that day. The ledger is copied through the
// database engine, enciphered with the ledger password: the copy is whole even when the last run
// was killed in the middle of a commit. Does nothing without a ledger or when the day's folder
// exists already. The folder is filled under another name and takes the day's name only when
// every copy succeeded; otherwise nothing is left and the reason is in error, so the next start
// tries again. True when the day's snapshot is there (or there is no ledger).
bool takeDailySnapshot(const DataDir& dir, const QDate& today, QString* error = nullptr);

// Makes the month folders "1" to "12" and moves the snapshot folders of earlier days of the
// current month into the folder of their month. A folder whose name is taken in the month folder
// stays where it is.
void fileSnapshotFolders(const DataDir& dir, const QDate& today);

// Deletes the scratch tables that lists, sorts, searches and the summary leave behind.
void removeScratchFiles(const DataDir& dir);

// Keeps the ledger and the journal as they stand in a new folder of the data directory named by
// prefix with the date and time ("导入表格前2026年8月8日9时5分0秒", and "_2", "_3" … when that name
// is taken), before a command changes many loans at once. The ledger copy is the last committed
// state, keyed with the ledger password. Returns the folder's path, or an empty text with the
// reason in error (no folder is left behind then).
QString keepLedgerState(RecordStore& store, const DataDir& dir, const QString& prefix,
                        const QDateTime& now, QString* error);
