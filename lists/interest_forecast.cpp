/*
 * Computes the accrued interest of the ledger's loans as of today, stores it in jl as a whole
 * number, and lists the named loans with that column. writeForecast checks the ledger, then
 * computes the figures, writes the changed ones and records the change inside one transaction;
 * fillList runs after it and copies the stored figures into the list table. A loan whose rate
 * table is damaged still gets a figure, but is gathered in Unreckoned, from which unreckonedText
 * makes the message. Cancelling is tracked in the store's shared progress object, so a result must
 * be read together with it.
 */
#include "lists/interest_forecast.h"

#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "interest/interest_engine.h"
#include "interest/rate_table.h"
#include "lists/list_table.h"
#include "platform/clock.h"

#include <algorithm>
#include <vector>

namespace interestforecast {

std::vector<qint64> computeFigures(Session& session, Unreckoned* unreckoned,
                                   std::vector<qint64>* written)
{
    RecordStore& store = session.store();
    WorkProgress& progress = store.progress();
    const int last = store.recordCount();
    progress.beginStep(QStringLiteral("正在计算应收利息"), last - ledger::kFirstLoan + 1,
                       WorkProgress::Cancel::Offered);
    RateTableCache cache;
    cache.beginPass();
    const QDate today = session.clock().today();
    const QString dataDir = session.dataDir().root();
    std::vector<qint64> figures;
    // With no loans the difference can be negative, and converted to size_t it would become an
    // enormous reservation; max keeps it at zero.
    figures.reserve(size_t(std::max(0, last - ledger::kFirstLoan + 1)));
    std::vector<int> fields = loanTermFields();
    // Each position is taken just before its field is appended. With n term fields, the name sits
    // at n, the rate table's name at n + 1 and jl at n + 2, while the term fields keep their
    // places at the front for accruedInterestOfRow.
    const int name = int(fields.size());
    fields.push_back(ledger::名);
    const int tableName = int(fields.size());
    fields.push_back(ledger::sjy);
    const int forecast = int(fields.size());
    fields.push_back(ledger::jl);
    store.readRows(
        fields,
        [&](int record, const ColumnRow& row) {
            progress.advance(record - ledger::kFirstLoan);
            // Returning false ends the walk early and leaves figures incomplete, so a caller must
            // check cancelled() before using them.
            if (progress.cancelled())
                return false;
            float interest = 0.0f;
            const RateTable& table = accruedInterestOfRow(row, dataDir, cache, today, &interest);
            figures.push_back(truncateToInteger(double(interest)));
            // Pushed once per figure, so both vectors share an index: written[i] is the old jl of
            // the record that figures[i] belongs to.
            if (written)
                written->push_back(row.integer(forecast));
            if (table.damaged && unreckoned) {
                const QString damaged = row.text(tableName);
                if (!unreckoned->damagedTables.contains(damaged))
                    unreckoned->damagedTables.append(damaged);
                const QString loan = row.text(name);
                if (!loan.isEmpty())
                    unreckoned->loanNames.append(loan);
                // Counts nameless loans too, so loans can exceed the number of names collected.
                ++unreckoned->loans;
            }
            return true;
        },
        ledger::kFirstLoan);
    return figures;
}

namespace {

// Every figure is computed before the first is written, and all are written by one statement:
// a write moves the store's read cursor off its walk, and one statement writes each page once in
// the order the records lie. A record is written only when its jl changes: rewriting a record
// costs far more than reading it, and a second forecast on the same day then writes next to
// nothing.
bool computeAndWrite(Session& session, Unreckoned* unreckoned)
{
    RecordStore& store = session.store();
    WorkProgress& progress = store.progress();
    std::vector<qint64> written;
    const std::vector<qint64> figures = computeFigures(session, unreckoned, &written);
    // A cancelled pass returns only the figures reached so far, and those must not be written.
    if (progress.cancelled())
        return false;
    progress.beginStep(QStringLiteral("正在写入应收利息"), qint64(figures.size()),
                       WorkProgress::Cancel::Offered);
    std::vector<std::pair<int, QVariant>> changed;
    for (size_t at = 0; at < figures.size(); ++at) {
        if (progress.cancelled())
            return false;
        progress.advance(qint64(at));
        // Index 0 is record kFirstLoan, index 5 is kFirstLoan + 5. A loan with 150 in jl and a new
        // figure of 150 is left out.
        if (written[at] != figures[at])
            changed.emplace_back(ledger::kFirstLoan + int(at), figures[at]);
    }
    return !progress.cancelled() && store.writeToRecords(ledger::jl, changed);
}

} // namespace

bool writeForecast(Session& session, QString* error, Unreckoned* unreckoned)
{
    RecordStore& store = session.store();
    if (!listtable::makeLedgerCurrent(session))
        return listtable::fail(session, error, QStringLiteral("无法打开台帐"));
    // The check, the pass and the write each go through every page: kept, each is deciphered
    // once, and the changed pages stay in memory until the commit writes them.
    const WholeTableHold hold(store);
    WorkProgress& progress = store.progress();
    progress.beginStep(QStringLiteral("正在检查台帐"), 0, WorkProgress::Cancel::Offered);
    QString damaged;
    if (!ledger::checkBeforeRewrite(store, &damaged)) {
        if (error)
            *error = damaged;
        return false;
    }
    bool ok = false;
    {
        Transaction transaction(store);
        // The chain stops at the first failure, so the trail entry is made only after the figures
        // are written, and both belong to the same transaction. A result of 0 from the trail
        // counts as failure and prevents the commit.
        ok = transaction.isOpen() && computeAndWrite(session, unreckoned) &&
             trail::recordLedgerChange(store, session.clock().now(), QStringLiteral("应收利息预测"),
                                       QStringLiteral("各户应收利息写入jl"),
                                       store.recordCount() - ledger::kHeaderRecord,
                                       {ledger::jl}) != 0;
        if (ok && !progress.cancelled()) {
            // From here cancelling is no longer offered, so the commit is not interrupted halfway.
            progress.beginStep(QStringLiteral("正在保存"), 0, WorkProgress::Cancel::NotOffered);
            ok = transaction.commit();
        }
        // A cancelled run returns false without this error text; the caller tells it from a
        // failure by the progress object.
        if (!ok && !progress.cancelled())
            listtable::fail(session, error, QStringLiteral("无法写入应收利息"));
    }
    // The pass and the write move the store's position, so the session's record is restored, also
    // after a failed or cancelled write.
    store.goTo(session.currentRecord);
    return ok && !progress.cancelled();
}

QString unreckonedText(const Unreckoned& unreckoned)
{
    if (unreckoned.damagedTables.isEmpty())
        return {};
    constexpr int kNamesShown = 20;
    QStringList lines;
    for (const QString& table : unreckoned.damagedTables)
        lines << damagedRateTableText(table);
    lines << QStringLiteral("以下%1户贷款的应收利息没有按利率表计算：").arg(unreckoned.loans);
    if (!unreckoned.loanNames.isEmpty()) {
        QString names = unreckoned.loanNames.mid(0, kNamesShown).join(QStringLiteral("、"));
        // Marks the list as incomplete: 25 names show 20 followed by "等", and 3 loans of which one
        // has no name show 2 followed by "等".
        if (unreckoned.loanNames.size() < unreckoned.loans ||
            unreckoned.loanNames.size() > kNamesShown)
            names += QStringLiteral("等");
        lines << names;
    }
    return lines.join(u'\n');
}

bool fillList(Session& session, QString* error)
{
    // The forecast is written by now: there is nothing left to cancel.
    RecordStore& store = session.store();
    store.progress().beginStep(
        QStringLiteral("正在列出贷户"), store.recordCount() - ledger::kFirstLoan + 1,
        WorkProgress::Cancel::NotOffered, WorkProgress::Counted::ByStatement);
    if (!listtable::copyToListTable(session, listtable::named(),
                                    listtable::standardFieldsWith(QStringLiteral("jl"))) ||
        !listtable::prepareListTable(session))
        return listtable::fail(session, error, QStringLiteral("无法复制清单记录"));
    // Set only after both the copy and the preparation succeed, so a failure leaves the previous
    // kind in place.
    session.ListKind = kListKind;
    return true;
}

} // namespace interestforecast
