#pragma once

#include "data/ledger_trail.h"

#include <QDateTime>
#include <QString>
#include <vector>

class RecordStore;
class Session;

// "撤销记帐": a posting made by mistake is reversed, never overwritten. The reversal puts back
// every field the posting changed (balance, interest totals, the year, month and day buckets, the
// limitation and settled-to dates, the mortgage's instalment fields) to its value before the
// posting; the repayment history 备 keeps the posting's line and gets one saying what was reversed
// and when (memos only ever grow, so 备 and 笔记 are not put back). A posting that moved money gets
// a journal line of the same form as its own with the amounts negated and "冲正" after it, so the
// journal still adds up. The reversal is itself in the trail, naming the posting it reversed.
namespace reversal {

// How far back postings are offered.
constexpr int kOfferedDays = 30;

// The current loan's postings (the ledger standing on it) from the last kOfferedDays days before
// now that have not been reversed, newest first.
std::vector<trail::Entry> reversiblePostings(const RecordStore& ledger, const QDateTime& now);

// What stands in the way of reversing posting on the current loan, as the officer's text: a later
// change that touched one of its fields (named by its moment and command), the posting already
// reversed, or a field that no longer holds what the posting left in it. Empty when nothing does.
QString obstacle(const RecordStore& ledger, const trail::Entry& posting);

enum class Outcome
{
    Reversed,
    Refused, // an obstacle, told to the officer; nothing changed
    Failed,  // the ledger could not be written; nothing changed
};

// Reverses posting on the current loan in one transaction (fields, 备 line, pending journal line,
// trail entry, header stamp), then appends the journal line as a posting does (see
// pending_journal.h). Tells the officer the outcome.
Outcome reversePosting(Session& session, const trail::Entry& posting);

// The whole command: a current loan is needed; its postings of the last 30 days are offered
// newest first in a list, each with its moment, command and amounts, and the officer chooses
// one; a confirmation
// "确定撤销<name><moment>的这笔记帐吗?" is asked before anything changes. True when a posting was
// reversed.
bool runReversal(Session& session);

namespace texts {
inline const QString Title = QStringLiteral("撤销记帐");
inline const QString NoneOffered = QStringLiteral("该户近30天没有可以撤销的记帐");
inline const QString ChoosePrompt = QStringLiteral("请选择要撤销的记帐：");
inline const QString Reversed = QStringLiteral("撤销完毕");
inline const QString Failed = QStringLiteral("撤销失败，请重试\n");
inline const QString JournalFailed =
    QStringLiteral("撤销已记入台账，但未能写入还款流水账 liushui.txt：");
inline const QString Reversal = QStringLiteral("冲正");
} // namespace texts

} // namespace reversal
