/*
 * Turns a repayment command into the next step for the caller, which opens the dialog or
 * calculator itself; this code shows nothing but prompts. The checks run in a fixed order: there
 * must be a loan, then the ledger must be the current table, and only then is the loan's mortgage
 * field read and the command told apart. Where the next window needs a mode, it travels in
 * session.FormMode.
 */
#include "interest/repayment_start.h"

#include "data/current_loan_position.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "platform/prompts.h"

namespace {

constexpr int kLedgerDisplaced = 2;

// Principal, Interest and Collection have a mode; the other two give 0, but startRepayment returns
// for both before it calls this.
int formModeOf(RepaymentCommand command)
{
    switch (command) {
    case RepaymentCommand::Principal:
        return 99;
    case RepaymentCommand::Interest:
        return 88;
    case RepaymentCommand::Collection:
        return 77;
    case RepaymentCommand::Mortgage:
    case RepaymentCommand::Compute:
        break;
    }
    return 0;
}

} // namespace

RepaymentStart startRepayment(Session& session, RepaymentCommand command)
{
    RecordStore& store = session.store();
    const bool displaced = session.ListMode == kLedgerDisplaced;
    // While another table is current its position says nothing about the ledger.
    const bool noLoan =
        displaced ? session.currentRecord < ledger::kFirstLoan : !standsOnCurrentLoan(session);
    if (noLoan) {
        // This message has no title of its own.
        session.prompts().message(QString(), repaymentstarttexts::NoLoan, PromptIcon::Information);
        return RepaymentStart::Nothing;
    }
    // Must come before the mortgage field is read: with another table current, the store would not
    // be standing on the loan's record.
    if (displaced)
        return RepaymentStart::RefreshOnly;

    const bool mortgage = store.text(ledger::按揭) == QStringLiteral("是");
    if (command == RepaymentCommand::Compute)
        return RepaymentStart::OpenSegmentCalculator;
    if (command == RepaymentCommand::Mortgage) {
        if (!mortgage) {
            // This message has no title of its own.
            session.prompts().message(QString(), repaymentstarttexts::NotMortgage,
                                      PromptIcon::Information);
            session.FormMode = 1131;
        }
        return RepaymentStart::OpenMortgageCalculator;
    }
    // Only the principal command is diverted; interest and collection on a mortgage loan still go
    // to the dialog.
    if (command == RepaymentCommand::Principal && mortgage) {
        const YesNo early = session.prompts().askYesNo(
            titles::Question, repaymentstarttexts::MortgageQuestion, PromptIcon::Question);
        return early == YesNo::Yes ? RepaymentStart::OpenSegmentCalculator
                                   : RepaymentStart::OpenMortgageCalculator;
    }

    session.FormMode = formModeOf(command);
    return RepaymentStart::OpenDialog;
}
