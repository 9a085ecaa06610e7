#pragma once

#include <QString>
#include <QStringList>

// A loan belongs to every registered village whose name occurs in its address; the village list
// is kept in "pz.ini", one section per village, in the order it is listed everywhere.

// Every village of the list whose name occurs in the address (exact, case-sensitive), in list
// order. An empty village name matches nothing.
QStringList villagesOf(const QString& address, const QStringList& villages);

// True when at least one village of the list occurs in the address.
bool hasRegisteredVillage(const QString& address, const QStringList& villages);

// True when the ID number occurs anywhere in the blacklist text (exact, case-sensitive). An empty
// ID number is never on the list; commands refuse empty ID numbers before asking.
bool isBlacklisted(const QString& idNumber, const QString& blacklistText);

// The "yy" value of each section of the village file, in file order. A section without a value
// is skipped; a missing file gives an empty list.
QStringList readVillages(const QString& pzIniPath);
