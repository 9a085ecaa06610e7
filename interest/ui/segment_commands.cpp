/*
 * Runs the segment calculator modally and, once it has closed, acts on the exit choice it left: a
 * repayment opens its own dialog and then refreshes the display, and a notice goes through the
 * host's optional callback.
 */
#include "data/session.h"
#include "interest/ui/calculator_commands.h"
#include "interest/ui/repayment_dialog.h"
#include "interest/ui/segment_calculator.h"

void openSegmentCalculator(Session& session, CalculatorHost& host)
{
    SegmentCalculator calculator(session, host.owner);
    calculator.exec();
    switch (calculator.exitChoice()) {
    case SegmentCalculator::Exit::Repayment: {
        RepaymentDialog dialog(session, host.printer, host.owner);
        dialog.exec();
        if (host.refreshDisplay)
            host.refreshDisplay();
        break;
    }
    case SegmentCalculator::Exit::Notice:
        if (host.printNotice)
            host.printNotice();
        break;
    case SegmentCalculator::Exit::Closed:
        break;
    }
}
