#pragma once

#include <functional>

class QWidget;
class ReceiptPrinter;
class Session;

// What the two calculators need of the main window, handed in by it.
struct CalculatorHost
{
    QWidget* owner = nullptr;
    // The print grid from which a posting's receipt is printed.
    ReceiptPrinter* printer = nullptr;
    // "&C.刷新显示", run after a posting.
    std::function<void()> refreshDisplay;
    // The collection notice for the current loan ("&1.一户"); with FormMode 15717 its request
    // names the segment calculator's running total.
    std::function<void()> printNotice;
};

// The segment interest calculator on the current loan of the ledger, modal over the main window;
// its "开始还款记帐" goes on into the repayment dialog and "打印催收通知" into the notice.
void openSegmentCalculator(Session& session, CalculatorHost& host);

// The mortgage calculator: the current loan's schedule, or a free calculator when FormMode is
// 1131 (reset to 0 on opening). Its "还款" goes on into the repayment dialog.
void openMortgageCalculator(Session& session, CalculatorHost& host);
