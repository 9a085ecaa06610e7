/*
 * Turns a year, a year and month, or a lending period into a condition on one field and lists the
 * records that meet it. A table keyed by code supplies the prompt, the field and the extra column.
 * Conditions resolve the field name against the store they are given, so the listing functions
 * make the searched table current before building one. Date fields are matched by ranges of days,
 * the repayment history by text.
 */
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
    // Also decides in sqlCondition whether the range or the text covers one month or the whole
    // year.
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

// Returns null for a code that is not in the table; callers test for that before using the entry.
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
    // Reached with listMode 2 only. Within results, 1178 still gives true while 567 gives false;
    // outside results both give true.
    return code == 1178 || code == 1278 || !inResultsSearch;
}

namespace {

// The dates of the days from first up to but not including last, whole days.
SqlCondition onDays(const QString& field, const QDate& first, const QDate& last)
{
    // A month such as 13 makes an invalid QDate, and adding a month to it stays invalid, so
    // impossible input finds nothing.
    if (!first.isValid() || !last.isValid())
        return SqlCondition::nothing();
    // March 2012 runs from 1 March 00:00 to 1 April 00:00. Both ends are built in UTC, so no local
    // clock change can shift a day's boundary.
    return SqlCondition::hasDate(field) &&
           SqlCondition::dateIn(field, QDateTime(first, QTime(0, 0), Qt::UTC),
                                QDateTime(last, QTime(0, 0), Qt::UTC));
}

} // namespace

SqlCondition sqlCondition(const RecordStore& source, int code, int year, int month)
{
    const CodeInfo* entry = info(code);
    if (!entry)
        return SqlCondition::nothing();
    const QString field = listtable::sourceFieldName(source, QString::fromUtf16(entry->field));
    // A result copy without the field (a history or guarantee date it did not list) holds no
    // record that could qualify.
    if (field.isEmpty())
        return SqlCondition::nothing();
    const bool byMonth = entry->month;

    SqlCondition wanted;
    if (isRepaymentHistory(code)) {
        // The month goes in without a leading zero, as the history writes it: 2012 and 3 give
        // "2012年3月", where "03" would not match.
        wanted = SqlCondition::textContains(
            field, byMonth ? QStringLiteral("%1年%2月").arg(year).arg(month)
                           : QStringLiteral("%1年").arg(year));
    } else if (byMonth) {
        const QDate first(year, month, 1);
        // addMonths carries over the year end: December 2012 ends at 1 January 2013.
        wanted = onDays(field, first, first.addMonths(1));
    } else {
        wanted = onDays(field, QDate(year, 1, 1), QDate(year + 1, 1, 1));
    }
    return querysource::named(source) && wanted;
}

Condition condition(const RecordStore& source, int code, int year, int month)
{
    // The condition is built once and captured by value, so testing a record does not look up the
    // code or field again. The field name was resolved against source, so the stores tested must
    // use that name too.
    return [wanted = sqlCondition(source, code, year, month)](const RecordStore& store) {
        return wanted.matches(store);
    };
}

bool acceptYear(Session& session, int year)
{
    // fill does not repeat this test, so the caller has to make it first.
    if (year >= kFirstYear)
        return true;
    session.prompts().message(titles::Hint, QStringLiteral("年份请输入四位数字"),
                              PromptIcon::Information);
    return false;
}

bool fill(Session& session, int year, int month, QString* error)
{
    const int code = session.ListMode;
    // Must come before sqlCondition, which takes field names from whichever table is current.
    if (!querysource::makeCurrent(session))
        return listtable::fail(session, error, QStringLiteral("无法打开要查找的数据表"));
    const SqlCondition wanted = sqlCondition(session.store(), code, year, month);
    return querysource::list(session, wanted, extraField(code), error);
}

SqlCondition lendingCondition(const RecordStore& source, LendingPeriod period, const QDate& today)
{
    const QString loanDate = listtable::sourceFieldName(source, QStringLiteral("借"));
    SqlCondition made;
    switch (period) {
    case LendingPeriod::Today:
        made = onDays(loanDate, today, today.addDays(1));
        break;
    case LendingPeriod::ThisMonth: {
        const QDate first(today.year(), today.month(), 1);
        made = onDays(loanDate, first, first.addMonths(1));
        break;
    }
    case LendingPeriod::ThisYear:
        made = onDays(loanDate, QDate(today.year(), 1, 1), QDate(today.year() + 1, 1, 1));
        break;
    }
    return querysource::named(source) && made;
}

bool fillLendingRecords(Session& session, LendingPeriod period, QString* error)
{
    if (!listtable::makeLedgerCurrent(session))
        return listtable::fail(session, error, QStringLiteral("无法打开贷款台账"));
    // The clock is read once, so day, month and year all come from the same moment.
    const QDate today = session.clock().now().date();
    return querysource::list(session, lendingCondition(session.store(), period, today), QString(),
                             error);
}

} // namespace datequeries
