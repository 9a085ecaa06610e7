#pragma once

#include "data/record_store.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <vector>

// The entries of the four lookup lists (name, account, identity number, telephone), one per
// ledger record from record 2 in record order; entry i belongs to record records[i].
struct LookupEntries
{
    QStringList names, accounts, ids, phones;
    QStringList addresses; // `址` of each entry, for the village tree
    QVector<int> records;
};

// Work that shares the lookups' read of the ledger: the fields it needs and what it does with
// each record's values of them, in the order of fields. Records marked deleted are visited too.
struct SharedRead
{
    std::vector<int> fields;
    std::function<void(int record, bool deleted, const QVariantList& values)> visit;
};

// One query over the ledger from record 2 reading `名`, `科`, `身号`, `电话` and `址` only (no
// photographs, no memos), and the fields of also when given. The store's current record stays as
// it was; entries that cannot be read are left empty.
LookupEntries readLookupEntries(const RecordStore& store, const SharedRead* also = nullptr);

// One village of the tree and the loans whose address contains its name.
struct VillageNode
{
    QString village;
    QVector<int> loanEntries; // indices into the LookupEntries, in record order
};

// A node for each registered village in list order, each holding the entries whose address
// contains the village name. A loan matching no village is in no node; a loan whose address
// contains several village names is under each of them.
QVector<VillageNode> buildVillageTree(const LookupEntries& entries, const QStringList& addresses,
                                      const QStringList& villages);

// The lookup entries and the village tree kept between refreshes of the main window. refresh()
// reads again only the loans added or inserted and those whose name, account, ID, phone or
// address was written since the previous refresh, and says what changed so that the lists and the
// tree can be changed in place. Everything is read again after any other change of the records
// (loans removed or written in bulk), on another table or another opening of the ledger (a
// restore, an import), and after a change of the file by another connection; the tree is built
// anew when the village list changed.
class LookupCache
{
public:
    // One change of the tree: a loan entry's node removed from or inserted into the list of a
    // village (its index in the tree) at row, or its name changed there. Changes are to be made in
    // their order; each row counts the nodes as the changes before it left them.
    struct TreeChange
    {
        enum Kind
        {
            Removed,
            Inserted,
            Renamed
        };
        Kind kind;
        int village;
        int row;
        int entry;
    };

    struct Changes
    {
        bool allEntries = false; // every entry was read anew; otherwise:
        // entries inserted, empty, in the order of the inserts (each counting the entries as the
        // inserts before it left them) ...
        QVector<int> inserted;
        QVector<int> entries;     // ... then the entries whose texts changed, ascending
        bool wholeTree = false;   // the tree is to be made anew
        QVector<TreeChange> tree; // otherwise the changes of its loan nodes
    };

    // Brings the entries and the tree up to date with the current table and the villages. When
    // every entry is read anew, also (when given) shares that read as in readLookupEntries().
    // The store's current record is restored afterwards.
    Changes refresh(RecordStore& store, const QStringList& villages,
                    const SharedRead* also = nullptr);

    const LookupEntries& entries() const { return m_entries; }
    const QVector<VillageNode>& tree() const { return m_tree; }

private:
    void readAll(const RecordStore& store, const QStringList& villages, const SharedRead* also,
                 Changes* changes);
    bool insertEntries(const std::vector<int>& inserted, Changes* changes);
    void moveInTree(int entry, const QString& oldName, const QString& oldAddress, Changes* changes);

    bool m_read = false;
    RecordStore::ChangeMark m_mark;
    LookupEntries m_entries;
    QStringList m_villages;
    QVector<VillageNode> m_tree;
};

// The first text, from the top, that starts with prefix (case-insensitive); -1 when none does.
int firstEntryWithPrefix(const QStringList& texts, const QString& prefix);

// The entry to select while typing: the first text equal to the typed one (exact,
// case-sensitive); -1 when none is, so a partly typed text selects nothing until Enter, and an
// empty text selects nothing. A complete name or number selects its own entry even when an
// earlier entry merely starts with it ("张三" selects 张三, not an earlier 张三丰).
int exactThenPrefix(const QStringList& texts, const QString& text);
