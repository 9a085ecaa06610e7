/*
 * Checks the rows below a sheet's heading and turns each into a loan entry as the form would hold
 * it, or into a list of problems. checkRows() drives the work: ruleOf() gives the box and the kind
 * of reading for a field, boxText() reads one cell by that kind, and deriveLikeTheForm() fills
 * boxes left empty. One problem refuses the whole row, but its other cells are still read so that
 * its problems are reported together. Accepted rows influence later ones through the names already
 * used and the count that goes into new account numbers.
 */
#include "loans/book_import_rows.h"

#include "data/field_captions.h"
#include "data/ledger.h"
#include "data/values.h"
#include "data/villages.h"
#include "platform/gbk.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <utility>

namespace bookimport {

namespace {

const QString kCreditLoan = QStringLiteral("信用");
// A subject code is typed with at most this many characters; a longer account is a number made
// before, which the form leaves as it is.
constexpr int kSubjectLength = 6;
// The digits a double holds exactly: a longer account would come back changed.
constexpr int kAccountDigits = 15;

enum class Kind
{
    Text,
    Amount,
    Rate,
    Account,
    Date,
    Choice,
};

// Ties a field to its reading and its target. box is a pointer to a member, so one rule serves
// every row's entry; it is null for a field that is not imported and must not be followed then.
struct FieldRule
{
    Kind kind;
    QString LoanEntry::*box;
    const QStringList* items = nullptr; // Choice: the list's items
};

// Each field in importableFields() needs a case here: the default returns a null box, and
// checkRows() writes through the box of any column with a field.
FieldRule ruleOf(int field)
{
    using namespace ledger;
    switch (field) {
    case 名:
        return {Kind::Text, &LoanEntry::name};
    case 址:
        return {Kind::Text, &LoanEntry::address};
    case 科:
        return {Kind::Account, &LoanEntry::account};
    case 金:
        return {Kind::Amount, &LoanEntry::amount};
    case 借:
        return {Kind::Date, &LoanEntry::loanDate};
    case 到:
        return {Kind::Date, &LoanEntry::dueDate};
    case 展期:
        return {Kind::Date, &LoanEntry::extensionDate};
    case 止:
        return {Kind::Date, &LoanEntry::settledTo};
    case 时:
        return {Kind::Date, &LoanEntry::limitationDate};
    case 保:
        return {Kind::Date, &LoanEntry::guaranteeDate};
    case 类:
        return {Kind::Choice, &LoanEntry::fiveClass, &loanform::fiveClassItems()};
    case 旧类:
        return {Kind::Choice, &LoanEntry::fourClass, &loanform::fourClassItems()};
    case 按揭:
        return {Kind::Choice, &LoanEntry::mortgage, &loanform::mortgageItems()};
    case 利率:
        return {Kind::Rate, &LoanEntry::rate};
    case sjy:
        return {Kind::Text, &LoanEntry::rateTable};
    case 还款方式:
        return {Kind::Choice, &LoanEntry::repaymentMethod, &loanform::repaymentMethodItems()};
    case 用途:
        return {Kind::Text, &LoanEntry::purpose};
    case 式:
        return {Kind::Text, &LoanEntry::method};
    case 性:
        return {Kind::Choice, &LoanEntry::nature, &loanform::natureItems()};
    case 种:
        return {Kind::Text, &LoanEntry::kind};
    case 行:
        return {Kind::Text, &LoanEntry::industry};
    case 产:
        return {Kind::Text, &LoanEntry::assets};
    case 管:
        return {Kind::Text, &LoanEntry::manager};
    case 备2:
        return {Kind::Text, &LoanEntry::remarks};
    case 身号:
        return {Kind::Text, &LoanEntry::idNumber};
    case 电话:
        return {Kind::Text, &LoanEntry::phone};
    default:
        return {Kind::Text, nullptr};
    }
}

// Full-width digits, point and signs as their half-width selves, and blanks gone.
QString plainNumberText(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (QChar c : text) {
        // isSpace() also covers the ideographic space U+3000, which lies outside the range handled
        // below.
        if (c.isSpace())
            continue;
        // U+FF01 to U+FF5E repeat ASCII 0x21 to 0x7E in the same order, 0xFEE0 higher: "５" is
        // U+FF15, and taking 0xFEE0 away gives 0x35, "5".
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0);
        plain.append(c);
    }
    return plain;
}

// A text that is a decimal number and nothing else: a sign, digits, a point and digits.
std::optional<double> decimalOf(const QString& text)
{
    // Each character is checked before the conversion, so texts such as "12abc" or "1e5" are
    // refused instead of being read in part.
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // A sign or a point alone is no number, while ".5" and "5." pass.
    if (digits == 0)
        return std::nullopt;
    return textToNumber(text);
}

// An amount: a number cell, or a text with thousands separators, "元" or "万元"; a plain number
// counts in the column's unit.
std::optional<double> amountOf(const sheet::Cell& cell, double scale)
{
    // A number cell has no unit of its own, so the heading's unit applies: 12.5 under 万元 becomes
    // 125000.
    if (cell.kind == sheet::Cell::Kind::Number)
        return cell.number * scale;
    if (cell.kind != sheet::Cell::Kind::Text)
        return std::nullopt;
    QString text = plainNumberText(cell.text);
    // A full-width comma is already a plain one by now; U+3001, the ideographic comma, lies
    // outside the converted range and is removed separately.
    text.remove(QLatin1Char(',')).remove(QChar(0x3001));
    // Both yuan signs, U+00A5 and the full-width U+FFE5, are accepted in front; the latter is also
    // beyond the converted range.
    if (text.startsWith(QChar(0xA5)) || text.startsWith(QChar(0xFFE5)))
        text.remove(0, 1);
    double factor = scale;
    // "万元" must be tried before "元", or "3万元" would be left as "3万" and refused. A unit in the
    // cell replaces the column's: "500元" under a 万元 heading stays 500, and "3万" is 30000 under any
    // heading.
    for (const auto& [unit, unitFactor] :
         {std::pair{QStringLiteral("万元"), 10000.0}, std::pair{QStringLiteral("万"), 10000.0},
          std::pair{QStringLiteral("元"), 1.0}}) {
        if (text.endsWith(unit)) {
            text.chop(unit.size());
            factor = unitFactor;
            break;
        }
    }
    const std::optional<double> value = decimalOf(text);
    if (!value)
        return std::nullopt;
    return *value * factor;
}

// A monthly rate in per mille, with or without "‰".
std::optional<double> rateOf(const sheet::Cell& cell)
{
    if (cell.kind == sheet::Cell::Kind::Number)
        return cell.number;
    if (cell.kind != sheet::Cell::Kind::Text)
        return std::nullopt;
    QString text = plainNumberText(cell.text);
    // Only the per mille sign is taken off; a text with "%" fails in decimalOf() and is not
    // converted.
    if (text.endsWith(QChar(0x2030)))
        text.chop(1);
    return decimalOf(text);
}

// A subject code or an account number: digits only.
std::optional<QString> accountOf(const sheet::Cell& cell)
{
    QString text;
    if (cell.kind == sheet::Cell::Kind::Number) {
        // Comparing the number with its truncated self refuses fractions such as 1301.5, which
        // cannot be an account.
        if (cell.number < 0 || cell.number != double(truncateToInteger(cell.number)))
            return std::nullopt;
        text = intText(truncateToInteger(cell.number));
    } else if (cell.kind == sheet::Cell::Kind::Text) {
        text = plainNumberText(cell.text);
    }
    // Date and empty cells leave the text empty and are refused here, as are signs, points and
    // letters.
    const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    // The length limit holds for text cells as well: sixteen digits are refused even where the
    // sheet kept them as text.
    if (text.size() > kAccountDigits || !digits)
        return std::nullopt;
    return text;
}

QDateTime dayAt(const QDate& date)
{
    // Midnight in UTC keeps the day free of local time zones and daylight saving. An invalid date
    // gives an invalid QDateTime.
    return date.isValid() ? QDateTime(date, QTime(0, 0), Qt::UTC) : QDateTime();
}

// A date cell, a serial day number, or a date text as the officer types one ("2026年8月8日",
// "20260808", "2026-08-08", "2026/8/8"). The ledger's own texts for no date ("100年1月1日",
// "1899年12月30日"), as its lists write them, read as the form reads them.
std::optional<QDateTime> dateOf(const sheet::Cell& cell)
{
    switch (cell.kind) {
    case sheet::Cell::Kind::Date:
        return cell.date.isValid() ? std::optional(dayAt(cell.date)) : std::nullopt;
    // A whole number between the two bounds is read as year, month and day written together; any
    // other number goes to dateOfSerial().
    case sheet::Cell::Kind::Number: {
        // 20260808 kept as a number is a typed date, not a serial thousands of years away.
        const QDateTime date = cell.number >= 1000101 && cell.number <= 99991231 &&
                                       cell.number == double(truncateToInteger(cell.number))
                                   ? textToDate(intText(truncateToInteger(cell.number)))
                                   : dayAt(sheet::dateOfSerial(cell.number));
        // A number that comes out as no date is refused, whereas a text that spells out the empty
        // date is accepted below.
        return isNoDate(date) ? std::nullopt : std::optional(date);
    }
    case sheet::Cell::Kind::Text: {
        const QString text = cell.text.trimmed();
        const QDateTime date = textToDate(text);
        // The empty date is also what a text that is no date reads as.
        if (date != emptyDate() || text == dateToText(emptyDate()))
            return date;
        // At most five digits count as a serial, which also keeps toInt() well within range;
        // longer runs of digits had their chance in textToDate().
        static const QRegularExpression serial(QStringLiteral("^\\d{1,5}$"));
        if (serial.match(text).hasMatch()) {
            const QDateTime day = dayAt(sheet::dateOfSerial(text.toInt()));
            if (!isNoDate(day))
                return day;
        }
        return std::nullopt;
    }
    case sheet::Cell::Kind::Empty:
        break;
    }
    return std::nullopt;
}

// A text cell holding nothing but spaces counts as blank, so it is passed over or reported as not
// filled in, not checked as a value.
bool isBlank(const sheet::Cell& cell)
{
    return cell.kind == sheet::Cell::Kind::Empty ||
           (cell.kind == sheet::Cell::Kind::Text && cell.text.trimmed().isEmpty());
}

QString quoted(const QString& text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// The cell's value as the form's box would hold it, or the reason it cannot be one.
std::optional<QString> boxText(const FieldRule& rule, int field, const Column& column,
                               const sheet::Cell& cell, QString* problem)
{
    // Used both to quote the cell in messages and as the stored value of the text and choice
    // kinds.
    const QString shown = cellText(cell).trimmed();
    switch (rule.kind) {
    case Kind::Text: {
        // A long number shown in exponent form has lost its last digits already.
        if (field == ledger::身号 && cell.kind == sheet::Cell::Kind::Number &&
            shown.contains(QLatin1Char('E'), Qt::CaseInsensitive)) {
            *problem = quoted(shown) + QStringLiteral("已被表格改成了科学记数，请把这一列设成文本");
            return std::nullopt;
        }
        // The limit counts GBK bytes, two for a Chinese character: a field of 20 bytes takes 10 of
        // them, the second figure in the message.
        const int maxBytes = ledger::fieldDefs()[field - 1].maxLength;
        if (gbk::byteLength(shown) > maxBytes) {
            *problem =
                quoted(shown) +
                QStringLiteral("太长，最多%1个字节（%2个汉字）").arg(maxBytes).arg(maxBytes / 2);
            return std::nullopt;
        }
        return shown;
    }
    case Kind::Amount: {
        const std::optional<double> value = amountOf(cell, column.scale);
        if (!value) {
            *problem = quoted(shown) + QStringLiteral("不是金额");
            return std::nullopt;
        }
        // Tested after the unit is applied, with a message of its own, because a negative amount
        // was readable; zero passes.
        if (lessThan(*value, 0.0)) {
            *problem = quoted(shown) + QStringLiteral("是负数");
            return std::nullopt;
        }
        // The entry holds texts as the form's boxes do, so "3万元" is stored as the text of 30000.
        return numberText(*value);
    }
    case Kind::Rate: {
        const std::optional<double> value = rateOf(cell);
        if (!value || lessThan(*value, 0.0)) {
            *problem = quoted(shown) + QStringLiteral("不是月利率（‰）");
            return std::nullopt;
        }
        return numberText(*value);
    }
    case Kind::Account: {
        const std::optional<QString> account = accountOf(cell);
        if (!account)
            *problem = quoted(shown) + QStringLiteral("不是科目代号或帐号");
        return account;
    }
    case Kind::Date: {
        const std::optional<QDateTime> date = dateOf(cell);
        if (!date) {
            *problem = quoted(shown) + QStringLiteral("不是日期");
            return std::nullopt;
        }
        // Written back in one form, so that the different spellings of a date end up alike in the
        // entry.
        return dateToText(*date);
    }
    case Kind::Choice:
        // The match is exact apart from outer blanks, and the message lists the permitted items.
        if (!rule.items->contains(shown)) {
            *problem = quoted(shown) + QStringLiteral("不是") +
                       rule.items->join(QStringLiteral("、")) + QStringLiteral("之一");
            return std::nullopt;
        }
        return shown;
    }
    return std::nullopt;
}

// What the form fills in by itself for a new loan whose boxes were left empty.
void deriveLikeTheForm(LoanEntry& e)
{
    // Each step fills a box only if it is still empty, so a value from the sheet wins. The first
    // date follows from the loan date, the other three from the due date.
    if (e.settledTo.isEmpty())
        e.settledTo = loanform::settledToFor(e.loanDate);
    if (e.limitationDate.isEmpty())
        e.limitationDate = loanform::limitationFor(e.dueDate);
    if (e.extensionDate.isEmpty())
        e.extensionDate = loanform::normalizedDate(e.dueDate);
    // A guarantee date is derived only for a loan whose method is filled in and is not "信用";
    // otherwise the box stays empty.
    if (e.guaranteeDate.isEmpty() && !e.method.isEmpty() && e.method != kCreditLoan)
        e.guaranteeDate = loanform::guaranteeFor(e.dueDate);
    // The defaults depend on the order of the form's lists: the first item here and for the next
    // two boxes, the last for the mortgage. Reordering a list changes what imported loans get.
    if (e.fiveClass.isEmpty())
        e.fiveClass = loanform::fiveClassItems().front();
    if (e.fourClass.isEmpty())
        e.fourClass = loanform::fourClassItems().front();
    if (e.nature.isEmpty())
        e.nature = loanform::natureItems().front();
    if (e.mortgage.isEmpty())
        e.mortgage = loanform::mortgageItems().back();
}

} // namespace

// Goes down the sheet once, in order. Each row that is not blank ends up either in accepted or in
// refused, under its number counted from 1.
RowCheck checkRows(const sheet::Sheet& sheet, int headingRow, const std::vector<Column>& columns,
                   LedgerView ledger)
{
    RowCheck check;
    // What each column is called in messages: its heading, or the field's caption.
    std::vector<QString> captions(columns.size());
    std::vector<FieldRule> rules;
    rules.reserve(columns.size());
    int nameColumn = -1;
    int amountColumn = -1;
    const sheet::Row* heading = headingRow >= 0 && headingRow < int(sheet.rows.size())
                                    ? &sheet.rows[size_t(headingRow)]
                                    : nullptr;
    for (size_t c = 0; c < columns.size(); ++c) {
        const int field = columns[c].field;
        // Pushed before the skip below, so that rules[c] belongs to columns[c] even when earlier
        // columns are not imported.
        rules.push_back(ruleOf(field));
        if (field == 0)
            continue;
        if (field == ledger::名)
            nameColumn = int(c);
        if (field == ledger::金)
            amountColumn = int(c);
        const QString headingText = heading && c < heading->size()
                                        ? fieldcaptions::withoutBlanks(cellText((*heading)[c]))
                                        : QString();
        // The sheet's own heading is preferred, since that is what the officer looks for when
        // correcting a cell.
        captions[c] = headingText.isEmpty() ? fieldCaption(field) : headingText;
    }
    check.nameColumn = nameColumn;
    const auto message = [](int row, const QString& caption, const QString& text) {
        return QStringLiteral("第%1行 %2：%3").arg(row).arg(caption, text);
    };

    check.accepted.reserve(sheet.rows.size());
    // With the heading at index 0 the first loan is at index 1 and is reported as row 2. A
    // headingRow of -1 makes the first row a loan too.
    for (int r = headingRow + 1; r < int(sheet.rows.size()); ++r) {
        const sheet::Row& cells = sheet.rows[size_t(r)];
        const int row = r + 1;
        bool blank = true;
        // Only columns that are imported count, so a row with nothing but notes in other columns
        // is passed over and not reported as lacking a name.
        for (size_t c = 0; c < columns.size() && c < cells.size(); ++c)
            blank = blank && (columns[c].field == 0 || isBlank(cells[c]));
        if (blank)
            continue;

        LoanEntry entry;
        // Remembered so that a growth of the shared list shows below whether this row had a
        // problem.
        const size_t problemsBefore = check.problems.size();
        for (size_t c = 0; c < columns.size() && c < cells.size(); ++c) {
            if (columns[c].field == 0 || isBlank(cells[c]))
                continue;
            QString problem;
            const std::optional<QString> text =
                boxText(rules[c], columns[c].field, columns[c], cells[c], &problem);
            // A box is written only when its cell could be read; a failed cell leaves it empty and
            // adds a problem that names the column.
            if (text)
                entry.*rules[c].box = *text;
            else
                check.problems.push_back({row, int(c), message(row, captions[c], problem)});
        }
        // A cell that was there but unreadable has said so already.
        const auto missing = [&](int column, int field) {
            // column is -1 when the sheet has no such column; then the field's caption stands in,
            // and each filled row is refused for it. The size test covers rows shorter than the
            // heading.
            if (column >= 0 && size_t(column) < cells.size() && !isBlank(cells[size_t(column)]))
                return;
            const QString caption = column < 0 ? fieldCaption(field) : captions[size_t(column)];
            check.problems.push_back(
                {row, column, message(row, caption, QStringLiteral("没有填写"))});
        };
        if (entry.name.isEmpty())
            missing(nameColumn, ledger::名);
        if (entry.amount.isEmpty())
            missing(amountColumn, ledger::金);
        if (isBlacklisted(entry.idNumber, ledger.blacklist)) {
            // A filled id number can only have come from a column assigned to that field, so the
            // search finds it before the end and the index fits captions.
            const auto idColumn = std::find_if(columns.begin(), columns.end(), [](const Column& c) {
                return c.field == ledger::身号;
            });
            const int column = int(idColumn - columns.begin());
            check.problems.push_back(
                {row, column,
                 message(row, captions[size_t(column)],
                         quoted(entry.idNumber) + QStringLiteral("已被列入黑名单"))});
        }
        // Refused rows leave before anything is derived, so they use up neither a name nor a place
        // in the account numbering.
        if (check.problems.size() != problemsBefore) {
            check.refused.push_back(row);
            continue;
        }

        deriveLikeTheForm(entry);
        // Up to six characters are taken as a subject code. The count passed on includes the rows
        // accepted so far: with 500 records and 3 accepted rows it is 503, so it differs for each
        // new loan. Without a result the account stays as typed.
        if (entry.account.size() <= kSubjectLength) {
            if (const std::optional<QString> number = loanform::accountNumberFor(
                    entry.account, ledger.recordCount + int(check.accepted.size())))
                entry.account = *number;
        }
        const QString typed = entry.name;
        // Asked before the name is added, or the row would clash with itself.
        entry.name = ledger.names.distinct(typed);
        // Added at once, so that a later row with the same name is told apart from this one as
        // well as from the ledger's loans.
        ledger.names.add(entry.name);
        const bool renamed = entry.name != typed;
        check.renamed += renamed ? 1 : 0;
        // The typed name is kept beside the entry only when it was changed, and is empty
        // otherwise.
        check.accepted.push_back({row, std::move(entry), renamed ? typed : QString()});
    }
    return check;
}

} // namespace bookimport
