#pragma once

#include "data/data_dir.h"
#include "data/record_store.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>

// The ledger: table "lnbk.qmv" under alias "lnbk", protected by the ledger password. Record 1 is
// the header record (blacklist in 笔记, last change time in 本息日, login check text in 址);
// records 2… are loans.
namespace ledger {

// Field numbers, named by the stored field names. (Hidden from moc, whose parser does not take
// identifiers outside ASCII.)
#ifndef Q_MOC_RUN
enum Field : int
{
    名 = 1,   // customer name
    址,       // address; in the header record the login check text
    金,       // outstanding balance
    借,       // loan date
    到,       // due date
    时,       // limitation date
    息,       // interest settled total
    止,       // interest-settled-to date
    科,       // account number
    类,       // five-level class
    jl,       // forecast interest (scratch)
    b,        // principal collected this year
    备,       // repayment history
    x,        // interest collected this year
    备2,      // remarks
    笔记,     // notes; in the header record the blacklist
    约,       // reminder date
    式,       // loan method
    保,       // guarantee limitation date
    管,       // manager
    还时,     // last principal repayment time (month bucket)
    b2,       // principal repaid this month
    x2,       // interest paid this month
    还息时,   // last interest payment time (month bucket)
    展期,     // extension date
    行,       // industry
    种,       // loan kind
    性,       // customer nature: 个体 or 集体
    产,       // foreclosed assets
    身号,     // ID number
    用途,     // purpose
    本日本,   // principal repaid today
    本日,     // day of last principal repayment
    本日息,   // interest paid today
    本息日,   // day of last interest payment; in the header record the last change time
    电话,     // telephone
    利率,     // initial monthly rate in per mille
    旧类,     // four-level class
    相片1,    // customer photo
    相片2,    // guarantor photo
    sjy,      // rate table name
    按揭,     // mortgage flag: 是 or 否
    原金,     // granted amount
    还款方式, // mortgage repayment method
    第几期,   // paid-to date of a mortgage, as text
    提前还日, // early repayment date, as text
};
#endif

constexpr int kFieldCount = 46;
constexpr int kHeaderRecord = 1;
constexpr int kFirstLoan = 2;

inline const QString kAlias = QStringLiteral("lnbk");
inline const QString kFileName = QStringLiteral("lnbk.qmv");
inline const QString kUpgradeFileName = QStringLiteral("lnbk2.qmv");
inline const QString kCreateFailedMessage = QStringLiteral("创建数据库失败，请重试");

// The 46 field definitions in order.
const QVector<FieldDef>& fieldDefs();

// Closes all tables and opens the ledger in dataDir under "lnbk" with the ledger password; the
// ledger becomes current at record 1.
bool open(RecordStore& store, const QString& dataDir);

// Opens the ledger, creating it when it is missing and upgrading one with fewer than 46 fields:
// the new ledger is built beside the old one as "lnbk2.qmv" (a blank header record, then every
// record with a non-empty 名, fields matched by name) and renamed over it only when complete, so
// a failure at any step leaves the old ledger as it was. On failure the caller shows
// kCreateFailedMessage; lastError() of the store says why.
bool openOrCreate(RecordStore& store, const QString& dataDir);

// Opens the ledger of dir under "lnbk" in whatever form a login, an import or a restore finds
// it. A file without a table password is first taken to be in the backup cipher's form:
// deciphered in memory with the backup key and written back keyed with the ledger password; a
// file that then carries the ledger password is opened with it, otherwise it is opened plainly
// and given the ledger password. Other open tables stay open; the ledger becomes current at
// record 1. False with the reason in error.
bool openInAnyForm(RecordStore& store, const DataDir& dir, QString* error);

// Before a command rewrites the whole ledger (the current table): the engine's quick check of
// its file, so that a damaged ledger is neither rewritten nor copied aside as if it were sound.
// True when it is whole; otherwise false with the officer's text in *message: the ledger is
// damaged, what the check found, and "数据恢复" as the way back. Changes nothing either way.
bool checkBeforeRewrite(const RecordStore& store, QString* message);

// Sets the header record's 本息日 to now and goes back to the record that was current.
bool stampHeader(RecordStore& store, const QDateTime& now);

// Calls visit with each loan current, from record 2 to the last; stops early when visit
// returns false.
void forEachLoan(RecordStore& store, const std::function<bool()>& visit);

} // namespace ledger
