#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>
#include <unordered_map>
#include <vector>

// A loan belongs to every registered village whose name occurs in its address; the village list
// is kept in "pz.ini", one section per village, in the order it is listed everywhere.

// Finds the villages of a list that an address names, in time that grows with the address and
// not with the list: each place of the address is looked up once per distinct name length, so
// a list of a hundred thousand villages costs no more per address than one of ten. Made once
// per list, used for many addresses. Matches are exact and case-sensitive; an empty name matches
// nothing.
class VillageMatcher
{
public:
    explicit VillageMatcher(const QStringList& villages);

    // Indices into the list of the villages whose name occurs in the address, ascending, each
    // once.
    QVector<int> indicesIn(QStringView address) const;
    bool isEmpty() const { return m_byHash.empty(); }

private:
    const QStringList m_villages;
    std::vector<qsizetype> m_lengths;                      // the distinct lengths of the names
    std::unordered_map<size_t, std::vector<int>> m_byHash; // names by the hash of their text
};

// Every village of the list whose name occurs in the address (exact, case-sensitive), in list
// order. An empty village name matches nothing.
QStringList villagesOf(const QString& address, const QStringList& villages);

// True when at least one village of the list occurs in the address.
bool hasRegisteredVillage(const QString& address, const QStringList& villages);

// True when the ID number occurs anywhere in the blacklist text (exact, case-sensitive). An empty
// ID number is never on the list; commands refuse empty ID numbers before asking.
bool isBlacklisted(const QString& idNumber, const QString& blacklistText);

// The "yy" value of each section of the village file, in file order. A section without a value
// is skipped; a missing file gives an empty list. A file that exists but cannot be read or is
// not text gives an empty list too, with the reason in error.
QStringList readVillages(const QString& pzIniPath, QString* error = nullptr);
