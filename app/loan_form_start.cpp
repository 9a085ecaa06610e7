#include "app/loan_form_start.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "platform/prompts.h"

namespace {

constexpr int kNewMode = 6;
constexpr int kInsertMode = 116;

const QString kNoLoans = QStringLiteral("资料库中还没有贷户");

} // namespace

FormStart startLoanForm(Session& session, int formMode)
{
    RecordStore& store = session.store();
    if (formMode == kInsertMode) {
        const QString question = QStringLiteral("当前客户是 ") + store.text(ledger::名) +
                                 QStringLiteral(" 您想在此客户前面插入客户吗?");
        if (session.prompts().askYesNo(titles::Question, question, PromptIcon::Question) !=
            YesNo::Yes)
            return FormStart::Nothing;
    }
    if (session.ListMode == 2)
        return FormStart::RefreshOnly;
    if (formMode != kNewMode) {
        const int count = store.recordCount();
        if (count < ledger::kFirstLoan) {
            session.prompts().message(titles::Hint, kNoLoans, PromptIcon::Information);
            return FormStart::Nothing;
        }
        if (session.currentRecord < ledger::kFirstLoan || session.currentRecord > count)
            session.currentRecord = ledger::kFirstLoan;
        store.goTo(session.currentRecord);
    }
    session.FormMode = formMode;
    return FormStart::Open;
}
