/*
 * Turns a query code and the typed boxes into a condition, and lists the records that meet it.
 * fill drives the path: it makes the searched table current, asks sqlCondition for a form the
 * engine can evaluate, and falls back on condition's record-by-record test when there is none.
 * Both forms resolve field names against the table they are given, so that table must be current
 * before either is built.
 */
#include "lists/range_queries.h"

#include "data/session.h"
#include "data/values.h"
#include "lists/list_table.h"
#include "lists/query_source.h"
#include "platform/prompts.h"

#include <algorithm>
#include <optional>

namespace rangequeries {

namespace {

// The same codes stand in kCodes, which isCode searches. A new code needs a case in the switches
// below as well: without one it gets an empty prompt, date boxes and a condition that matches
// nothing.
constexpr int kBalance = 88;
constexpr int kLoanDate = 99;
constexpr int kTerm = 1999;
constexpr int kDueDate = 199;
constexpr int kBalanceAndDate = 66;
constexpr int kLimitation = 1799;

// lower < value ≤ upper, each by more than the tolerance.
bool inRange(double value, double lower, double upper)
{
    // For the range 100 to 200, 100 fails the first test, 100.5 passes both, and 200 passes
    // because it is not greater than the upper bound. Bounds typed in reverse order match nothing.
    return greaterThan(value, lower) && !greaterThan(value, upper);
}

struct NumberRange
{
    double from = 0.0;
    double to = 0.0;
    bool contains(double value) const { return inRange(value, from, to); }
};

NumberRange numbers(const QString& from, const QString& to)
{
    return {textToNumber(from), textToNumber(to)};
}

// The start of the day after value's.
QDateTime nextDay(const QDateTime& value)
{
    return QDateTime(value.date().addDays(1), QTime(0, 0), Qt::UTC);
}

// A date on a day after from's and on or before to's, that is a date. Dates compare by calendar
// day: a posting stores the limitation date with the time of day it was made, which must neither
// carry a loan out of the range's last day nor into its first.
SqlCondition dateRange(const RecordStore& source, const QString& ledgerField, const QString& from,
                       const QString& to)
{
    const QString field = listtable::sourceFieldName(source, ledgerField);
    // Moving both bounds on by a day turns "after the first day, through the last" into a span
    // between two midnights. Boxes 20080801 and 20080831 give 2 August 0:00 and 1 September 0:00:
    // 1 August 17:30 stays out and 31 August 17:30 is in.
    return SqlCondition::hasDate(field) &&
           SqlCondition::dateIn(field, nextDay(textToDate(from)), nextDay(textToDate(to)));
}

SqlCondition numberRange(const RecordStore& source, const QString& ledgerField, const QString& from,
                         const QString& to)
{
    const QString field = listtable::sourceFieldName(source, ledgerField);
    const NumberRange range = numbers(from, to);
    // The two halves of inRange, put as engine conditions. With the first box empty and 5000 in
    // the second, balances above 0 and up to 5000 match, so settled loans with balance 0 stay out.
    return SqlCondition::numberAbove(field, range.from) &&
           SqlCondition::numberAtMost(field, range.to);
}

} // namespace

bool isCode(int code)
{
    return std::find(kCodes.begin(), kCodes.end(), code) != kCodes.end();
}

QString prompt(int code)
{
    switch (code) {
    case kBalance:
        return QStringLiteral("请输入欲查贷款金额区间数");
    case kLoanDate:
    case kBalanceAndDate:
        return QStringLiteral("请输入欲查借款日期区间");
    case kTerm:
        return QStringLiteral("请输入欲查贷款期限天数区间");
    case kDueDate:
        return QStringLiteral("请输入欲查到期(展期)日期区间");
    case kLimitation:
        return QStringLiteral("请输入欲查贷款时效日期区间");
    default:
        return {};
    }
}

BoxKind firstPairKind(int code)
{
    switch (code) {
    case kBalance:
        return BoxKind::Amount;
    case kTerm:
        return BoxKind::Days;
    // Code 66 lands here too: its first pair holds dates, and its amounts come from the second
    // pair.
    default:
        return BoxKind::Date;
    }
}

bool hasSecondPair(int code)
{
    return code == kBalanceAndDate;
}

std::optional<SqlCondition> sqlCondition(const RecordStore& source, int code, const Boxes& boxes,
                                         bool inResults)
{
    SqlCondition test;
    switch (code) {
    case kBalance:
        test = numberRange(source, QStringLiteral("金"), boxes.from, boxes.to);
        break;
    case kLoanDate:
        test = dateRange(source, QStringLiteral("借"), boxes.from, boxes.to);
        break;
    case kTerm:
        // No value means "test this record by record" and sends fill to condition, unlike the
        // default case below, which is a real condition.
        return std::nullopt;
    case kDueDate:
        test = dateRange(source, inResults ? QStringLiteral("到") : QStringLiteral("展期"),
                         boxes.from, boxes.to);
        break;
    case kBalanceAndDate:
        test = dateRange(source, QStringLiteral("借"), boxes.from, boxes.to) &&
               numberRange(source, QStringLiteral("金"), boxes.secondFrom, boxes.secondTo);
        break;
    case kLimitation:
        test = dateRange(source, QStringLiteral("时"), boxes.from, boxes.to);
        break;
    default:
        // Returning no value here would make condition treat an unknown code as the term query.
        return SqlCondition::nothing();
    }
    // The name test is joined once for all the cases above; the term query gets it from withName
    // instead.
    return querysource::named(source) && test;
}

Condition condition(const RecordStore& source, int code, const Boxes& boxes, bool inResults)
{
    // Wrapping the engine's condition keeps one definition of each range for both forms. It is
    // copied into the function because the optional ends with this block.
    if (const auto wanted = sqlCondition(source, code, boxes, inResults))
        return [wanted = *wanted](const RecordStore& store) { return wanted.matches(store); };
    // The term is the days between two fields, which the engine cannot compare as the value
    // conventions do.
    const querysource::Field loanDate(source, QStringLiteral("借"));
    const querysource::Field dueDate(source, QStringLiteral("到"));
    const NumberRange range = numbers(boxes.from, boxes.to);
    return querysource::withName(source, [loanDate, dueDate, range](const RecordStore& store) {
        // Taking date() first drops the time of day. A loan from 1 March 2008 to 1 March 2009 has
        // a term of 365 days: it is in the range 364 to 365 but not in 365 to 730. A due date
        // before the loan date gives a negative term.
        return range.contains(
            double(loanDate.date(store).date().daysTo(dueDate.date(store).date())));
    });
}

bool mayRun(const Session& session)
{
    return session.ListMode != 2 || session.InResultsSearch;
}

bool fill(Session& session, const Boxes& boxes, QString* error)
{
    const int code = session.RangeMode;
    const bool inResults = session.InResultsSearch;
    // Only 199 on the ledger compares 展期. The extra column and the session changes at the end
    // depend on this flag, so they stay in step with the field that sqlCondition picks.
    const bool byExtension = code == kDueDate && !inResults;
    if (code == kDueDate) {
        session.prompts().message(
            QString(),
            inResults ? QStringLiteral("本次连续查找以原始到期日为准,不包括展期日特此说明")
                      : QStringLiteral("本次查找以展期日为准,特此说明"),
            PromptIcon::Information);
    }
    if (!querysource::makeCurrent(session))
        return listtable::fail(session, error, QStringLiteral("无法打开要查找的数据表"));
    // The extension dates the loans were chosen by are shown beside them.
    const QString extra = byExtension ? QStringLiteral("展期") : QString();
    const auto inEngine = sqlCondition(session.store(), code, boxes, inResults);
    const bool listed =
        inEngine ? querysource::list(session, *inEngine, extra, error)
                 : querysource::list(session, condition(session.store(), code, boxes, inResults),
                                     extra, error);
    // A failed listing returns before the session is touched, so ExtensionColumn is set only once
    // the list has been made with 展期 in it.
    if (!listed)
        return false;
    if (byExtension) {
        session.ExtensionColumn = true;
        session.ListMode = 0;
    }
    return true;
}

} // namespace rangequeries
