#pragma once

#include <QString>

class Session;

// The main window's commands that open the repayment dialog.
enum class RepaymentCommand
{
    Principal,  // "&H.归还本金", right-click "归还本金"
    Interest,   // "&J.结付利息", right-click "归还利息"
    Collection, // "&T.通知催收"
    Mortgage,   // "&0.按揭还款"
    Compute,    // "&L.利息计算", right-click "计算利息"
};

enum class RepaymentStart
{
    OpenDialog,             // session.FormMode is set (99, 88 or 77): open the repayment dialog
    OpenSegmentCalculator,  // open the segment interest calculator on the current loan
    OpenMortgageCalculator, // open the mortgage calculator; FormMode 1131 makes it a free one
    RefreshOnly, // the ledger is displaced by another table: run the refresh, post nothing
    Nothing,     // the officer has been told why; nothing more to do
};

// The checks before the dialog or a calculator opens. No current loan (the ledger not standing
// on the loan the main window shows: before its first or after its last record, on the header
// record, or no loan chosen) is told "您还未选中还款客户". For a mortgage loan the principal
// command asks whether this is an early repayment (the segment calculator) or a monthly
// instalment (the mortgage calculator) instead of opening the dialog. "&0.按揭还款" on a loan
// that is not a mortgage loan says "当前客户非按揭贷款" and opens a free mortgage calculator
// (FormMode 1131).
RepaymentStart startRepayment(Session& session, RepaymentCommand command);

namespace repaymentstarttexts {
inline const QString NoLoan = QStringLiteral("您还未选中还款客户");
inline const QString MortgageQuestion =
    QStringLiteral("此户为按揭贷款提前还贷请点 是，按月还款请点 否.");
inline const QString NotMortgage = QStringLiteral("当前客户非按揭贷款");
} // namespace repaymentstarttexts
