#include "loans/loan_form_rules.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "platform/prompts.h"

namespace loanform {

namespace {

// The typed date, or nothing when the box is empty or does not hold a date.
std::optional<QDateTime> typedDate(const QString& text)
{
    const QDateTime date = textToDate(text);
    if (isNoDate(date))
        return std::nullopt;
    return date;
}

} // namespace

QString settledToFor(const QString& loanDate)
{
    const auto date = typedDate(loanDate);
    return date ? dateToText(addDays(*date, -1)) : QString();
}

QString limitationFor(const QString& dueDate)
{
    const auto date = typedDate(dueDate);
    return date ? dateToText(addYears(*date, 2)) : QString();
}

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

std::optional<QString> accountNumberFor(const QString& subject, int recordCount)
{
    const double value = textToNumber(subject);
    if (!greaterThan(value, 100000.0))
        return std::nullopt;
    return intText(truncateToInteger(value * 10000.0 + recordCount));
}

QString distinctName(Session& session, const QString& typed)
{
    if (typed.isEmpty())
        return typed;
    RecordStore& store = session.store();
    const int saved = store.recordNumber();
    QString name = typed;
    ledger::forEachLoan(store, [&] {
        if (store.text(ledger::名) == name) {
            session.prompts().message(QString(),
                                      QStringLiteral("资料库中已经有“") + name +
                                          QStringLiteral("”贷户名称建议填写为:“") + name +
                                          QStringLiteral("1”或“") + name + QStringLiteral("2...”"),
                                      PromptIcon::Information);
            name += QStringLiteral("1");
        }
        return true;
    });
    // skip() also reaches the positions before the first and after the last record.
    store.skip(saved - store.recordNumber());
    return name;
}

bool dueDateOffAnniversary(const QString& loanDate, const QString& dueDate)
{
    const auto loan = typedDate(loanDate);
    const auto due = typedDate(dueDate);
    if (!loan || !due)
        return false;
    return loan->date().month() != due->date().month() || loan->date().day() != due->date().day();
}

} // namespace loanform
