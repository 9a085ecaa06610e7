/*
 * Runs the mortgage calculator, on the ledger's current loan or as a free one, and then the
 * repayment dialog if the officer chose to repay; only after that dialog has closed is the host's
 * display refreshed.
 */
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "interest/mortgage_schedule.h"
#include "interest/ui/calculator_commands.h"
#include "interest/ui/mortgage_calculator.h"
#include "interest/ui/repayment_dialog.h"
#include "platform/prompts.h"

void openMortgageCalculator(Session& session, CalculatorHost& host)
{
    std::optional<MortgageLoan> loan;
    // Mode 1131 skips the ledger altogether, so the loan stays empty and the calculator opens as a
    // free one.
    if (session.FormMode != 1131) {
        const RecordStore& store = session.store();
        if (store.recordNumber() < ledger::kFirstLoan || store.isAfterLast()) {
            // This message has no title of its own.
            session.prompts().message(QString(), mortgagetexts::NoLoan, PromptIcon::Information);
            return;
        }
        loan = readMortgageLoan(store);
    }

    // Copied out of the calculator, which is destroyed at the end of the block, before the
    // repayment dialog opens.
    bool repay = false;
    {
        MortgageCalculator calculator(session, loan, host.owner);
        calculator.exec();
        repay = calculator.repaymentChosen();
    }
    if (!repay)
        return;
    RepaymentDialog dialog(session, host.printer, host.owner);
    dialog.exec();
    if (host.refreshDisplay)
        host.refreshDisplay();
}
