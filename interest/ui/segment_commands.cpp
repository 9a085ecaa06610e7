#include "data/session.h"
#include "interest/ui/calculator_commands.h"
#include "platform/prompts.h"

void openSegmentCalculator(Session& session, CalculatorHost&)
{
    session.prompts().message(titles::Hint, QStringLiteral("分段利息计算器尚未提供，请以后再试"),
                              PromptIcon::Information);
}
