#pragma once

#include "data/tally.h"

#include <QString>
#include <QVector>
#include <QtGlobal>
#include <array>

class Session;

// "&P.打开总帐": the summary of the whole portfolio, as the large text box and the list view of
// subjects show it.
namespace generalledger {

inline const QString kSummaryAlias = QStringLiteral("xdkm");
// The progress window's title, and the steps of the work: the pass over the loans, the sort and
// the writing of the summary table.
inline const QString kCaption = QStringLiteral("打开总帐");
constexpr int kSteps = 3;
// The account number of the closing record appended to the summary table.
constexpr qint64 kClosingAccount = 9999999999999;
// An account number's subject: the account integer-divided by this.
constexpr qint64 kSubjectDivisor = 1000000;

using ::Tally;

// The totals over every record from 2 to the last. "This year" is the year of the clock's today.
struct Totals
{
    Tally balance;                    // 金 of every record with a name
    Tally granted;                    // 金 + b of every record whose 借 lies in this year
    Tally interestCollected;          // x of every record whose x is not 0
    Tally principalCollected;         // b of every record whose b is not 0
    std::array<Tally, 4> fourLevel{}; // 金 by 旧类, in the order of loanclasses::fourLevel()
    std::array<Tally, 5> fiveLevel{}; // 金 by 类, in the order of loanclasses::fiveLevel()
};

// One row of the list view: the named loans of one subject.
struct SubjectRow
{
    qint64 subject = 0;
    Tally balance;   // 金
    Tally granted;   // loans whose 借 lies in this year: 金 + b, as in Totals
    Tally collected; // loans whose b is not 0: b, as in Totals
};

struct Summary
{
    Totals totals;
    QVector<SubjectRow> subjects; // ascending by subject; only subjects with a named loan
};

// Reads the summary off the ledger in one pass (the ledger is opened first when another table is
// current). Amounts are plain sums of the stored doubles; nothing is rounded.
Summary readSummary(Session& session);

// The large text box's text, lines ended by CR LF: the total balance, the classes, the pointer
// to the list of subjects and the year's lending and collections. Amounts with thousands
// separators, counts as whole numbers.
QString summaryText(const Totals& totals);

// The whole command after the display has been cleared: readSummary(), then the summary table
// "xdkm.qmv" written (the named loans sorted by 科, keyed with the ledger password, followed by
// a closing record whose 科 is kClosingAccount) and left current at its first record under
// kSummaryAlias. ListMode becomes 2 and InResultsSearch off whatever happens, since another table
// may be current. The summary is complete even when the table could not be written; false then,
// with the reason in error. Cancelled through the store's progress before the table is written, it
// returns false and the summary table stays as it was.
bool openGeneralLedger(Session& session, Summary* summary, QString* error = nullptr);

} // namespace generalledger
