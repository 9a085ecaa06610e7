#include "interest/repayment_start.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "platform/prompts.h"

namespace {

constexpr int kLedgerDisplaced = 2;

int formModeOf(RepaymentCommand command)
{
    switch (command) {
    case RepaymentCommand::Principal:
        return 99;
    case RepaymentCommand::Interest:
        return 88;
    case RepaymentCommand::Collection:
        return 77;
    }
    return 0;
}

} // namespace

RepaymentStart startRepayment(Session& session, RepaymentCommand command)
{
    RecordStore& store = session.store();
    const bool displaced = session.ListMode == kLedgerDisplaced;
    // While another table is current its position says nothing about the ledger.
    const bool noLoan = session.currentRecord < ledger::kFirstLoan ||
                        (!displaced && (store.isBeforeFirst() || store.isAfterLast()));
    if (noLoan) {
        // This message has no title of its own.
        session.prompts().message(QString(), repaymentstarttexts::NoLoan, PromptIcon::Information);
        return RepaymentStart::Nothing;
    }
    if (displaced)
        return RepaymentStart::RefreshOnly;

    if (command == RepaymentCommand::Principal &&
        store.text(ledger::按揭) == QStringLiteral("是")) {
        const YesNo early = session.prompts().askYesNo(
            titles::Question, repaymentstarttexts::MortgageQuestion, PromptIcon::Question);
        session.prompts().message(titles::Hint,
                                  early == YesNo::Yes ? repaymentstarttexts::NoSegmentCalculator
                                                      : repaymentstarttexts::NoMortgageCalculator,
                                  PromptIcon::Information);
        return RepaymentStart::Nothing;
    }

    session.FormMode = formModeOf(command);
    return RepaymentStart::OpenDialog;
}
