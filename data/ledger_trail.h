#pragma once

#include "data/record_store.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>
#include <vector>

// The ledger's trail: every change to the ledger leaves an entry, written in the transaction of
// the change, in the ledger's own file (so it is enciphered, backed up, imported and restored
// with it). An entry names the moment, the command in the officer's words, the loan by its
// record identity (which survives inserts and deletes) with its name and account number at that
// moment, and for each field written its value before and after.
//
// Values are kept in a stored form that reads back exactly: numbers in the shortest text that
// reads back as the same double (or 32-bit real), dates as "yyyyMMdd" or "yyyyMMddHHmmss", a
// date never set as the empty text, texts as they are. A memo that only grew keeps just the
// text added; a photograph keeps its size in bytes.
namespace trail {

struct FieldChange
{
    enum Kind
    {
        Value,    // before and after in stored form
        Appended, // a memo grew by `after`; before is empty
        Whole,    // a command over the whole ledger wrote this field in every loan
    };
    int field = 0;
    Kind kind = Value;
    QString before;
    QString after;

    bool operator==(const FieldChange& other) const
    {
        return field == other.field && kind == other.kind && before == other.before &&
               after == other.after;
    }
};

struct Entry
{
    qint64 id = 0; // rises with every entry
    QDateTime at;
    QString command;
    qint64 loan = 0; // record identity; 0 for an entry about the whole ledger
    QString name;
    QString account;
    QString note;        // what the command did, in a few words
    qint64 reverses = 0; // the entry a reversal undid
    int loans = 0;       // loans a command over many loans touched
    std::vector<FieldChange> changes;
};

// The stored form of the current record's field, and the value it stands for.
QString storedValue(const RecordStore& ledger, int field);
QVariant valueOf(FieldType type, const QString& stored);
// A stored value of a ledger field as the main window shows it (see ledger_display.h): a blank
// amount as 0, another blank number and a date never set as the empty text, a photograph by its
// size.
QString shownValue(int field, FieldType type, const QString& stored);

// A change to one loan of the ledger (the current table). Made before the change, it keeps the
// values of the current record; record() then writes the entry with the fields that differ.
class LoanChange
{
public:
    LoanChange(RecordStore& ledger, QString command);
    // For a loan that is not there yet: every field counts as blank before.
    static LoanChange ofNewLoan(RecordStore& ledger, QString command);

    // Writes the entry of the change, comparing the loan's fields now with those kept. Call it
    // inside the change's transaction, after the loan's fields are written: with the loan current
    // (a new loan) or anywhere (a loan that was there before, found again by its identity; a
    // deleted one has every field blank after). The current record stays as it was. Returns the
    // entry's id, or 0 with the store's lastError().
    qint64 record(const QDateTime& at, const QString& note = {}, qint64 reverses = 0);

private:
    LoanChange(RecordStore& ledger, QString command, bool newLoan);
    std::vector<QString> valuesNow() const;

    RecordStore& m_ledger;
    QString m_command;
    qint64 m_loan = 0;
    std::vector<QString> m_before; // stored form of fields 1…n
};

// Writes an entry about the whole ledger: what a command over many loans did and how many it
// touched, with the fields it wrote in every loan (each as a Whole change). Call it inside the
// command's transaction when it has one. Returns the entry's id, or 0 with lastError().
qint64 recordLedgerChange(RecordStore& ledger, const QDateTime& at, const QString& command,
                          const QString& note, int loans, const std::vector<int>& fields = {});

// The same for a ledger that is to replace the data directory's (an import, a restore): the entry
// is written into the file at path (keyed with the ledger password) before it takes the
// ledger's place, so the ledger that arrives carries it, and a kill leaves the old ledger or the
// new one with its entry. Every field counts as written. False with the reason in error.
bool recordReplacement(const QString& path, const QDateTime& at, const QString& command,
                       const QString& note, QString* error);

// Writes the entries of a change of one field in many loans, one for each loan whose value
// changes, and the entry of the whole command after them; a change of more than 1000 loans gets
// the entry of the whole command alone, with field written in every loan. Call it before the
// change, inside its transaction: it reads the values before from the loans at records (their
// numbers now).
// Returns false with lastError().
bool recordFieldChange(RecordStore& ledger, const QDateTime& at, const QString& command,
                       const QString& note, const std::vector<int>& records, int field,
                       const QString& after);

// The entries of one loan (by identity), newest first; at most limit of them when limit > 0.
std::vector<Entry> loanTrail(const RecordStore& ledger, qint64 loan, int limit = 0);
// Every entry from…to (inclusive), newest first.
std::vector<Entry> trailBetween(const RecordStore& ledger, const QDateTime& from,
                                const QDateTime& to);
// Entries after the one with id afterId that concern loan: its own and those of the whole
// ledger, newest first.
std::vector<Entry> entriesAfter(const RecordStore& ledger, qint64 loan, qint64 afterId);

// The moment as the trail keeps it, and back: the wall-clock time of the program's clock (local
// time, see clock.h) in seconds, read back as the same wall-clock time.
qint64 secondsOf(const QDateTime& at);
QDateTime momentOf(qint64 seconds);

} // namespace trail
