#pragma once

#include <QDate>
#include <QString>

class RecordStore;
class Session;

// How far around today the start-up reminders look, in whole days. Kept in "pz.ini" under the
// section "提醒" (it holds no "yy", so it is no village):
//   到期天数 = 30       a due date this many days ahead or behind
//   跟踪起始天数 = 25   a loan granted at least this many days ago ...
//   跟踪截止天数 = 35   ... and at most this many
// A missing file, key or section, a file that cannot be read, a value that is no whole number
// of 0 to 36500 days, and a follow-up window whose start lies after its end all read as these
// defaults.
struct ReminderWindows
{
    int dueDays = 30;
    int followUpFrom = 25;
    int followUpTo = 35;
};

ReminderWindows readReminderWindows(const QString& pzIniPath);

// The three texts the officer is stepped through at start-up; an empty text is skipped. Each
// that is not empty is a heading with the count, a line of column captions and one line per loan:
// name, account number, the date the reminder is about and the balance, separated by tabs so
// that the text box can line the columns up. Loans are listed by that date, then in ledger order.
struct ReminderTexts
{
    // Loans with a balance whose due date (or extension date, when that lies at or after it)
    // is at most dueDays away, ahead or behind.
    QString dueSoon;
    // Loans with a balance granted followUpFrom to followUpTo days ago: time for the first
    // follow-up survey.
    QString followUp;
    // Loans whose follow-up date 约 is today or earlier; an unset date reminds of nothing.
    QString further;

    bool isEmpty() const { return dueSoon.isEmpty() && followUp.isEmpty() && further.isEmpty(); }
};

// One query over the loans of the current ledger reading only the fields the texts need (no
// photographs, no memos); records without a name and records marked deleted are passed over.
// The store's current record stays as it was.
ReminderTexts readReminderTexts(RecordStore& store, const QDate& today,
                                const ReminderWindows& windows);

// The texts for the session's ledger on the clock's today, with the windows from the data
// directory's "pz.ini".
ReminderTexts readReminderTexts(Session& session);
