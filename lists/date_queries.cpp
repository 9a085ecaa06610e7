#include "lists/date_queries.h"

#include "data/session.h"
#include "data/values.h"
#include "lists/list_table.h"
#include "lists/query_source.h"
#include "platform/clock.h"
#include "platform/prompts.h"

#include <algorithm>

namespace datequeries {

namespace {

struct CodeInfo
{
    int code;
    const char16_t* prompt;
    bool month;
    const char16_t* field; // the date field, or 备 for the repayment history
    const char16_t* extra; // column 21
};

constexpr CodeInfo kInfo[] = {
    {123, u"请输入贷款发生年份(四位)", false, u"借", u""},
    {456, u"请输入贷款发生年份和月份", true, u"借", u""},
    {234, u"请输入贷款到期年份(四位)", false, u"到", u""},
    {345, u"请输入贷款到期年份和月份", true, u"到", u""},
    {6407, u"请输入还款年份(四位)", false, u"备", u"备"},
    {6409, u"请输还款日期(年四位月两位)", true, u"备", u"备"},
    {567, u"请输入欲查时效年份(四位)", false, u"时", u""},
    {678, u"请输入欲查时效年份和月份", true, u"时", u""},
    {1178, u"请输入欲查时效年份", false, u"保", u""},
    {1278, u"请输入欲查时效年份和月份", true, u"保", u"保"},
};

const CodeInfo* info(int code)
{
    const auto found = std::find_if(std::begin(kInfo), std::end(kInfo),
                                    [code](const CodeInfo& entry) { return entry.code == code; });
    return found == std::end(kInfo) ? nullptr : found;
}

bool isRepaymentHistory(int code)
{
    return code == 6407 || code == 6409;
}

} // namespace

bool isCode(int code)
{
    return info(code) != nullptr;
}

QString prompt(int code)
{
    const CodeInfo* entry = info(code);
    return entry ? QString::fromUtf16(entry->prompt) : QString();
}

bool usesMonth(int code)
{
    const CodeInfo* entry = info(code);
    return entry && entry->month;
}

QString extraField(int code)
{
    const CodeInfo* entry = info(code);
    return entry ? QString::fromUtf16(entry->extra) : QString();
}

bool refreshesFirst(int code, int listMode, bool inResultsSearch)
{
    if (listMode != 2)
        return false;
    return code == 1178 || code == 1278 || !inResultsSearch;
}

Condition condition(const RecordStore& source, int code, int year, int month)
{
    const CodeInfo* entry = info(code);
    if (!entry)
        return [](const RecordStore&) { return false; };
    const querysource::Field field(source, QString::fromUtf16(entry->field));
    // A result copy without the field (a history or guarantee date it did not list) holds no
    // record that could qualify.
    if (!field.exists())
        return [](const RecordStore&) { return false; };
    const bool byMonth = entry->month;

    if (isRepaymentHistory(code)) {
        const QString wanted = byMonth ? QStringLiteral("%1年%2月").arg(year).arg(month)
                                       : QStringLiteral("%1年").arg(year);
        return querysource::withName(source, [field, wanted](const RecordStore& store) {
            return field.text(store).contains(wanted);
        });
    }
    return querysource::withName(source, [field, byMonth, year, month](const RecordStore& store) {
        const QDateTime value = field.date(store);
        if (isNoDate(value))
            return false;
        const QDate date = value.date();
        return date.year() == year && (!byMonth || date.month() == month);
    });
}

bool acceptYear(Session& session, int year)
{
    if (year >= kFirstYear)
        return true;
    session.prompts().message(titles::Hint, QStringLiteral("年份请输入四位数字"),
                              PromptIcon::Information);
    return false;
}

bool fill(Session& session, int year, int month, QString* error)
{
    const int code = session.ListMode;
    if (!querysource::makeCurrent(session))
        return listtable::fail(session, error, QStringLiteral("无法打开要查找的数据表"));
    const Condition wanted = condition(session.store(), code, year, month);
    return querysource::list(session, wanted, extraField(code), error);
}

Condition lendingCondition(const RecordStore& source, LendingPeriod period, const QDate& today)
{
    const querysource::Field loanDate(source, QStringLiteral("借"));
    return querysource::withName(source, [loanDate, period, today](const RecordStore& store) {
        const QDate date = loanDate.date(store).date();
        switch (period) {
        case LendingPeriod::Today:
            return dateText(date) == dateText(today);
        case LendingPeriod::ThisMonth:
            return date.year() == today.year() && date.month() == today.month();
        case LendingPeriod::ThisYear:
            return date.year() == today.year();
        }
        return false;
    });
}

bool fillLendingRecords(Session& session, LendingPeriod period, QString* error)
{
    if (!listtable::makeLedgerCurrent(session))
        return listtable::fail(session, error, QStringLiteral("无法打开贷款台账"));
    const QDate today = session.clock().now().date();
    return querysource::list(session, lendingCondition(session.store(), period, today), QString(),
                             error);
}

} // namespace datequeries
