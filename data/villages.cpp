/*
 * Tells which listed villages an address names by hashing each stretch of the address that is as
 * long as some name, then comparing the texts on a hash hit. The matcher's constructor builds the
 * hash and length tables once and indicesIn just reads them, while villagesOf builds a fresh
 * matcher on every call. The remaining functions read the village list from an ini file and look
 * for an ID number in the blacklist text.
 */
#include "data/villages.h"

#include "platform/ini_file.h"

#include <QHashFunctions>
#include <algorithm>

VillageMatcher::VillageMatcher(const QStringList& villages) : m_villages(villages)
{
    for (int v = 0; v < m_villages.size(); ++v) {
        const QString& name = m_villages.at(v);
        if (name.isEmpty())
            continue;
        m_byHash[qHash(QStringView(name))].push_back(v);
        if (std::find(m_lengths.begin(), m_lengths.end(), name.size()) == m_lengths.end())
            m_lengths.push_back(name.size());
    }
}

QVector<int> VillageMatcher::indicesIn(QStringView address) const
{
    QVector<int> found;
    for (qsizetype at = 0; at < address.size(); ++at) {
        for (const qsizetype length : m_lengths) {
            // The lengths stand in order of first appearance, so a shorter one may still fit after
            // this one does not.
            if (length > address.size() - at)
                continue;
            const QStringView part = address.mid(at, length);
            const auto candidates = m_byHash.find(qHash(part));
            if (candidates == m_byHash.end())
                continue;
            for (const int v : candidates->second) {
                if (m_villages.at(v) == part)
                    found.append(v);
            }
        }
    }
    // A name found twice in one address counts once.
    std::sort(found.begin(), found.end());
    // unique drops only neighbouring duplicates, hence the sort before it.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

QStringList villagesOf(const QString& address, const QStringList& villages)
{
    QStringList found;
    for (const int v : VillageMatcher(villages).indicesIn(address))
        found.append(villages.at(v));
    return found;
}

bool hasRegisteredVillage(const QString& address, const QStringList& villages)
{
    return !villagesOf(address, villages).isEmpty();
}

bool isBlacklisted(const QString& idNumber, const QString& blacklistText)
{
    // contains() finds an empty string in any text, so the empty ID number is ruled out first.
    return !idNumber.isEmpty() && blacklistText.contains(idNumber, Qt::CaseSensitive);
}

QStringList readVillages(const QString& pzIniPath, QString* error)
{
    const IniFile file(pzIniPath);
    if (error)
        *error = file.errorString();
    QStringList villages;
    for (const auto& [section, village] : file.sectionValues(QStringLiteral("yy"))) {
        if (!village.isEmpty())
            villages.append(village);
    }
    return villages;
}
