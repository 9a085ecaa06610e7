#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class RecordStore;

// The entries of the four lookup lists (name, account, identity number, telephone), one per
// ledger record from record 2 in record order; entry i belongs to record records[i].
struct LookupEntries
{
    QStringList names, accounts, ids, phones;
    QStringList addresses; // `址` of each entry, for the village tree
    QVector<int> records;
};

// One pass over the ledger from record 2 reading `名`, `科`, `身号`, `电话` and `址` only (no
// photographs, no memos). alsoVisit, when given, is called with each record current, for work
// that can share the pass. The store's current record is restored afterwards.
LookupEntries readLookupEntries(RecordStore& store,
                                const std::function<void(const RecordStore&)>& alsoVisit = {});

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

// The first text, from the top, that starts with prefix (case-insensitive); -1 when none does.
int firstEntryWithPrefix(const QStringList& texts, const QString& prefix);

// The entry to select while typing: the first text equal to the typed one (exact,
// case-sensitive); -1 when none is, so a partly typed text selects nothing until Enter, and an
// empty text selects nothing. A complete name or number selects its own entry even when an
// earlier entry merely starts with it ("张三" selects 张三, not an earlier 张三丰).
int exactThenPrefix(const QStringList& texts, const QString& text);
