#pragma once

#include "loans/loan_entry.h"

#include <QVariant>
#include <QVector>

struct LoanPhotos;
class ReceiptPrinter;
class Session;

// The values of a new loan's record, fields 1 to 44 in order, as "确认添加" stores them: the
// form's texts converted by the value conventions (dates by textToDate, amounts and rates by
// textToNumber, the account number truncated), 原金 the amount, 按揭 "是" or else "否", the
// photographs as given; the fields the form does not fill blank.
QVector<QVariant> newLoanValues(const LoanEntry& entry, const LoanPhotos& photos);

// The loan form's three actions. Each talks to the officer through the session's prompts with
// the program's exact messages, and stores everything it writes in one transaction of the record
// store: a failure or a kill leaves the ledger as it was before the action.

// What "确认添加" did; the form decides from it what to empty, where the focus goes and whether
// it closes.
enum class AddOutcome
{
    MissingId,           // nothing stored, boxes kept
    Blacklisted,         // nothing stored, boxes kept
    MissingNameOrAmount, // nothing stored, boxes kept, focus in the empty one of the two
    UnregisteredVillage, // nothing stored, boxes kept; the caller opens village registration
    Refused,             // the store refused the record: nothing stored, boxes emptied
    Added,           // "添加成功!" shown, header stamped: boxes emptied, focus in 客户名称
    AddedAndPrinted, // automatic printing: receipt printed, header stamped; the form closes
};

// "确认添加" in new mode (session.FormMode 6: the loan goes to the end of the ledger) or insert
// mode (116: the loan becomes record session.currentRecord and every loan from there moves one
// down; session.currentRecord then names the loan before which it stands, one further down).
// The entry's dates are read with the text-to-date conversion; photos come from
// session.loanPhotos, which are emptied once stored. printer may be null when automatic printing
// is off.
AddOutcome addLoan(Session& session, const LoanEntry& entry, ReceiptPrinter* printer);

enum class ModifyOutcome
{
    UnregisteredVillage, // record unchanged; the caller opens village registration
    Failed,              // "修改失败，请重试": record unchanged, focus in 客户名称
    Modified,            // "修改成功!": the caller sets its ledger-changed flag
};

// "确认修改" on the ledger's current record: the 23 values of the form, the rate table, and the
// photos waiting in session.loanPhotos (each only when picked; emptied once stored). 按揭,
// 还款方式 and 原金 stay as they are.
ModifyOutcome modifyLoan(Session& session, const LoanEntry& entry);

// "确认删除" on the ledger's current record: asks "真的要删?" and on Yes removes the loan (the
// later loans move up), says "已删除!" and stamps the header; on No says "没有删除". Returns
// true when the loan was removed. The caller closes the form and refreshes the display in both
// cases.
bool deleteLoan(Session& session);
