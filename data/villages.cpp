#include "data/villages.h"

#include "platform/ini_file.h"

QStringList villagesOf(const QString& address, const QStringList& villages)
{
    QStringList found;
    for (const QString& village : villages) {
        if (!village.isEmpty() && address.contains(village, Qt::CaseSensitive))
            found.append(village);
    }
    return found;
}

bool hasRegisteredVillage(const QString& address, const QStringList& villages)
{
    return !villagesOf(address, villages).isEmpty();
}

bool isBlacklisted(const QString& idNumber, const QString& blacklistText)
{
    return !idNumber.isEmpty() && blacklistText.contains(idNumber, Qt::CaseSensitive);
}

QStringList readVillages(const QString& pzIniPath)
{
    static const QString key = QStringLiteral("yy");
    const IniFile file(pzIniPath);
    QStringList villages;
    for (const QString& section : file.sections()) {
        const QString village = file.value(section, key);
        if (!village.isEmpty())
            villages.append(village);
    }
    return villages;
}
