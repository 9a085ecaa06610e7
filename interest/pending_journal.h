#pragma once

#include <QByteArray>
#include <QString>

class RecordStore;

// A posting's journal entry waits in the ledger until it is in the journal "liushui.txt".
//
// The posting records its entry in the ledger inside the transaction that posts, appends it to
// the journal after the commit, and then clears it. A kill between the commit and the append
// leaves the entry pending in the ledger, and the next start appends it. The entry is recorded
// with the journal's length at the time of the posting, which is where its bytes belong; an
// entry already found there was appended before a kill that came ahead of the clear, and is not
// appended a second time (an identical entry just before it, such as the same interest paid
// twice on one day, is still told apart).
namespace journal {

// Records bytes as the pending entry of the ledger, which must be the current table. Call it
// inside the posting's transaction. An earlier entry that is still pending and not yet in the
// journal stays pending in front of the new one. False with the store's lastError() when it could
// not be written.
bool recordPending(RecordStore& ledger, const QString& journalPath, const QByteArray& bytes);

// Appends the pending entry to the journal unless the journal already holds it where it belongs,
// then clears it. True when the journal holds every entry (also when none was pending); false
// with an error text when the journal could not be written, and the entry then stays pending
// for the next posting or start.
bool appendPending(RecordStore& ledger, const QString& journalPath, QString* error = nullptr);

} // namespace journal
