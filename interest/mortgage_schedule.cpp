/*
 * Works out monthly repayment schedules and where in them a loan stands. loanTerm turns a loan's
 * dates into the start, month count and numbering offset that computeSchedule takes, and
 * nextInstalmentRow walks the finished rows to find the next one due. readMortgageLoan fetches the
 * ledger values from the current record; the other functions depend on their arguments alone.
 */
#include "interest/mortgage_schedule.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/values.h"

#include <cmath>

RepaymentMethod repaymentMethodFromText(const QString& text)
{
    if (text == QStringLiteral("等额本息"))
        return RepaymentMethod::EqualInstalments;
    if (text == QStringLiteral("等额本金"))
        return RepaymentMethod::EqualPrincipal;
    return RepaymentMethod::None;
}

Schedule computeSchedule(double principal, double ratePerMille, int months, const QDateTime& start,
                         RepaymentMethod method, int offset)
{
    Schedule schedule;
    // Leaving here keeps a count of 0 from dividing the principal and a negative one from becoming
    // a huge size in reserve.
    if (method == RepaymentMethod::None || months < 1)
        return schedule;

    const double r = ratePerMille / 1000.0;
    // At a zero rate both methods come to the same equal principal parts.
    const bool level = method == RepaymentMethod::EqualInstalments && r != 0.0;
    double monthly = roundTo(principal / months, 2);
    if (level) {
        const double growth = std::pow(1.0 + r, months);
        // For 10000 at 5 ‰ over 2 months this is 5037.53. Row 1 has interest 50.00 and principal
        // 4987.53, row 2 has balance 5012.47 and interest 25.06.
        monthly = roundTo(r * principal * growth / (growth - 1.0), 2);
    }

    schedule.rows.reserve(std::size_t(months));
    double repaid = 0.0;
    for (int i = 1; i <= months; ++i) {
        ScheduleRow row;
        row.date = addMonths(start, i);
        row.number = i + offset;
        // repaid does not hold this row's part yet, so this is the balance before the instalment.
        row.balance = roundTo(principal - repaid, 2);
        row.interest = roundTo(row.balance * r, 2);
        const bool last = i == months;
        if (level) {
            row.principal = last ? row.balance : monthly - row.interest;
            row.payment = last ? row.balance + row.interest : monthly;
            repaid += monthly - row.interest;
        } else {
            // 10000 over 3 months at a zero rate gives 3333.33 twice and then the remaining
            // 3333.34, so the parts add up to the principal.
            row.principal = last ? row.balance : monthly;
            row.payment = roundTo(row.principal + row.interest, 2);
            repaid += monthly;
        }
        schedule.balanceSum += row.balance;
        schedule.paymentSum += row.payment;
        schedule.principalSum += row.principal;
        schedule.interestSum += row.interest;
        schedule.rows.push_back(row);
    }
    return schedule;
}

QString instalmentLabel(int number)
{
    return QStringLiteral("第") + QString::number(number) + QStringLiteral("期");
}

int wholeMonths(const QDate& from, const QDate& to)
{
    return (to.year() - from.year()) * 12 + (to.month() - from.month());
}

LoanTerm loanTerm(const QDateTime& loanDate, const QDateTime& dueDate,
                  const QString& earlyRepaymentText)
{
    LoanTerm term{loanDate, wholeMonths(loanDate.date(), dueDate.date()), 0};
    if (earlyRepaymentText.isEmpty())
        return term;
    const QDateTime restart = textToDate(earlyRepaymentText);
    const int offset = wholeMonths(loanDate.date(), restart.date());
    // An offset of 0 or less keeps the loan date as the start. For a loan from January 2020 to
    // January 2025, a restart in March 2021 gives offset 14 and 46 months left.
    if (offset <= 0)
        return term;
    return {restart, wholeMonths(restart.date(), dueDate.date()), offset};
}

int termListIndex(int months)
{
    return months >= 1 && months <= kTermItems ? months - 1 : 0;
}

int nextInstalmentRow(const Schedule& schedule, const QString& paidToText)
{
    if (paidToText.isEmpty())
        return 0;
    const QDateTime paidTo = textToDate(paidToText);
    int row = 1;
    for (const ScheduleRow& instalment : schedule.rows) {
        // With instalments due on 15 February and 15 March and a paid-to date of 15 February, the
        // first row is passed, the second stops the loop, and 2 is returned.
        if (greaterThan(daysBetween(instalment.date, paidTo), 0.0))
            break;
        ++row;
    }
    return row;
}

MortgageLoan readMortgageLoan(const RecordStore& store)
{
    using namespace ledger;
    MortgageLoan loan;
    loan.name = store.text(名);
    loan.mortgage = store.text(按揭) == QStringLiteral("是");
    loan.principal = store.number(原金);
    loan.rate = float(store.number(利率));
    loan.loanDate = store.dateTime(借);
    loan.dueDate = store.dateTime(到);
    loan.method = store.text(还款方式);
    loan.paidTo = store.text(第几期);
    loan.earlyRepayment = store.text(提前还日);
    return loan;
}
