#pragma once

#include <QString>

class Session;

// The main window's commands that open the repayment dialog.
enum class RepaymentCommand
{
    Principal,  // "&H.归还本金", right-click "归还本金"
    Interest,   // "&J.结付利息", right-click "归还利息"
    Collection, // "&T.通知催收"
};

enum class RepaymentStart
{
    OpenDialog,  // session.FormMode is set (99, 88 or 77): open the repayment dialog
    RefreshOnly, // the ledger is displaced by another table: run the refresh, post nothing
    Nothing,     // the officer has been told why; nothing more to do
};

// The checks before the dialog opens. No current loan (the ledger before its first or after its
// last record, or no loan chosen) is told "您还未选中还款客户". For a mortgage loan the principal
// command asks whether this is an early repayment (the segment calculator) or a monthly
// instalment (the mortgage calculator) instead of opening the dialog.
RepaymentStart startRepayment(Session& session, RepaymentCommand command);

namespace repaymentstarttexts {
inline const QString NoLoan = QStringLiteral("您还未选中还款客户");
inline const QString MortgageQuestion =
    QStringLiteral("此户为按揭贷款提前还贷请点 是，按月还款请点 否.");
inline const QString NoSegmentCalculator = QStringLiteral("分段利息计算器尚未提供，请以后再试");
inline const QString NoMortgageCalculator = QStringLiteral("按揭计算器尚未提供，请以后再试");
} // namespace repaymentstarttexts
