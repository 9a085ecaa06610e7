#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// What the officer calls each ledger field. The stored names (金, 时, 息…) are the ledger's own and
// mean nothing to a reader; windows that name a field to the officer, or read a field from a
// column heading, go through this table.
namespace fieldcaptions {

struct Captions
{
    QString field;       // stored name
    QString display;     // the main window's caption without its blanks ("贷款余额")
    QStringList aliases; // the loan form's and the lists' captions for it, without blanks
};

// Every ledger field, in field order.
const std::vector<Captions>& ledgerCaptions();

// The display caption of a stored field name; the name itself for a field the ledger lacks.
QString displayCaption(const QString& field);

// A caption as typed or printed with blanks between its characters ("借 款 金 额"), made plain.
QString withoutBlanks(const QString& caption);

} // namespace fieldcaptions
