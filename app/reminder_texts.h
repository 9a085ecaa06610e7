#pragma once

#include "app/lookup_entries.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <vector>

class RecordStore;
class Session;

// How far around today the start-up reminders look, in whole days. Kept in "pz.ini" under the
// section "提醒" (it holds no "yy", so it is no village):
//   到期天数 = 30       a due date this many days ahead or behind
//   跟踪起始天数 = 25   a loan granted at least this many days ago ...
//   跟踪截止天数 = 35   ... and at most this many
//   备忘回溯天数 = 30   a follow-up date reached at most this many days ago
//   时效提前天数 = 60   a limitation date at most this many days ahead ...
//   时效回溯天数 = 30   ... or at most this many days behind
// A missing file, key or section, a file that cannot be read, a value that is no whole number
// of 0 to 36500 days, and a follow-up window whose start lies after its end all read as these
// defaults.
struct ReminderWindows
{
    int dueDays = 30;
    int followUpFrom = 25;
    int followUpTo = 35;
    int furtherBack = 30;
    int limitationAhead = 60;
    int limitationBack = 30;
};

ReminderWindows readReminderWindows(const QString& pzIniPath);

// The three texts the officer is stepped through at start-up; an empty text is skipped. Each
// that is not empty is made of sections: a heading with the count, a line of column captions and
// one line per loan: name, account number, the date the reminder is about and the balance,
// separated by tabs so that the text box can line the columns up. Loans are listed by that date,
// soonest first, then in ledger order. Only loans with a balance are reminded of; dates are
// compared by calendar day, whatever time of day they hold.
struct ReminderTexts
{
    // Two sections, an empty line between them, either left out when it lists no loan: first the
    // loans whose limitation date 时 lies at most limitationAhead days ahead or limitationBack
    // days behind, then those whose due date (or extension date, when that lies at or after it)
    // is at most dueDays away, ahead or behind.
    QString dueSoon;
    // Loans granted followUpFrom to followUpTo days ago: time for the first follow-up survey.
    QString followUp;
    // Loans whose follow-up date 约 is today or at most furtherBack days earlier; an unset date
    // reminds of nothing. Nothing clears 约 once it has been acted on, so an older one is left
    // alone rather than reminded of at every start.
    QString further;

    bool isEmpty() const { return dueSoon.isEmpty() && followUp.isEmpty() && further.isEmpty(); }
};

// Gathers the loans to remind of, one loan at a time, so that a read of the ledger made anyway
// (the lookups' at start-up) can fill the texts without a pass of its own: a pass over the ledger
// costs about the same however few fields it reads.
class ReminderCollector
{
public:
    ReminderCollector(const QDate& today, const ReminderWindows& windows);

    // The ledger fields a loan is gathered from, in the order add() takes their values.
    static const std::vector<int>& fields();
    // A loan (not marked deleted) by its record number and its values of fields(). Loans
    // without a name are passed over.
    void add(int record, const QVariantList& values);

    ReminderTexts texts() const;

    // A loan as one reminder line shows it.
    struct Line
    {
        QDate date;
        int record = 0;
        QString name, account, dateNote;
        double balance = 0;
    };

private:
    QDate m_today;
    ReminderWindows m_windows;
    QVector<Line> m_limitation, m_due, m_followUp, m_further;
};

// One query over the loans of the current ledger reading only the fields the texts need (no
// photographs, no memos); records without a name and records marked deleted are passed over.
// The store's current record stays as it was.
ReminderTexts readReminderTexts(RecordStore& store, const QDate& today,
                                const ReminderWindows& windows);

// The share of the lookups' read of the ledger that gathers its loans into collector.
SharedRead gatheringRead(ReminderCollector& collector);

// The windows from the data directory's "pz.ini" and a collector on the clock's today.
ReminderCollector reminderCollector(const Session& session);
