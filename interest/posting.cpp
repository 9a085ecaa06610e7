/*
 * Posts money, a collection or a new settled-to date to the ledger's current record. postRepayment
 * first checks the input, then gathers the field changes and memo texts in memory, and writes them
 * in one transaction together with the pending journal entry. The journal file, the closing
 * message and the receipt follow after the commit, because the file is not part of the
 * transaction. session.handOver.mortgageDateText carries the instalment date in from the mortgage
 * calculator and is cleared once it has been used.
 */
#include "interest/posting.h"

#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "interest/pending_journal.h"
#include "interest/repayment_journal.h"
#include "platform/clock.h"
#include "platform/grid_source.h"
#include "platform/prompts.h"
#include "platform/receipt_printer.h"

#include <utility>
#include <vector>

using namespace ledger;

namespace {

// The check counts a fixed 730 days, while a new limit is set by calendar years; two years that
// contain a leap day are 731 days long.
constexpr double kLimitationDays = 730.0;
constexpr int kLimitationYears = 2;

// An unreadable date would store the empty date: interest would then accrue from year 100.
bool isReadableDate(const QString& text)
{
    return !isNoDate(textToDate(text));
}

bool sameMonth(const QDateTime& a, const QDateTime& b)
{
    // The year is compared too, or March of last year would pass for this March.
    return a.date().year() == b.date().year() && a.date().month() == b.date().month();
}

// Adds amount to a bucket that holds the sum since its time stamp when that stamp is in the same
// period as now, else restarts the bucket with amount.
double bucket(double stored, bool samePeriod, double amount)
{
    return samePeriod ? stored + amount : amount;
}

// Called after the commit, with the balance handed in as already worked out. The amounts and the
// settled-to date appear as typed, and the borrower's name also stands for the payer.
void fillReceipt(GridSource& grid, const RecordStore& store, const RepaymentBoxes& boxes,
                 const QDate& today, double balanceAfter)
{
    const QString name = store.text(名);
    grid.setCellText(1, 3, dateText(today));
    grid.setCellText(3, 1, QStringLiteral("借款人"));
    grid.setCellText(3, 2, name);
    grid.setCellText(3, 5, QStringLiteral("还款人"));
    grid.setCellText(3, 6, name);
    grid.setCellText(4, 1, QStringLiteral("还款金额"));
    grid.setCellText(4, 2, boxes.principal);
    grid.setCellText(4, 5, QStringLiteral("利率"));
    grid.setCellText(4, 6, floatText(float(store.number(利率))));
    grid.setCellText(5, 1, QStringLiteral("借款日期"));
    grid.setCellText(5, 2, dateOnlyText(store.dateTime(借)));
    grid.setCellText(5, 3, QStringLiteral("到期日期"));
    grid.setCellText(5, 4, dateOnlyText(store.dateTime(到)));
    grid.setCellText(5, 5, QStringLiteral("利息金额"));
    grid.setCellText(5, 6, boxes.interest);
    grid.setCellText(6, 1, QStringLiteral("利息结止"));
    grid.setCellText(6, 2, boxes.settledTo);
    grid.setCellText(6, 5, QStringLiteral("尚欠本金"));
    grid.setCellText(6, 6, numberText(balanceAfter));
}

} // namespace

// The first match wins, so a posting of both principal and interest is named after the principal,
// and a collection entered along with money after the money. A mortgage instalment counts as one
// only when it moves money.
QString postingCommand(const RepaymentBoxes& boxes, bool mortgageInstalment)
{
    const bool movesMoney = !boxes.principal.isEmpty() || !boxes.interest.isEmpty();
    if (mortgageInstalment && movesMoney)
        return postingcommands::Mortgage;
    if (!boxes.principal.isEmpty())
        return postingcommands::Principal;
    if (!boxes.interest.isEmpty())
        return postingcommands::Interest;
    if (!boxes.collection.isEmpty())
        return postingcommands::Collection;
    return postingcommands::SettledTo;
}

bool closesDialog(PostingOutcome outcome)
{
    // After these two outcomes nothing has been posted, and the dialog stays open with what was
    // typed.
    return outcome != PostingOutcome::Refused && outcome != PostingOutcome::Failed;
}

bool limitationFlag(const RecordStore& store, const QDateTime& now)
{
    // True from 730 days before 时 onwards, with no upper end: for 时 on 30 June 2023, from 30 June
    // 2021. The tolerance keeps a rounding error in the day fraction from missing the exact
    // boundary.
    return daysBetween(now, store.dateTime(时)) + kLimitationDays >= -kTolerance;
}

PostingOutcome postRepayment(Session& session, const RepaymentBoxes& boxes, bool limitationFlag,
                             ReceiptPrinter* printer)
{
    RecordStore& store = session.store();
    Prompts& prompts = session.prompts();

    const bool hasPrincipal = !boxes.principal.isEmpty();
    const bool hasInterest = !boxes.interest.isEmpty();
    const bool hasCollection = !boxes.collection.isEmpty();
    const bool hasSettledTo = !boxes.settledTo.isEmpty();
    const bool movesMoney = hasPrincipal || hasInterest;

    // The next accrual counts from 止, so interest taken without a new date would leave the same
    // days to be charged again.
    if (hasInterest && !hasSettledTo) {
        prompts.message(QString(), postingtexts::NeedSettledTo, PromptIcon::Warning);
        return PostingOutcome::Refused;
    }
    // An empty box means the item was not entered, so only filled boxes are checked.
    if ((hasCollection && !isReadableDate(boxes.collection)) ||
        (hasSettledTo && !isReadableDate(boxes.settledTo))) {
        prompts.message(titles::Hint, postingtexts::BadDate, PromptIcon::Warning);
        return PostingOutcome::Refused;
    }
    // An amount with no number would post 0 and write the typo into the journal.
    if ((hasPrincipal && !startsWithNumber(boxes.principal)) ||
        (hasInterest && !startsWithNumber(boxes.interest))) {
        prompts.message(titles::Hint, postingtexts::BadAmount, PromptIcon::Warning);
        return PostingOutcome::Refused;
    }

    // Kept so that a failed posting can return to this record.
    const int record = store.recordNumber();
    const bool mortgage = store.text(按揭) == QStringLiteral("是");
    // Both conditions are needed: a mortgage loan posted from elsewhere takes the other branch
    // further down, which resets the schedule's basis.
    const bool fromMortgageCalculator = mortgage && session.FormMode == 9291;
    if (!movesMoney && !hasCollection && !hasSettledTo) {
        // Nothing posted changes nothing: no instalment is marked paid, no schedule restarts.
        session.currentRecord = record;
        if (fromMortgageCalculator)
            session.handOver.mortgageDateText.clear();
        prompts.message(titles::Sorry, postingtexts::NothingDone, PromptIcon::Information);
        return PostingOutcome::NothingDone;
    }

    // The clock is read once, so the stamps, the memo texts and the receipt carry the same day
    // even if midnight passes meanwhile.
    const QDateTime now = session.clock().now();
    const QDate today = now.date();
    const QString name = store.text(名);
    const double principal = textToNumber(boxes.principal);
    const double interest = textToNumber(boxes.interest);

    std::vector<std::pair<int, QVariant>> changes;
    QStringList history;
    QString note;

    if (hasSettledTo)
        changes.emplace_back(止, textToDate(boxes.settledTo));

    // Starts from the stored limit, and limitationMoved records whether it has to be written at
    // all.
    QDateTime limitation = store.dateTime(时);
    bool limitationMoved = false;
    if (hasCollection) {
        const QDateTime collected = textToDate(boxes.collection);
        // With 时 on 30 June 2023, a collection on 10 March 2022 moves the limit to 10 March 2024.
        // One on 5 January 2021 lies more than 730 days before 时 and leaves it alone, since two
        // years from then would pull the limit back.
        if (daysBetween(collected, limitation) + kLimitationDays >= -kTolerance) {
            limitation = addYears(collected, kLimitationYears);
            limitationMoved = true;
        }
    }
    // Comes after the collection, so a payment's own limit replaces the one just worked out. The
    // flag is the caller's argument, which hides the function of the same name here.
    if (movesMoney && limitationFlag) {
        limitation = addYears(now, kLimitationYears);
        limitationMoved = true;
    }
    if (limitationMoved)
        changes.emplace_back(时, limitation);

    double balance = store.number(金);
    // Must run before the principal is subtracted, as the memo is to open with the amount before
    // this posting. Once 备 holds text, the line is not added again.
    if (movesMoney && store.text(备).isEmpty())
        history << QStringLiteral("原贷金额：") + numberText(balance) + QStringLiteral("元");

    // The buckets are tested against the stamps still in the store, which date from the earlier
    // posting, because changes is not written until later. With 80 in x2 and interest of 50, the
    // result is 130 in the same month and 50 in a new one.
    if (hasInterest) {
        changes.emplace_back(息, store.number(息) + interest);
        changes.emplace_back(x, store.number(x) + interest);
        changes.emplace_back(
            x2, bucket(store.number(x2), sameMonth(store.dateTime(还息时), now), interest));
        changes.emplace_back(还息时, now);
        changes.emplace_back(
            本日息, bucket(store.number(本日息), store.dateTime(本息日).date() == today, interest));
        changes.emplace_back(本息日, now);
    }
    if (hasPrincipal) {
        // balance keeps the reduced figure for 原金 and the receipt; when only interest is paid it
        // stays at the stored amount.
        balance -= principal;
        changes.emplace_back(金, balance);
        changes.emplace_back(b, store.number(b) + principal);
        changes.emplace_back(
            b2, bucket(store.number(b2), sameMonth(store.dateTime(还时), now), principal));
        changes.emplace_back(还时, now);
        changes.emplace_back(
            本日本, bucket(store.number(本日本), store.dateTime(本日).date() == today, principal));
        changes.emplace_back(本日, now);
    }

    if (movesMoney) {
        history << QStringLiteral("\r\n     ") + dateText(today) + QStringLiteral("   还本：") +
                       boxes.principal + QStringLiteral("元    付息：") + boxes.interest +
                       QStringLiteral("元");
    } else if (hasCollection) {
        note = QStringLiteral("\r\n已催收。 ") + dateText(today);
    }

    if (fromMortgageCalculator) {
        // An instalment is paid by money alone: a settled-to date or a collection marks nothing.
        if (movesMoney)
            changes.emplace_back(第几期, session.handOver.mortgageDateText);
    } else if (mortgage) {
        // A posting outside the calculator gives the schedule a new basis: with 金 at 10000 and
        // 2000 repaid, 原金 becomes 8000. 提前还日 takes the last paid instalment's date, from which
        // loanTerm can restart.
        changes.emplace_back(原金, balance);
        changes.emplace_back(提前还日, store.text(第几期));
    }

    const QString journalPath = session.dataDir().path(filenames::Journal);
    {
        // The inner block ends the transaction object's life before the journal file is touched.
        Transaction transaction(store);
        trail::LoanChange change(store, postingCommand(boxes, fromMortgageCalculator));
        // The chain stops at the first step that fails, so commit is reached only when the earlier
        // steps have succeeded; a step with nothing to write counts as done. Recording the journal
        // entry in here ties it to the figures it belongs to.
        const bool written =
            transaction.isOpen() && (changes.empty() || store.modify(changes)) &&
            (history.isEmpty() || store.appendMemo(备, history)) &&
            (note.isEmpty() || store.appendMemo(笔记, {note})) &&
            (!movesMoney || journal::recordPending(store, journalPath,
                                                   journal::entryBytes(today, name, boxes.principal,
                                                                       boxes.interest))) &&
            change.record(now) != 0 && ledger::stampHeader(store, now) && transaction.commit();
        if (!written) {
            // The error text is fetched before goTo, so that moving to the record cannot change
            // what is shown.
            const QString why = store.lastError();
            store.goTo(record);
            prompts.message(titles::Error, postingtexts::WriteFailed + QStringLiteral("\n") + why,
                            PromptIcon::Error);
            return PostingOutcome::Failed;
        }
    }
    session.currentRecord = record;
    // Cleared only now, so after a failed write the instalment date is still there for another
    // try.
    if (fromMortgageCalculator)
        session.handOver.mortgageDateText.clear();

    if (movesMoney) {
        QString error;
        // The posting is already committed, so a journal failure brings a warning but no change of
        // outcome; the entry stays pending in the ledger.
        const bool journalled = journal::appendPending(store, journalPath, &error);
        prompts.message(titles::Congratulations, postingtexts::Posted, PromptIcon::Information);
        if (!journalled)
            prompts.message(titles::Warning, postingtexts::JournalFailed + error,
                            PromptIcon::Warning);
        // The printer may be null, in which case no receipt is made even with autoPrint set.
        if (session.autoPrint && printer) {
            fillReceipt(printer->grid(), store, boxes, today, balance);
            printer->print();
        }
        return PostingOutcome::MoneyPosted;
    }
    if (hasCollection) {
        prompts.message(titles::Congratulations, postingtexts::LimitationAdjusted,
                        PromptIcon::Information);
        return PostingOutcome::CollectionNoted;
    }
    // Reached only with a settled-to date alone, since empty boxes, money and a collection have
    // all returned earlier.
    prompts.message(QString(), postingtexts::Recorded, PromptIcon::Information);
    return PostingOutcome::SettledToOnly;
}
