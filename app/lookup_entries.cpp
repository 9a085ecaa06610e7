#include "app/lookup_entries.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/values.h"

#include <QHash>
#include <QStringView>
#include <algorithm>

LookupEntries readLookupEntries(RecordStore& store,
                                const std::function<void(const RecordStore&)>& alsoVisit)
{
    LookupEntries entries;
    const int current = store.recordNumber();
    const int loans = std::max(0, store.recordCount() - ledger::kFirstLoan + 1);
    for (QStringList* list :
         {&entries.names, &entries.accounts, &entries.ids, &entries.phones, &entries.addresses})
        list->reserve(loans);
    entries.records.reserve(loans);

    ledger::forEachLoan(store, [&] {
        entries.names.append(store.text(ledger::名));
        entries.accounts.append(intText(store.integer(ledger::科)));
        entries.ids.append(store.text(ledger::身号));
        entries.phones.append(store.text(ledger::电话));
        entries.addresses.append(store.text(ledger::址));
        entries.records.append(store.recordNumber());
        if (alsoVisit)
            alsoVisit(store);
        return true;
    });

    if (current >= 1 && current <= store.recordCount())
        store.goTo(current);
    return entries;
}

QVector<VillageNode> buildVillageTree(const LookupEntries& entries, const QStringList& addresses,
                                      const QStringList& villages)
{
    QVector<VillageNode> tree;
    tree.reserve(villages.size());
    // Villages by their first character, so that each address is walked once instead of being
    // searched for every village: the same matches as a substring search per village.
    QHash<char16_t, QVector<int>> byFirstChar;
    for (int v = 0; v < villages.size(); ++v) {
        tree.append(VillageNode{villages.at(v), {}});
        // An empty name would be found in every address; it names no village.
        if (!villages.at(v).isEmpty())
            byFirstChar[villages.at(v).at(0).unicode()].append(v);
    }
    if (byFirstChar.isEmpty())
        return tree;

    const int count = std::min<int>(entries.records.size(), addresses.size());
    for (int entry = 0; entry < count; ++entry) {
        const QStringView address(addresses.at(entry));
        for (qsizetype at = 0; at < address.size(); ++at) {
            const auto candidates = byFirstChar.constFind(address.at(at).unicode());
            if (candidates == byFirstChar.cend())
                continue;
            for (const int v : *candidates) {
                QVector<int>& loans = tree[v].loanEntries;
                // A name found twice in one address lists the loan once.
                if ((loans.isEmpty() || loans.last() != entry) &&
                    address.mid(at).startsWith(villages.at(v), Qt::CaseSensitive))
                    loans.append(entry);
            }
        }
    }
    return tree;
}

int firstEntryWithPrefix(const QStringList& texts, const QString& prefix)
{
    for (int i = 0; i < texts.size(); ++i) {
        if (texts.at(i).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

int exactThenPrefix(const QStringList& texts, const QString& text)
{
    return text.isEmpty() ? -1 : texts.indexOf(text);
}
