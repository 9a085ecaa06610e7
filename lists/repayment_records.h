#pragma once

#include "data/record_store.h"

#include <QDate>
#include <QString>

class Session;

// What was collected: the current borrower's repayment history, the loans with a collection
// today, this month or this year, and the whole repayment journal. Texts for the main window's
// large text box break lines with CR LF, as the history and the journal themselves do.
namespace repaymentrecords {

// The loan lists of "&E.还款记录".
enum class Period
{
    Today,     // 名 not empty, and 本日 or 本息日 on today's date
    ThisMonth, // 还时 or 还息时 in today's year and month
    ThisYear,  // b or x differs from 0 by more than the tolerance
};

// The condition of a list on a ledger record; dates are compared by their calendar date, so the
// time of day plays no part.
Condition condition(Period period, const QDate& today);

// Copies the ledger's loans of the period into the list table with the standard field list and
// gives the fields their display names (the filler's steps 2 to 5); the ledger is current. False
// with the reason in error.
bool fillList(Session& session, Period period, QString* error = nullptr);

// The current record's 名 followed directly by its whole 备; for a loan without history three
// line breaks, 13 spaces, 名 and "目前没有还款记录".
QString historyText(const RecordStore& store);

// The journal "liushui.txt" is read in one piece, however large; above this many bytes the
// officer is advised to read it with another program, and it is shown all the same.
constexpr qint64 kLargeJournalBytes = 56000;
inline const QString kLargeJournalMessage =
    QStringLiteral("记事本太大,建议退出本程序使用写字板程序打开liushui.txt文件阅读");

struct JournalView
{
    QString text;          // the heading and the whole journal
    bool tooLarge = false; // the file is longer than kLargeJournalBytes
};

// Five spaces, the unit name, "历年还本还息流水帐" and a line break, followed by the journal
// decoded from GBK; a missing journal gives the heading alone.
JournalView journalView(const Session& session);

} // namespace repaymentrecords
