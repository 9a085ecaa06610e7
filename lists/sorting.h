#pragma once

#include "data/record_store.h"

#include <QString>

class Session;

// The items of "&R.数据排序", in menu order ("&1.按金额" … "&22.还款到"); the main window maps its
// menu commands onto them by this order.
enum class SortItem
{
    ByBalance,
    ByAccount,
    ByName,
    ByAddress,
    ByLoanDate,
    ByDueDate,
    ByLimitation,
    ByGuarantee,
    ByExtension,
    ByClass,
    ByMethod,
    ByPurpose,
    ByIndustry,
    ByKind,
    ByNature,
    ByManager,
    ByPrincipalCollected,
    ByInterestCollected,
    ByOldClass,
    ByReminder,
    ByMortgage,
    ByInstalment,
};

namespace sorting {

constexpr int kItemCount = 22;
inline const QString kSortedAlias = QStringLiteral("ddd");
// The progress window's title, and the steps of the work: the sort, the list and its table.
inline const QString kCaption = QStringLiteral("排序");
constexpr int kSteps = 3;

// How an item lists the sorted table.
enum class Listing
{
    Default,    // like the default list
    Guarantee,  // 保 as column 21, ledger field names and password kept
    Extension,  // 展期 as column 21
    Reminder,   // 科 名 金 借 到 约 笔记 only, custom columns
    Instalment, // 第几期 as column 21
};

// The ledger field an item sorts by. Numbers sort by value, dates by date and texts by their
// GBK bytes, so 第几期 (a date written as text) sorts character by character.
QString keyField(SortItem item);
Listing listing(SortItem item);

// A reminder was set: 约 lies in a year after 2001 (a never-set date reads as 1899).
SqlCondition hasReminder();

// With the ledger current in record order: sorts it by the item's key into the sorted table
// "ddd.dd" (replacing an earlier one; the reminder item keeps only loans with a reminder) and
// opens that with the ledger password as the current table under kSortedAlias. The ledger itself
// is not reordered. False with the reason in error.
bool sortLedger(Session& session, SortItem item, QString* error = nullptr);

// sortLedger(), then the item's listing of the sorted table into the list table with the list
// context set: FormMode, ListMode (1278 for the guarantee listing), ExtensionColumn and ListKind.
// All listings but the guarantee one give the fields their display names and make the ledger
// current again. Cancelled through the store's progress, it returns false without a reason; the
// ledger is as it was.
bool fillSortedList(Session& session, SortItem item, QString* error = nullptr);

// After the result list window of a sort has closed: the ledger stays displaced and a search no
// longer runs within the results.
void finishSortedList(Session& session);

} // namespace sorting
