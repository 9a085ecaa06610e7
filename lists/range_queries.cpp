#include "lists/range_queries.h"

#include "data/session.h"
#include "data/values.h"
#include "lists/list_table.h"
#include "lists/query_source.h"
#include "platform/prompts.h"

#include <algorithm>

namespace rangequeries {

namespace {

constexpr int kBalance = 88;
constexpr int kLoanDate = 99;
constexpr int kTerm = 1999;
constexpr int kDueDate = 199;
constexpr int kBalanceAndDate = 66;
constexpr int kLimitation = 1799;

// lower < value ≤ upper, each by more than the tolerance.
bool inRange(double value, double lower, double upper)
{
    return greaterThan(value, lower) && !greaterThan(value, upper);
}

struct DateRange
{
    QDateTime from;
    QDateTime to;
    bool contains(const QDateTime& value) const
    {
        if (isNoDate(value))
            return false;
        return greaterThan(daysBetween(value, from), 0.0) &&
               !greaterThan(daysBetween(value, to), 0.0);
    }
};

struct NumberRange
{
    double from = 0.0;
    double to = 0.0;
    bool contains(double value) const { return inRange(value, from, to); }
};

DateRange dates(const QString& from, const QString& to)
{
    return {textToDate(from), textToDate(to)};
}

NumberRange numbers(const QString& from, const QString& to)
{
    return {textToNumber(from), textToNumber(to)};
}

Condition dateCondition(const RecordStore& source, const QString& ledgerField,
                        const DateRange& range)
{
    const querysource::Field field(source, ledgerField);
    return [field, range](const RecordStore& store) { return range.contains(field.date(store)); };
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
    default:
        return BoxKind::Date;
    }
}

bool hasSecondPair(int code)
{
    return code == kBalanceAndDate;
}

Condition condition(const RecordStore& source, int code, const Boxes& boxes, bool inResults)
{
    Condition test;
    switch (code) {
    case kBalance: {
        const querysource::Field balance(source, QStringLiteral("金"));
        const NumberRange range = numbers(boxes.from, boxes.to);
        test = [balance, range](const RecordStore& store) {
            return range.contains(balance.number(store));
        };
        break;
    }
    case kLoanDate:
        test = dateCondition(source, QStringLiteral("借"), dates(boxes.from, boxes.to));
        break;
    case kTerm: {
        const querysource::Field loanDate(source, QStringLiteral("借"));
        const querysource::Field dueDate(source, QStringLiteral("到"));
        const NumberRange range = numbers(boxes.from, boxes.to);
        test = [loanDate, dueDate, range](const RecordStore& store) {
            return range.contains(daysBetween(dueDate.date(store), loanDate.date(store)));
        };
        break;
    }
    case kDueDate:
        test = dateCondition(source, inResults ? QStringLiteral("到") : QStringLiteral("展期"),
                             dates(boxes.from, boxes.to));
        break;
    case kBalanceAndDate: {
        const Condition onDate =
            dateCondition(source, QStringLiteral("借"), dates(boxes.from, boxes.to));
        const querysource::Field balance(source, QStringLiteral("金"));
        const NumberRange amounts = numbers(boxes.secondFrom, boxes.secondTo);
        test = [onDate, balance, amounts](const RecordStore& store) {
            return onDate(store) && amounts.contains(balance.number(store));
        };
        break;
    }
    case kLimitation:
        test = dateCondition(source, QStringLiteral("时"), dates(boxes.from, boxes.to));
        break;
    default:
        return [](const RecordStore&) { return false; };
    }
    return querysource::withName(source, test);
}

bool mayRun(const Session& session)
{
    return session.ListMode != 2 || session.InResultsSearch;
}

bool fill(Session& session, const Boxes& boxes, QString* error)
{
    const int code = session.RangeMode;
    const bool inResults = session.InResultsSearch;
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
    const Condition wanted = condition(session.store(), code, boxes, inResults);
    // The extension dates the loans were chosen by are shown beside them.
    if (!querysource::list(session, wanted, byExtension ? QStringLiteral("展期") : QString(),
                           error))
        return false;
    if (byExtension) {
        session.ExtensionColumn = true;
        session.ListMode = 0;
    }
    return true;
}

} // namespace rangequeries
