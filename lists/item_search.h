#pragma once

#include <QString>

class Session;

// What the officer typed or selected in the loan form's search mode: the eighteen items that can
// be searched, in the order they are tried. An empty text is an item not used; the two class
// lists and the nature list give the selected item's text (empty when nothing is selected).
struct ItemSearch
{
    QString name;           // 客户名称 → 名: contains
    QString purpose;        // 借款用途 → 用途: contains
    QString amount;         // 借款金额 → 金: equal within 1e-7
    QString loanDate;       // 借款日期 → 借: the same day
    QString limitationDate; // 贷款时效 → 时: the same day
    QString dueDate;        // 到期日期 → 到: the same day
    QString address;        // 客户地址 → 址: contains
    QString account;        // 会计科目 (up to 4 characters) → 科 as decimal text: contains
    QString fiveClass;      // five-level list → 类: equal
    QString fourClass;      // four-level list → 旧类: equal
    QString remarks;        // 其他备注 → 备2: contains; lists 备2 as column 21
    QString method;         // 贷款方式 → 式: contains
    QString guaranteeDate;  // 担保时效 → 保: the guarantee search; lists 保 as column 21
    QString manager;        // 客户经理 → 管: contains
    QString industry;       // 所属行业 → 行: contains
    QString kind;           // 贷款种类 → 种: contains
    QString nature;         // 客户性质 list → 性: contains the item's text
    QString assets;         // 抵债资产 → 产: contains
};

// The item search of the loan form ("查    呀") over the ledger, or, with InResultsSearch set,
// over the scratch table "lsk.qmv" that holds a copy of the results last shown.
namespace itemsearch {

constexpr int kFormMode = 9999;          // the loan form in search mode
constexpr int kGuaranteeListMode = 1178; // column 21 holds guarantee dates
// The progress window's title; the search is one step.
inline const QString kCaption = QStringLiteral("项目查找");

enum class Outcome
{
    Listed,         // the list table holds the result: open the result list window
    EmptyRemarks,   // within results 其他备注 is not searched: empty it and list nothing
    EmptyGuarantee, // within results 担保时效 is not searched: empty it and list nothing
    Failed,         // the error says why; the ledger counts as displaced
};

// Runs the search. Each used item is a condition; as each running condition replaces the list
// table, the last used item in the order of ItemSearch decides the list, so only that one is
// copied. Texts are compared ignoring case; typed dates are read by textToDate, typed amounts
// by textToNumber. Dates compare by calendar day, whatever time of day is stored with them.
// Records without a name (the ledger's header record) are never listed.
//
// The guarantee search (over the ledger only) lists the loans with a balance (金 not 0) whose
// method does not contain "信用" and whose 保 lies on or before the typed date; a loan without a
// guarantee date counts as run out.
//
// The list table gets the standard 20 columns under their list names, with 备2 (remarks) or 保
// (guarantee) as column 21. A used 其他备注 sets RemarksColumn and sets ListMode to 0; a used
// 担保时效 sets ListMode to 1178; a list made clears ExtensionColumn. With no item used nothing
// is copied: the list table keeps what it holds, or becomes an empty list when there is none. The
// ledger is current again afterwards, except when the search stopped within results (the scratch
// table stays current for the next try). Cancelled through the store's progress, it fails and the
// list table is as it was.
Outcome run(Session& session, const ItemSearch& search, QString* error = nullptr);

// "在结果中查": copies the list table into the scratch table "lsk.qmv" (keyed with the ledger
// password) and makes it the current table in place of the ledger; sets InResultsSearch,
// ListMode 2, RangeMode 2 and FormMode 9999. The list table itself is left for its window to
// delete. False with the reason in error when the copy failed; nothing is set then.
bool startWithinResults(Session& session, QString* error = nullptr);

} // namespace itemsearch
