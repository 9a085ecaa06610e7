#pragma once

#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "tests/support/test_files.h"

#include <QFile>

// Spoils eight bytes in the middle of a table file, as a bad sector or a torn write would: the
// page they fall in no longer deciphers (its check value fails), while the first page, and so
// the opening of the table, stays sound. False when the file is too small to have a middle page
// of records (a few dozen pages are needed).
inline bool damageMiddlePage(const QString& path)
{
    QByteArray bytes = readBytes(path);
    if (bytes.size() < 32 * 1024)
        return false;
    const qsizetype at = bytes.size() / 2 + 100;
    for (qsizetype i = at; i < at + 8; ++i)
        bytes[i] = char(bytes[i] ^ 0x5a);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Adds loans with long histories to the ledger open in store until it spans dozens of pages,
// closes it, damages a page in its middle and opens it again: a ledger that opens and shows its
// first records, with one page torn. False when a step failed.
inline bool tornLedger(RecordStore& store, const QString& dataDir)
{
    {
        Transaction adding(store);
        for (int i = 0; i < 300; ++i) {
            if (!store.addRecord({}) || !store.modify({{ledger::名, QStringLiteral("填%1").arg(i)},
                                                       {ledger::金, 100.0},
                                                       {ledger::备, QString(200, u'还')}}))
                return false;
        }
        if (!adding.commit())
            return false;
    }
    store.closeAll();
    return damageMiddlePage(DataDir(dataDir).path(filenames::Ledger)) &&
           ledger::open(store, dataDir);
}
