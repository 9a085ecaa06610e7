#pragma once

#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/table_keys.h"
#include "lists/list_table.h"
#include "lists/query_source.h"
#include "lists/standard_lists.h"
#include "tests/lists/listed_table.h"
#include "tests/support/empty_ledger.h"

#include <QTest>

// A ledger for the date and range queries, with a way to turn the default list of it into the
// result copy "lsk.qmv" that a search within results works on.
struct QueryFixture : EmptyLedger
{
    ListedTable listed() { return readListedTable(store, listtable::path(session)); }

    // What "在结果中查" leaves behind: the default list copied into the result copy under its
    // display names, InResultsSearch set and the ledger displaced.
    void searchWithinDefaultList()
    {
        QVERIFY(standardlists::fillList(session, StandardList::Default));
        QVERIFY(store.openReplacingCurrent(listtable::path(session), listtable::kAlias,
                                           tablekeys::ledgerPassword()));
        const QString copy = path(filenames::SearchTable);
        QVERIFY(store.copyStructure(copy));
        QVERIFY(store.open(copy, querysource::kResultCopyAlias, tablekeys::ledgerPassword()));
        QVERIFY(store.append(listtable::kAlias));
        store.close(listtable::kAlias);
        session.InResultsSearch = true;
        session.ListMode = 2;
    }
};
