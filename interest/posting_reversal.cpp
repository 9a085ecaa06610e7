/*
 * Undoes a repayment posting by writing the values its trail entry kept from before it back into
 * the loan. runReversal offers what reversiblePostings finds, lets the officer choose and confirm,
 * and hands the entry to reversePosting, which asks obstacle first and then writes the ledger in
 * one transaction. The fields and amounts come from the trail entry, not from the loan as it now
 * stands. The store has to stand on the posting's loan from the first check to the commit, because
 * the checks and the writes act on its current record.
 */
#include "interest/posting_reversal.h"

#include "data/current_loan_position.h"
#include "data/field_captions.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "interest/pending_journal.h"
#include "interest/posting.h"
#include "interest/repayment_journal.h"
#include "interest/repayment_start.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/prompts.h"

#include <QSet>
#include <algorithm>
#include <utility>

namespace reversal {

namespace {

const QString kCommand = QStringLiteral("撤销记帐");

// Entries are recognised by their exact command text, so changing one of these texts would drop
// entries already in the trail from the offer. 撤销记帐 is not in the set, so a reversal is not itself
// offered for reversal.
bool isPosting(const trail::Entry& entry)
{
    static const QSet<QString> commands = {postingcommands::Principal, postingcommands::Interest,
                                           postingcommands::Mortgage, postingcommands::Collection,
                                           postingcommands::SettledTo};
    return commands.contains(entry.command);
}

// The fields a reversal puts back: every field the posting changed but the memos, which only grow.
std::vector<trail::FieldChange> restoredChanges(const RecordStore& ledger,
                                                const trail::Entry& posting)
{
    // obstacle checks this list and reversePosting writes it, so both must keep using it: a field
    // put back without the check could wipe out a later change.
    std::vector<trail::FieldChange> changes;
    for (const trail::FieldChange& change : posting.changes) {
        if (change.kind == trail::FieldChange::Value &&
            ledger.fieldType(change.field) != FieldType::Memo)
            changes.push_back(change);
    }
    return changes;
}

QString captionOf(const RecordStore& ledger, int field)
{
    return fieldcaptions::displayCaption(ledger.fieldName(field));
}

// The amount by which a posting moved a field: after - before.
double moved(const trail::Entry& posting, int field)
{
    for (const trail::FieldChange& change : posting.changes) {
        if (change.field == field && change.kind == trail::FieldChange::Value)
            return change.after.toDouble() - change.before.toDouble();
    }
    // A field missing from the entry was not changed by the posting, so it moved by nothing.
    return 0.0;
}

// Gives empty text for a zero amount because journal::entryText leaves out a part only when its
// text is empty; a "0" would put a clause for no money into the journal.
QString amountText(double amount)
{
    return nearlyZero(amount) ? QString() : numberText(amount);
}

// Principal repaid and interest paid by the posting.
std::pair<double, double> amounts(const trail::Entry& posting)
{
    // Principal lowers 金, hence the minus sign. With 金 going from 100000 to 95000 and 息 from 200
    // to 350, the pair is 5000 and 150.
    return {-moved(posting, ledger::金), moved(posting, ledger::息)};
}

// A posting that moved no money, such as a collection visit, shows only its moment and command.
QString summary(const trail::Entry& posting)
{
    const auto [principal, interest] = amounts(posting);
    QString text = minuteText(posting.at) + QStringLiteral("  ") + posting.command;
    if (!nearlyZero(principal))
        text += QStringLiteral("  还本") + withThousands(principal) + QStringLiteral("元");
    if (!nearlyZero(interest))
        text += QStringLiteral("  付息") + withThousands(interest) + QStringLiteral("元");
    return text;
}

} // namespace

std::vector<trail::Entry> reversiblePostings(const RecordStore& ledger, const QDateTime& now)
{
    const std::vector<trail::Entry> entries = trail::loanTrail(ledger, ledger.recordId());
    // Collected before the filter below, so a posting already undone is dropped whatever the order
    // of the entries.
    QSet<qint64> reversed;
    for (const trail::Entry& entry : entries)
        reversed.insert(entry.reverses);
    const QDateTime since = addDays(now, -kOfferedDays);
    std::vector<trail::Entry> offered;
    for (const trail::Entry& entry : entries) {
        // The window runs back from the present moment, not from midnight, and its far edge still
        // counts.
        if (isPosting(entry) && entry.at >= since && !reversed.contains(entry.id))
            offered.push_back(entry);
    }
    return offered;
}

QString obstacle(const RecordStore& ledger, const trail::Entry& posting)
{
    const std::vector<trail::FieldChange> restored = restoredChanges(ledger, posting);
    QSet<int> fields;
    for (const trail::FieldChange& change : restored)
        fields.insert(change.field);
    std::vector<trail::Entry> later = trail::entriesAfter(ledger, posting.loan, posting.id);
    std::reverse(later.begin(), later.end()); // the first change after the posting is named
    for (const trail::Entry& entry : later) {
        if (entry.reverses == posting.id)
            return QStringLiteral("这笔记帐已于%1撤销过了").arg(dateToText(entry.at));
        // Appended text is no obstacle, since memos are not put back. Another later change to a
        // restored field is one, even if a further change has since set the old value again. If
        // this posting took 金 from 100000 to 95000 and the next one to 90000, writing 100000 back
        // would swallow the second repayment of 5000.
        for (const trail::FieldChange& change : entry.changes) {
            if (change.kind != trail::FieldChange::Appended && fields.contains(change.field))
                return QStringLiteral("不能撤销：%1的“%2”又改动了%3")
                    .arg(dateToText(entry.at), entry.command, captionOf(ledger, change.field));
        }
    }
    // A change the trail does not know of (made by a program without it) is not overwritten.
    for (const trail::FieldChange& change : restored) {
        if (trail::storedValue(ledger, change.field) != change.after)
            return QStringLiteral("不能撤销：%1已不是这笔记帐后的值")
                .arg(captionOf(ledger, change.field));
    }
    return {};
}

Outcome reversePosting(Session& session, const trail::Entry& posting)
{
    RecordStore& store = session.store();
    Prompts& prompts = session.prompts();
    const QString refusal = obstacle(store, posting);
    if (!refusal.isEmpty()) {
        prompts.message(titles::Sorry, refusal, PromptIcon::Warning);
        return Outcome::Refused;
    }

    // Remembered so that a failed write can return the store to this loan.
    const int record = store.recordNumber();
    const QDateTime now = session.clock().now();
    const QDate today = now.date();
    const QString name = store.text(ledger::名);
    std::vector<std::pair<int, QVariant>> values;
    // The trail holds the earlier value in its own form; valueOf turns it into one that suits the
    // field's type before it is stored.
    for (const trail::FieldChange& change : restoredChanges(store, posting))
        values.emplace_back(change.field,
                            trail::valueOf(store.fieldType(change.field), change.before));

    const auto [principal, interest] = amounts(posting);
    // Without money moved, the history line names no amounts and the journal steps below are
    // skipped. With principal 5000 and interest 150, the journal line carries both amounts
    // negated, interest first, and ends in 冲正.
    const bool movedMoney = !nearlyZero(principal) || !nearlyZero(interest);
    const QString what = dateToText(posting.at) + QStringLiteral("的") + posting.command;
    QString history =
        QStringLiteral("\r\n     ") + dateText(today) + QStringLiteral("   撤销") + what;
    if (movedMoney)
        history += QStringLiteral("：还本：") + amountText(principal) +
                   QStringLiteral("元    付息：") + amountText(interest) + QStringLiteral("元");
    // The journal's line for the posting stays; this one takes its amounts back.
    const QByteArray journalLine =
        movedMoney
            ? journal::entryBytes(today, name, amountText(-principal), amountText(-interest)) +
                  gbk::encode(texts::Reversal)
            : QByteArray();

    // The trail names the posting by the moment its own row shows.
    const QString note =
        QStringLiteral("撤销") + minuteText(posting.at) + QStringLiteral("的") + posting.command;
    const QString journalPath = session.dataDir().path(filenames::Journal);
    {
        Transaction transaction(store);
        trail::LoanChange change(store, kCommand);
        // The chain stops at the first step that fails, so commit is reached only when each step
        // before it succeeded. An entry without restorable fields skips modify and still gets its
        // history line and trail entry. Passing posting.id to record is what lets
        // reversiblePostings and obstacle later see that this posting was undone; a result of 0
        // counts as failure.
        const bool written =
            transaction.isOpen() && (values.empty() || store.modify(values)) &&
            store.appendMemo(ledger::备, {history}) &&
            (!movedMoney || journal::recordPending(store, journalPath, journalLine)) &&
            change.record(now, note, posting.id) != 0 && ledger::stampHeader(store, now) &&
            transaction.commit();
        if (!written) {
            // Read before goTo, so that the text told to the officer belongs to the step that
            // failed.
            const QString why = store.lastError();
            store.goTo(record);
            prompts.message(titles::Error, texts::Failed + why, PromptIcon::Error);
            return Outcome::Failed;
        }
    }
    // Runs after the commit, when the reversal already stands in the ledger. A failure here
    // therefore only adds a warning, and the outcome remains Reversed.
    QString error;
    const bool journalled = !movedMoney || journal::appendPending(store, journalPath, &error);
    prompts.message(titles::Congratulations, texts::Reversed, PromptIcon::Information);
    if (!journalled)
        prompts.message(titles::Warning, texts::JournalFailed + error, PromptIcon::Warning);
    return Outcome::Reversed;
}

bool runReversal(Session& session)
{
    Prompts& prompts = session.prompts();
    if (!standsOnCurrentLoan(session)) {
        prompts.message(QString(), repaymentstarttexts::NoLoan, PromptIcon::Information);
        return false;
    }
    RecordStore& store = session.store();
    const std::vector<trail::Entry> offered = reversiblePostings(store, session.clock().now());
    if (offered.empty()) {
        prompts.message(titles::Hint, texts::NoneOffered, PromptIcon::Information);
        return false;
    }
    // Built in the order of offered, because the chosen position is used below as an index into
    // that vector.
    QStringList items;
    for (const trail::Entry& posting : offered)
        items << summary(posting);
    const std::optional<int> chosen =
        prompts.chooseItem(texts::Title, texts::ChoosePrompt, items, 0);
    // Cancelling the list or answering anything but yes ends the command before reversePosting is
    // called, so nothing has been written.
    if (!chosen)
        return false;
    const trail::Entry& posting = offered.at(size_t(*chosen));
    const QString question = QStringLiteral("确定撤销") + store.text(ledger::名) +
                             dateToText(posting.at) + QStringLiteral("的这笔记帐吗?");
    if (prompts.askYesNo(titles::Question, question, PromptIcon::Question) != YesNo::Yes)
        return false;
    return reversePosting(session, posting) == Outcome::Reversed;
}

} // namespace reversal
