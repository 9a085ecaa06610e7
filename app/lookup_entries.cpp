#include "app/lookup_entries.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/values.h"

#include <algorithm>

LookupEntries readLookupEntries(RecordStore& store)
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
        return true;
    });

    if (current >= 1 && current <= store.recordCount())
        store.goTo(current);
    return entries;
}

QVector<VillageNode> buildVillageTree(const LookupEntries& entries, const QStringList& addresses,
                                      const QStringList& villages)
{
    const int count = std::min<int>(entries.records.size(), addresses.size());
    QVector<VillageNode> tree;
    tree.reserve(villages.size());
    for (const QString& village : villages) {
        VillageNode node;
        node.village = village;
        // An empty name would be found in every address; it names no village.
        if (!village.isEmpty()) {
            for (int entry = 0; entry < count; ++entry) {
                if (addresses.at(entry).contains(village, Qt::CaseSensitive))
                    node.loanEntries.append(entry);
            }
        }
        tree.append(std::move(node));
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
