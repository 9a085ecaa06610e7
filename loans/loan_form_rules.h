#pragma once

#include <QString>
#include <optional>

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

// The duplicate-name scan when the 客户名称 box is left in new mode: walks the loans once from
// record 2, and at each loan whose name equals the text so far shows the proposal message and
// appends "1". Returns the final text (the typed text when no loan has it). The ledger goes back
// to the record that was current before.
QString distinctName(Session& session, const QString& typed);

// True when a mortgage loan's due date is no anniversary of its loan date (month or day of the
// month differ), so the officer is warned. Unreadable dates are no reason to warn.
bool dueDateOffAnniversary(const QString& loanDate, const QString& dueDate);

} // namespace loanform
