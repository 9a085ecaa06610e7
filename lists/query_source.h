#pragma once

#include "data/record_store.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class Session;

// What the date and range queries share: the table they search and how they read it.
//
// A query searches the ledger, or, while the officer searches within a list's results
// (InResultsSearch), the result copy "lsk.qmv", whose fields may carry the list's column names
// instead of the ledger's. Fields are therefore resolved by name once per query against the
// table being searched, never by ledger field number.
namespace querysource {

inline const QString kResultCopyAlias = QStringLiteral("lsk");

// Makes the table a query searches current: the result copy while InResultsSearch is set (opened
// with the ledger password when it is not open yet), else the ledger. False when it cannot be
// opened.
bool makeCurrent(Session& session);

// Makes the result copy a copy of the list table, closing it first when it is open; both are
// keyed with the ledger password. False when the copy failed.
bool copyListToResultCopy(Session& session);

// A ledger field as the current table holds it: its number there, 0 when the table lacks it.
class Field
{
public:
    Field(const RecordStore& source, const QString& ledgerField);
    bool exists() const { return m_number != 0; }
    QString text(const RecordStore& store) const { return store.text(m_number); }
    double number(const RecordStore& store) const { return store.number(m_number); }
    QDateTime date(const RecordStore& store) const { return store.dateTime(m_number); }

private:
    int m_number;
};

// A record the lists may show: its 名 is not empty (the header record's is).
Condition withName(const RecordStore& source, Condition condition);
SqlCondition named(const RecordStore& source);

// Copies the records of the current table that meet condition into the list table with the
// standard fields plus extraField (when given and the source holds it) as column 21, in list
// column order, then gives the fields their display names and makes the ledger current again.
// Within results the list made is the one the officer will see, so the result copy becomes a
// copy of it: the next query within results searches what is on screen. False with the reason
// in error.
bool list(Session& session, const Condition& condition, const QString& extraField, QString* error);
bool list(Session& session, const SqlCondition& condition, const QString& extraField,
          QString* error);

} // namespace querysource
