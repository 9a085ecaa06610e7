#include "app/lookup_entries.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/values.h"
#include "data/villages.h"

#include <algorithm>
#include <utility>

namespace {

// The fields the entries show; a write of any other field leaves them as they are.
const QVector<int> kLookupFields = {ledger::名, ledger::科, ledger::身号, ledger::电话, ledger::址};

struct EntryTexts
{
    QString name, account, id, phone, address;
};

EntryTexts readEntry(const RecordStore& store)
{
    return {store.text(ledger::名), intText(store.integer(ledger::科)), store.text(ledger::身号),
            store.text(ledger::电话), store.text(ledger::址)};
}

} // namespace

LookupEntries readLookupEntries(const RecordStore& store, const SharedRead* also)
{
    LookupEntries entries;
    const int loans = std::max(0, store.recordCount() - ledger::kFirstLoan + 1);
    for (QStringList* list :
         {&entries.names, &entries.accounts, &entries.ids, &entries.phones, &entries.addresses})
        list->reserve(loans);
    entries.records.reserve(loans);

    std::vector<int> fields(kLookupFields.begin(), kLookupFields.end());
    if (also)
        fields.insert(fields.end(), also->fields.begin(), also->fields.end());
    QVariantList shared(also ? qsizetype(also->fields.size()) : 0);
    const bool read = store.readRows(
        fields,
        [&](int record, const ColumnRow& row) {
            entries.names.append(row.text(0));
            entries.accounts.append(intText(row.integer(1)));
            entries.ids.append(row.text(2));
            entries.phones.append(row.text(3));
            entries.addresses.append(row.text(4));
            entries.records.append(record);
            if (also) {
                for (int i = 0; i < shared.size(); ++i)
                    shared[i] = row.value(int(kLookupFields.size()) + i);
                also->visit(record, row.isDeleted(), shared);
            }
            return true;
        },
        ledger::kFirstLoan);
    return read ? entries : LookupEntries();
}

QVector<VillageNode> buildVillageTree(const LookupEntries& entries, const QStringList& addresses,
                                      const QStringList& villages)
{
    QVector<VillageNode> tree;
    tree.reserve(villages.size());
    for (const QString& village : villages)
        tree.append(VillageNode{village, {}});
    // Each address is looked up once, however many villages there are.
    const VillageMatcher matcher(villages);
    if (matcher.isEmpty())
        return tree;
    const int count = std::min<int>(entries.records.size(), addresses.size());
    for (int entry = 0; entry < count; ++entry) {
        for (const int v : matcher.indicesIn(addresses.at(entry)))
            tree[v].loanEntries.append(entry);
    }
    return tree;
}

LookupCache::Changes LookupCache::refresh(RecordStore& store, const QStringList& villages,
                                          const SharedRead* also)
{
    Changes changes;
    const RecordStore::ChangeMark mark = store.changeMark();
    const std::optional<RecordStore::RecordChanges> since =
        m_read ? store.recordChangesSince(m_mark, kLookupFields) : std::nullopt;
    const int loans = std::max(0, store.recordCount() - ledger::kFirstLoan + 1);
    m_mark = mark;
    if (!since || loans != m_entries.records.size() + qsizetype(since->inserted.size()) ||
        !insertEntries(since->inserted, &changes)) {
        changes = Changes();
        readAll(store, villages, also, &changes);
        return changes;
    }

    std::vector<int> records = since->written;
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    const int current = store.recordNumber();
    QVector<int> moved; // entries whose name or address changed, for the tree
    QStringList oldNames, oldAddresses;
    for (const int record : records) {
        const int entry = record - ledger::kFirstLoan;
        if (entry < 0 || entry >= loans || !store.goTo(record))
            continue;
        EntryTexts texts = readEntry(store);
        QString& name = m_entries.names[entry];
        QString& address = m_entries.addresses[entry];
        const bool nameOrAddress = texts.name != name || texts.address != address;
        if (!nameOrAddress && texts.account == m_entries.accounts.at(entry) &&
            texts.id == m_entries.ids.at(entry) && texts.phone == m_entries.phones.at(entry))
            continue;
        changes.entries.append(entry);
        if (nameOrAddress) {
            moved.append(entry);
            oldNames.append(std::exchange(name, std::move(texts.name)));
            oldAddresses.append(std::exchange(address, std::move(texts.address)));
        }
        m_entries.accounts[entry] = std::move(texts.account);
        m_entries.ids[entry] = std::move(texts.id);
        m_entries.phones[entry] = std::move(texts.phone);
    }
    if (current >= 1 && current <= store.recordCount())
        store.goTo(current);

    if (villages != m_villages) {
        m_villages = villages;
        m_tree = buildVillageTree(m_entries, m_entries.addresses, m_villages);
        changes.wholeTree = true;
    } else {
        for (int i = 0; i < moved.size(); ++i)
            moveInTree(moved.at(i), oldNames.at(i), oldAddresses.at(i), &changes);
    }
    return changes;
}

void LookupCache::readAll(const RecordStore& store, const QStringList& villages,
                          const SharedRead* also, Changes* changes)
{
    m_entries = readLookupEntries(store, also);
    m_villages = villages;
    m_tree = buildVillageTree(m_entries, m_entries.addresses, m_villages);
    m_read = true;
    changes->allEntries = true;
    changes->wholeTree = true;
}

bool LookupCache::insertEntries(const std::vector<int>& inserted, Changes* changes)
{
    for (const int record : inserted) {
        const int entry = record - ledger::kFirstLoan;
        if (entry < 0 || entry > m_entries.records.size())
            return false;
        for (QStringList* list : {&m_entries.names, &m_entries.accounts, &m_entries.ids,
                                  &m_entries.phones, &m_entries.addresses})
            list->insert(entry, QString());
        m_entries.records.append(ledger::kFirstLoan + int(m_entries.records.size()));
        for (VillageNode& village : m_tree) {
            QVector<int>& loans = village.loanEntries;
            for (auto at = std::lower_bound(loans.begin(), loans.end(), entry); at != loans.end();
                 ++at)
                ++*at;
        }
        changes->inserted.append(entry);
    }
    // Every loan from the first insert on has a new record number, which the tree's nodes hold.
    changes->wholeTree = !inserted.empty();
    return true;
}

void LookupCache::moveInTree(int entry, const QString& oldName, const QString& oldAddress,
                             Changes* changes)
{
    // The same match as the tree's.
    const VillageMatcher matcher(m_villages);
    const QVector<int> before = matcher.indicesIn(oldAddress);
    const QVector<int> after = matcher.indicesIn(m_entries.addresses.at(entry));
    const bool renamed = oldName != m_entries.names.at(entry);
    for (int v = 0; v < m_tree.size(); ++v) {
        const bool was = before.contains(v);
        const bool is = after.contains(v);
        if (!was && !is)
            continue;
        QVector<int>& loans = m_tree[v].loanEntries;
        const auto at = std::lower_bound(loans.begin(), loans.end(), entry);
        const int row = int(at - loans.begin());
        if (was && !is) {
            if (at == loans.end() || *at != entry)
                continue;
            loans.erase(at);
            changes->tree.append({TreeChange::Removed, v, row, entry});
        } else if (!was && is) {
            loans.insert(at, entry);
            changes->tree.append({TreeChange::Inserted, v, row, entry});
        } else if (renamed) {
            changes->tree.append({TreeChange::Renamed, v, row, entry});
        }
    }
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
