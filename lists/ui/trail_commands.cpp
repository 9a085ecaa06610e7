/*
 * Lists the trail of one loan or of a typed period. Both commands refresh a displaced ledger and
 * make it current before the fill, then pass the outcome to showList. askDay serves both ends of
 * the period, and an empty result from it ends the command.
 */
#include "lists/ui/trail_commands.h"

#include "data/session.h"
#include "data/values.h"
#include "lists/list_table.h"
#include "lists/trail_list.h"
#include "lists/ui/list_commands.h"
#include "lists/ui/list_host.h"
#include "platform/clock.h"
#include "platform/prompts.h"

#include <optional>

namespace {

const QString kTitle = QStringLiteral("修改记录");
const QString kBadDate = QStringLiteral("日期无法识别，请按\"20080808\"格式填写");

// A day the officer types; nullopt when they cancel or the text is no date (then said so).
std::optional<QDate> askDay(Session& session, const QString& prompt, const QDate& offered)
{
    const std::optional<QString> text =
        session.prompts().inputText(kTitle, prompt, dateText(offered));
    if (!text)
        return std::nullopt;
    const QDateTime day = textToDate(*text);
    if (isNoDate(day)) {
        session.prompts().message(titles::Hint, kBadDate, PromptIcon::Warning);
        return std::nullopt;
    }
    return day.date();
}

} // namespace

void runLoanTrail(Session& session, ListHost& host)
{
    refreshWhenDisplaced(session, host);
    // Tested after the refresh; a record number of 0 or 1 counts as no loan chosen.
    if (session.currentRecord < 2) {
        session.prompts().message(titles::Hint, traillist::kNoLoan, PromptIcon::Information);
        return;
    }
    QString error;
    // The fill is skipped when the ledger cannot be made current, and showList then gets false.
    const bool filled = listtable::makeLedgerCurrent(session) &&
                        traillist::fillLoanTrail(session, session.currentRecord, &error);
    showList(session, host, filled, error);
}

void runLedgerTrail(Session& session, ListHost& host)
{
    // Read once, so both offers rest on the same day: on 15 August they are 1 August and 15
    // August.
    const QDate today = session.clock().today();
    const std::optional<QDate> from =
        askDay(session, QStringLiteral("请输入起始日期"), QDate(today.year(), today.month(), 1));
    if (!from)
        return;
    const std::optional<QDate> to = askDay(session, QStringLiteral("请输入截止日期"), today);
    if (!to)
        return;
    // Left until both days are read, so that a cancelled or unreadable date leaves the display as
    // it was.
    refreshWhenDisplaced(session, host);
    QString error;
    const bool filled = listtable::makeLedgerCurrent(session) &&
                        traillist::fillLedgerTrail(session, *from, *to, &error);
    showList(session, host, filled, error);
}
