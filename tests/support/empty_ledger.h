#pragma once

#include "data/ledger.h"
#include "tests/support/session_fixture.h"

#include <QTest>
#include <utility>
#include <vector>

// A session over a new ledger that holds only its header record, with a way to add loans field
// by field.
struct EmptyLedger : SessionFixture
{
    EmptyLedger() { QVERIFY(ledger::openOrCreate(store, dir.path())); }

    // Adds a record after the last one with the given fields; the others stay blank.
    void addLoan(const std::vector<std::pair<int, QVariant>>& values)
    {
        QVERIFY(store.addBlankRecord());
        QVERIFY(store.modify(values));
    }
};
