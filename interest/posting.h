#pragma once

#include <QDateTime>
#include <QString>

class RecordStore;
class ReceiptPrinter;
class Session;

// The four boxes of the repayment dialog, as typed. A box counts as given when its text is not
// empty; amounts are read by their leading number, dates by the program's text-to-date rule.
struct RepaymentBoxes
{
    QString principal; // "还本": principal repaid now, yuan
    QString interest;  // "结息": interest paid now, yuan
    QString collection; // "催收日或协议最后还款日期": collection visit or agreed last repayment
    QString settledTo; // "利息结止日期": the new interest-settled-to date
};

enum class PostingOutcome
{
    Refused,         // interest without a settled-to date, or a box that cannot be read
    MoneyPosted,     // principal and/or interest posted ("记账结束")
    CollectionNoted, // a collection date without money ("时效已调整")
    NothingDone,     // all four boxes empty ("不好意思，我什么也没做")
    SettledToOnly,   // only the settled-to date ("已记录")
    Failed,          // the ledger could not be written: nothing is posted
};

// After a refusal or a failed write the dialog stays open so the officer can correct or retry;
// after every other outcome it closes.
bool closesDialog(PostingOutcome outcome);

// Whether payments posted in this opening of the dialog may move the current loan's limitation
// date 时: true when 时 lies no later than 730 days after now (a 时 never set counts as long
// past). Computed once when the dialog opens.
bool limitationFlag(const RecordStore& store, const QDateTime& now);

// Posts the boxes to the ledger's current record (the loan shown in the main window).
//
// A collection date d moves 时 to d + 2 years when 时 is not later than 730 days after d.
// Interest I adds to 息 and x and to the month (x2/还息时) and day (本日息/本息日) buckets;
// principal P takes P off 金 and adds to b and to the buckets b2/还时 and 本日本/本日. Either
// payment moves 时 to now + 2 years when limitationFlag is set. The first money posting starts
// 备 with "原贷金额：<balance before>元"; every money posting appends its line to 备, and its
// entry to the journal. A collection without money appends "已催收。 <date>" to 笔记. For a
// mortgage loan, a money posting from the mortgage calculator (FormMode 9291) stores the
// instalment's date text in 第几期; any other posting re-sets 原金 to the new balance and
// 提前还日 to 第几期. With all four boxes empty nothing is written at all.
//
// All fields of the loan, its entry in the ledger's trail, the header record's change time and
// the journal entry, recorded as
// pending in the ledger, are written in one transaction; the entry is appended to the journal
// only after the commit, so a failed write leaves neither, and an entry a kill kept from the
// journal is appended at the next start (see pending_journal.h). The
// officer is told the outcome through session.prompts(). With session.autoPrint and a printer,
// a money posting fills the repayment receipt's cells and prints it. session.currentRecord is
// set to the loan's record number after every outcome but a refusal or failure.
PostingOutcome postRepayment(Session& session, const RepaymentBoxes& boxes, bool limitationFlag,
                             ReceiptPrinter* printer);

// The posting's command as the ledger's trail names it: a mortgage instalment paid through the
// mortgage calculator, a repayment of principal (with or without interest), a payment of
// interest, a collection visit, or a settled-to date alone.
QString postingCommand(const RepaymentBoxes& boxes, bool mortgageInstalment);

namespace postingcommands {
inline const QString Principal = QStringLiteral("还本记帐");
inline const QString Interest = QStringLiteral("付息记帐");
inline const QString Mortgage = QStringLiteral("按揭还款");
inline const QString Collection = QStringLiteral("通知催收");
inline const QString SettledTo = QStringLiteral("利息结止");
} // namespace postingcommands

// Fixed texts the officer may see.
namespace postingtexts {
inline const QString NeedSettledTo = QStringLiteral("该户已付利息，请输入利息结止日期");
inline const QString Posted = QStringLiteral("记账结束");
inline const QString LimitationAdjusted = QStringLiteral("时效已调整");
inline const QString NothingDone = QStringLiteral("不好意思，我什么也没做");
inline const QString Recorded = QStringLiteral("已记录");
inline const QString BadDate = QStringLiteral("日期无法识别，请按\"20080808\"格式填写");
inline const QString BadAmount = QStringLiteral("金额无法识别，请填写数字");
inline const QString WriteFailed = QStringLiteral("记账失败，请重试");
inline const QString JournalFailed =
    QStringLiteral("本次还款已记入台账，但未能写入还款流水账 liushui.txt：");
} // namespace postingtexts
