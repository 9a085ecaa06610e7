#include "data/session.h"
#include "interest/ui/calculator_commands.h"
#include "platform/prompts.h"

void openMortgageCalculator(Session& session, CalculatorHost&)
{
    session.FormMode = 0;
    session.prompts().message(titles::Hint, QStringLiteral("按揭计算器尚未提供，请以后再试"),
                              PromptIcon::Information);
}
