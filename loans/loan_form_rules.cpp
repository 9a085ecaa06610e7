/*
 * Holds the rules by which the loan form fills in or checks values: derived dates, account
 * numbers, list items and distinct names. The date rules read their text through one helper, so an
 * empty or unreadable date yields no result instead of a calculation on a meaningless one. The
 * name rule works on an in-memory index of the loans' names, which lets it run against the ledger
 * or against names added later.
 */
#include "loans/loan_form_rules.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "platform/prompts.h"

#include <algorithm>

namespace loanform {

namespace {

// The typed date, or nothing when the box is empty or does not hold a date.
std::optional<QDateTime> typedDate(const QString& text)
{
    // textToDate answers with a special "no date" value; it becomes nullopt here so that no days,
    // months or years are added to it.
    const QDateTime date = textToDate(text);
    if (isNoDate(date))
        return std::nullopt;
    return date;
}

} // namespace

// A loan date of 2008年8月8日 gives 2008年8月7日.
QString settledToFor(const QString& loanDate)
{
    const auto date = typedDate(loanDate);
    return date ? dateToText(addDays(*date, -1)) : QString();
}

// A due date of 2008年8月8日 gives 2010年8月8日.
QString limitationFor(const QString& dueDate)
{
    const auto date = typedDate(dueDate);
    return date ? dateToText(addYears(*date, 2)) : QString();
}

// A due date of 2008年8月8日 gives 2009年2月8日.
QString guaranteeFor(const QString& dueDate)
{
    const auto date = typedDate(dueDate);
    return date ? dateToText(addMonths(*date, 6)) : QString();
}

QString normalizedDate(const QString& typed)
{
    if (typed.isEmpty())
        return typed;
    return dateToText(textToDate(typed));
}

// Subject 123456 with 57 records gives 123456 × 10000 + 57 = 1234560057. A value of 100000 itself
// is not above the limit and gives nullopt.
std::optional<QString> accountNumberFor(const QString& subject, int recordCount)
{
    const double value = textToNumber(subject);
    if (!greaterThan(value, 100000.0))
        return std::nullopt;
    return intText(truncateToInteger(value * 10000.0 + recordCount));
}

// Built at the first call and kept for the whole run, so callers may hold on to the reference. The
// other item lists work the same way.
const QStringList& fiveClassItems()
{
    static const QStringList items{QStringLiteral("正常"), QStringLiteral("关注"),
                                   QStringLiteral("次级"), QStringLiteral("可疑"),
                                   QStringLiteral("损失")};
    return items;
}

const QStringList& fourClassItems()
{
    static const QStringList items{QStringLiteral("正常"), QStringLiteral("逾期"),
                                   QStringLiteral("呆滞"), QStringLiteral("呆账")};
    return items;
}

const QStringList& natureItems()
{
    static const QStringList items{QStringLiteral("个体"), QStringLiteral("集体")};
    return items;
}

const QStringList& mortgageItems()
{
    static const QStringList items{QStringLiteral("是"), QStringLiteral("否")};
    return items;
}

const QStringList& repaymentMethodItems()
{
    static const QStringList items{QStringLiteral("等额本息"), QStringLiteral("等额本金")};
    return items;
}

// Positions count from 0 at the first loan, so they are not record numbers: record 2 has position
// 0.
LoanNames LoanNames::of(const RecordStore& store)
{
    LoanNames names;
    names.m_positions.reserve(store.recordCount());
    // Every record from the first loan, in order, as a walk through the ledger meets them.
    store.readColumnsOfAll(
        {ledger::名},
        [&](int, bool, const QVariantList& values) {
            names.add(values.front().toString());
            return true;
        },
        ledger::kFirstLoan);
    return names;
}

void LoanNames::add(const QString& name)
{
    // The counter only grows, so each name's positions are in rising order, which the binary
    // search in distinct relies on.
    m_positions[name].push_back(m_count++);
}

// With 张三, 李四, 张三1 in the ledger, typing 张三 meets position 0 and becomes 张三1, then meets position
// 2 and becomes 张三11, which no loan has.
QString LoanNames::distinct(const QString& typed,
                            const std::function<void(const QString& clash)>& clash) const
{
    if (typed.isEmpty())
        return typed;
    QString name = typed;
    // The next name equal to the text so far, after the one met last: the pass goes on from there.
    int after = -1;
    for (;;) {
        const auto found = m_positions.constFind(name);
        if (found == m_positions.constEnd())
            break;
        // Finds the first position beyond the last one met; the starting value -1 lets position 0
        // count.
        const auto next = std::upper_bound(found->begin(), found->end(), after);
        if (next == found->end())
            break;
        after = *next;
        if (clash)
            clash(name);
        name += QStringLiteral("1");
    }
    return name;
}

// The index is built from the ledger at each call, so it includes loans added since the last one.
// An empty name returns before anything is read.
QString distinctName(Session& session, const QString& typed)
{
    if (typed.isEmpty())
        return typed;
    return LoanNames::of(session.store()).distinct(typed, [&](const QString& name) {
        session.prompts().message(QString(),
                                  QStringLiteral("资料库中已经有“") + name +
                                      QStringLiteral("”贷户名称建议填写为:“") + name +
                                      QStringLiteral("1”或“") + name + QStringLiteral("2...”"),
                                  PromptIcon::Information);
    });
}

// The year is not compared: 2008年8月8日 against 2010年8月8日 gives false, against 2010年8月9日 true.
bool dueDateOffAnniversary(const QString& loanDate, const QString& dueDate)
{
    const auto loan = typedDate(loanDate);
    const auto due = typedDate(dueDate);
    if (!loan || !due)
        return false;
    return loan->date().month() != due->date().month() || loan->date().day() != due->date().day();
}

} // namespace loanform
