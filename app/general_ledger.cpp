#include "app/general_ledger.h"

#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/loan_classes.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "lists/list_table.h"
#include "platform/clock.h"

#include <map>

namespace generalledger {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// "正常: 1,234.5元   3笔" and the like.
QString tallyText(const Tally& tally, const QString& unitGap)
{
    return withThousands(tally.amount) + QStringLiteral("元") + unitGap + intText(tally.count) +
           QStringLiteral("笔");
}

bool fail(const Session& session, QString* error, const QString& fallback)
{
    if (error) {
        const QString reason = session.store().lastError();
        *error = reason.isEmpty() ? fallback : reason;
    }
    return false;
}

// The named loans sorted by 科 into the summary table, opened as the current table with the
// closing record appended and the first record current.
bool writeSummaryTable(Session& session, QString* error)
{
    RecordStore& store = session.store();
    const QString target = session.dataDir().path(filenames::SummaryLedger);
    const QString password = tablekeys::ledgerPassword();
    // The sort writes its table under another name first: cancelled, it leaves the last summary
    // table as it was.
    WorkProgress& progress = store.progress();
    progress.beginStep(QStringLiteral("正在按科目排序"), store.recordCount(),
                       WorkProgress::Cancel::Offered, WorkProgress::Counted::ByStatement);
    if (progress.cancelled() ||
        !store.sortWhere(target, QStringLiteral("科"), listtable::named(), password))
        return fail(session, error, QStringLiteral("无法排序"));
    if (progress.cancelled())
        return false;
    progress.beginStep(QStringLiteral("正在写入总帐表"), 0, WorkProgress::Cancel::NotOffered);
    if (!store.openReplacingCurrent(target, kSummaryAlias, password))
        return fail(session, error, QStringLiteral("无法打开总帐表"));
    QVector<QVariant> closing(ledger::科);
    closing[ledger::科 - 1] = kClosingAccount;
    if (!store.addRecord(closing))
        return fail(session, error, QStringLiteral("无法写入总帐表"));
    store.first();
    return true;
}

} // namespace

Summary readSummary(Session& session)
{
    RecordStore& store = session.store();
    if (store.current() != ledger::kAlias)
        ledger::open(store, session.dataDir().root());
    const int thisYear = session.clock().today().year();

    Summary summary;
    Totals& totals = summary.totals;
    // Subjects come out in ascending order, exactly as a walk over the loans sorted by account
    // would group them, and without a closing record that a larger account could overtake.
    std::map<qint64, SubjectRow> subjects;
    const int count = store.recordCount();
    WorkProgress& progress = store.progress();
    progress.beginStep(QStringLiteral("正在汇总贷款"), count - ledger::kFirstLoan + 1,
                       WorkProgress::Cancel::Offered);
    // A pass over the columns the figures need reads far less of every record than going to it.
    enum Column
    {
        Balance,
        Principal,
        Interest,
        Granted,
        Name,
        FiveLevel,
        FourLevel,
        Account
    };
    store.readColumnsOfAll(
        {ledger::金, ledger::b, ledger::x, ledger::借, ledger::名, ledger::类, ledger::旧类,
         ledger::科},
        [&](int record, bool, const QVariantList& values) {
            progress.advance(record - ledger::kFirstLoan);
            if (progress.cancelled())
                return false;
            const double balance = values[Balance].toDouble();
            const double principal = values[Principal].toDouble();
            const double interest = values[Interest].toDouble();
            const bool grantedThisYear = values[Granted].toDateTime().date().year() == thisYear;
            const bool named = !values[Name].toString().isEmpty();

            if (grantedThisYear)
                totals.granted.add(balance + principal);
            if (named)
                totals.balance.add(balance);
            if (!nearlyZero(interest))
                totals.interestCollected.add(interest);
            if (!nearlyZero(principal))
                totals.principalCollected.add(principal);
            const int five = loanclasses::fiveLevelIndex(values[FiveLevel].toString());
            if (five >= 0)
                totals.fiveLevel[std::size_t(five)].add(balance);
            const int four = loanclasses::fourLevelIndex(values[FourLevel].toString());
            if (four >= 0)
                totals.fourLevel[std::size_t(four)].add(balance);

            if (!named)
                return true;
            const qint64 subject = values[Account].toLongLong() / kSubjectDivisor;
            SubjectRow& row = subjects[subject];
            row.subject = subject;
            row.balance.add(balance);
            // The same figures as the totals: b2 holds only the month of the last repayment, so
            // a loan repaid in several months would show less here than in the text beside it.
            if (grantedThisYear)
                row.granted.add(balance + principal);
            if (!nearlyZero(principal))
                row.collected.add(principal);
            return true;
        },
        ledger::kFirstLoan);
    summary.subjects.reserve(int(subjects.size()));
    for (const auto& entry : subjects)
        summary.subjects.push_back(entry.second);
    return summary;
}

QString summaryText(const Totals& totals)
{
    const QString gap = QStringLiteral("   ");
    QString text = kLineEnd;
    text += QStringLiteral("贷款余额合计为: ") + withThousands(totals.balance.amount) +
            QStringLiteral(" 元") + gap + intText(totals.balance.count) +
            QStringLiteral("笔      ") + kLineEnd;
    text += kLineEnd + kLineEnd;
    text += QStringLiteral("其中四级分类:") + kLineEnd;
    for (std::size_t i = 0; i < loanclasses::fourLevel().size(); ++i)
        text += loanclasses::fourLevel()[i] + QStringLiteral(": ") +
                tallyText(totals.fourLevel[i], gap) + kLineEnd;
    text += kLineEnd + QStringLiteral("其中五级分类:") + kLineEnd;
    for (std::size_t i = 0; i < loanclasses::fiveLevel().size(); ++i)
        text += loanclasses::fiveLevel()[i] + QStringLiteral(": ") +
                tallyText(totals.fiveLevel[i], gap) + kLineEnd;
    text += kLineEnd + QStringLiteral("其中按科目分:见右表");

    const QString yearGap = QStringLiteral("  ");
    text += kLineEnd + kLineEnd;
    text += QStringLiteral("本年累计放出贷款: ") + tallyText(totals.granted, yearGap) + kLineEnd;
    text += QStringLiteral("本年累计收回本金: ") + tallyText(totals.principalCollected, yearGap) +
            kLineEnd;
    text += QStringLiteral("本年累计收回利息: ") + tallyText(totals.interestCollected, yearGap) +
            kLineEnd;
    return text;
}

bool openGeneralLedger(Session& session, Summary* summary, QString* error)
{
    RecordStore& store = session.store();
    if (store.current() != ledger::kAlias)
        ledger::open(store, session.dataDir().root());
    // The pass reads every page and the sort reads the named loans' pages again: kept, each is
    // deciphered once.
    const WholeTableHold hold(store);
    *summary = readSummary(session);
    const bool written =
        !session.store().progress().cancelled() && writeSummaryTable(session, error);
    session.ListMode = 2;
    session.InResultsSearch = false;
    return written;
}

} // namespace generalledger
