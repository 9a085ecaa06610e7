/*
 * Stores a survey entry and a follow-up date on the current loan in one transaction. Input is
 * checked before the transaction opens, and the trail entry and the header stamp are part of it,
 * so a failure in either also gives up the note.
 */
#include "maintenance/loan_notes.h"

#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "platform/clock.h"
#include "platform/prompts.h"

namespace loannotes {

QString entryText(const QString& text, const QDate& written)
{
    QString lines = text;
    // Existing "\r\n" is reduced to "\n" first; otherwise the second replacement would turn it
    // into "\r\r\n".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return lines + QStringLiteral("   ") + dateText(written) + QStringLiteral("\r\n");
}

QString ReminderClicks::label() const
{
    // The labels run: caption at 0 clicks, hint at 1, question at 2, hint at 3.
    if (m_clicks == 0)
        return kRemindCaption;
    return asksForDate() ? kRemindHint : kRemindQuestion;
}

WriteOutcome writeNote(Session& session, const QString& entry, const QString& followUp)
{
    const bool hasEntry = !entry.trimmed().isEmpty();
    const bool hasDate = !followUp.trimmed().isEmpty();
    if (!hasEntry && !hasDate)
        return WriteOutcome::Nothing;

    Prompts& prompts = session.prompts();
    const QDateTime date = hasDate ? textToDate(followUp) : QDateTime();
    if (hasDate && isNoDate(date)) {
        prompts.message(QString(), kBadDate, PromptIcon::Warning);
        return WriteOutcome::BadDate;
    }

    RecordStore& store = session.store();
    const int record = store.recordNumber();
    // A record that is not a loan skips the transaction and is reported as Failed.
    bool stored = record >= ledger::kFirstLoan && record <= store.recordCount();
    if (stored) {
        Transaction transaction(store);
        trail::LoanChange change(store, QStringLiteral("写备忘录"));
        // Evaluation stops at the first step that fails, so commit() is reached only when all the
        // others succeeded.
        stored = transaction.isOpen() &&
                 (!hasEntry ||
                  store.appendMemo(ledger::笔记, {entryText(entry, session.clock().today())})) &&
                 (!hasDate || store.write(ledger::约, date)) &&
                 change.record(session.clock().now()) != 0 &&
                 ledger::stampHeader(store, session.clock().now()) && transaction.commit();
    }
    if (!stored) {
        // The reason is fetched before the store is moved, since a further store call could
        // replace it.
        const QString why = store.lastError();
        // Returns to the loan by the difference: from record 1 back to record 7 is skip(6).
        store.skip(record - store.recordNumber());
        prompts.message(QString(), kWriteFailed + why, PromptIcon::Error);
        return WriteOutcome::Failed;
    }
    return WriteOutcome::Written;
}

} // namespace loannotes
