#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <functional>
#include <optional>
#include <vector>

class RecordStore;
class Session;

// The values the loan form derives while the officer types, as display date texts
// ("2008年8月7日"). An empty or unreadable box gives the empty text.
namespace loanform {

// 息止日期 from 借款日期: the day before the loan date.
QString settledToFor(const QString& loanDate);
// 贷款时效 from 到期日期: the due date plus 2 calendar years.
QString limitationFor(const QString& dueDate);
// 担保时效 from 到期日期 for a loan that is not 信用: the due date plus 6 calendar months.
QString guaranteeFor(const QString& dueDate);
// The text a date box shows once it loses the focus: the display form of the typed date, or the
// text unchanged when it is empty.
QString normalizedDate(const QString& typed);

// The account number made of a subject code when the 会计科目 box is left in new mode: a value
// above 100000 becomes value × 10000 + recordCount (the header record included), as an integer
// text; std::nullopt leaves the box as typed.
std::optional<QString> accountNumberFor(const QString& subject, int recordCount);

// The items of the form's drop-down lists. A new loan whose list was left on no item is stored
// with the first item of the classes and the nature, and as "否" for 按揭.
const QStringList& fiveClassItems();
const QStringList& fourClassItems();
const QStringList& natureItems();
const QStringList& mortgageItems();
const QStringList& repaymentMethodItems();

// The names of the loans in ledger order, for the duplicate-name rule: a name typed for a new
// loan walks them once, and at each one equal to the text so far that text gets "1" appended.
// The walk is one pass, so "张三1" before "张三" gives "张三1" again, as the form always did.
class LoanNames
{
public:
    // The names of records 2 to the last.
    static LoanNames of(const RecordStore& store);

    // A new loan at the end of the order.
    void add(const QString& name);
    // The rule applied to typed; clash hears the text so far at each name it meets. An empty name
    // is not looked up.
    QString distinct(const QString& typed,
                     const std::function<void(const QString& clash)>& clash = {}) const;

private:
    // name → its positions, rising; most names have one, kept without an allocation of its own
    QHash<QString, QVarLengthArray<int, 1>> m_positions;
    int m_count = 0;
};

// The duplicate-name scan when the 客户名称 box is left in new mode: the rule above over the
// ledger's loans, showing the proposal message at each clash. Returns the final text (the typed
// text when no loan has it). The ledger stays at its current record.
QString distinctName(Session& session, const QString& typed);

// True when a mortgage loan's due date is no anniversary of its loan date (month or day of the
// month differ), so the officer is warned. Unreadable dates are no reason to warn.
bool dueDateOffAnniversary(const QString& loanDate, const QString& dueDate);

} // namespace loanform
