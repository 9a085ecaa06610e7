#pragma once

#include <QString>

class RecordStore;

// What the loan form holds: the text of every box and the selected item text of every drop-down
// list (empty when nothing is selected), as typed or shown. The actions read it, convert it to
// the ledger's values and store it; the form fills its boxes from it. The photographs are not
// part of it: they wait in the session's loan photos until a loan is stored with them.
struct LoanEntry
{
    QString name;            // 客户名称 → 名
    QString address;         // 客户地址 → 址
    QString account;         // 会计科目 (subject code, or the account number) → 科
    QString amount;          // 借款金额 → 金 (and 原金 when adding)
    QString loanDate;        // 借款日期 → 借
    QString dueDate;         // 到期日期 → 到
    QString extensionDate;   // 展期日期 → 展期
    QString settledTo;       // 息止日期 → 止
    QString limitationDate;  // 贷款时效 → 时
    QString guaranteeDate;   // 担保时效 → 保
    QString fiveClass;       // 贷款形态 (五级) → 类
    QString fourClass;       // (四级) → 旧类
    QString mortgage;        // 按揭: "是" or "否"
    QString rate;            // 原始利率, per mille a month → 利率
    QString rateTable;       // the rate-table holder → sjy
    QString repaymentMethod; // 还款方式
    QString purpose;         // 借款用途 → 用途
    QString method;          // 贷款方式 → 式
    QString nature;          // 客户性质 → 性
    QString kind;            // 贷款种类 → 种
    QString industry;        // 所属行业 → 行
    QString assets;          // 抵债资产 → 产
    QString manager;         // 客户经理 → 管
    QString remarks;         // 其他备注 → 备2
    QString idNumber;        // 身份证号 → 身号
    QString phone;           // 电话号码 → 电话
};

// The current record of the store as the form shows it: numbers as number texts, dates as date
// texts (2008年8月8日), the rate table's name; the mortgage fields are left empty, as the form
// does not show them.
LoanEntry loanEntryOf(const RecordStore& store);
