#include "app/loan_form_start.h"

#include "data/current_loan_position.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "platform/prompts.h"

namespace {

constexpr int kNewMode = 6;
constexpr int kInsertMode = 116;

const QString kNoLoans = QStringLiteral("资料库中还没有贷户");
const QString kNoLoanChosen = QStringLiteral("未选中客户");

} // namespace

FormStart startLoanForm(Session& session, int formMode)
{
    RecordStore& store = session.store();
    // The form acts on the loan the main window shows; with the ledger elsewhere (the header
    // record, where the third reminder step leaves it) there is none. A displaced ledger is
    // brought back by the refresh below instead.
    if (formMode != kNewMode && session.ListMode != 2 && !standsOnCurrentLoan(session)) {
        const bool noLoans = store.recordCount() < ledger::kFirstLoan;
        session.prompts().message(noLoans ? titles::Hint : QString(),
                                  noLoans ? kNoLoans : kNoLoanChosen, PromptIcon::Information);
        return FormStart::Nothing;
    }
    if (formMode == kInsertMode) {
        const QString question = QStringLiteral("当前客户是 ") + store.text(ledger::名) +
                                 QStringLiteral(" 您想在此客户前面插入客户吗?");
        if (session.prompts().askYesNo(titles::Question, question, PromptIcon::Question) !=
            YesNo::Yes)
            return FormStart::Nothing;
    }
    if (session.ListMode == 2)
        return FormStart::RefreshOnly;
    session.FormMode = formMode;
    return FormStart::Open;
}
