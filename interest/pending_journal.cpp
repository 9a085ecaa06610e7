#include "interest/pending_journal.h"

#include "data/record_store.h"
#include "interest/repayment_journal.h"
#include "platform/file_ops.h"

#include <QFile>
#include <algorithm>

namespace {

const QString kPendingKey = QStringLiteral("journal.pending");

// The pending entry as stored: the journal offset it belongs at in decimal digits, a line feed,
// and the entry's bytes.
struct Pending
{
    qint64 offset = 0;
    QByteArray bytes;
};

QByteArray encoded(const Pending& pending)
{
    return QByteArray::number(pending.offset) + '\n' + pending.bytes;
}

Pending decoded(const QByteArray& stored)
{
    const qsizetype cut = stored.indexOf('\n');
    if (cut < 0)
        return {};
    return {stored.left(cut).toLongLong(), stored.mid(cut + 1)};
}

qint64 journalLength(const QString& path)
{
    return std::max<qint64>(files::length(path), 0);
}

// Whether the journal holds bytes starting at offset.
bool holdsAt(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < offset + bytes.size() ||
        !file.seek(offset))
        return false;
    return file.read(bytes.size()) == bytes;
}

} // namespace

namespace journal {

bool recordPending(RecordStore& ledger, const QString& journalPath, const QByteArray& bytes)
{
    const qint64 length = journalLength(journalPath);
    Pending pending{length, bytes};
    const Pending earlier = decoded(ledger.sideValue(kPendingKey));
    if (!earlier.bytes.isEmpty() && !holdsAt(journalPath, earlier.offset, earlier.bytes))
        pending.bytes.prepend(earlier.bytes);
    return ledger.setSideValue(kPendingKey, encoded(pending));
}

bool appendPending(RecordStore& ledger, const QString& journalPath, QString* error)
{
    const Pending pending = decoded(ledger.sideValue(kPendingKey));
    if (pending.bytes.isEmpty())
        return true;
    if (!holdsAt(journalPath, pending.offset, pending.bytes) &&
        !append(journalPath, pending.bytes, error))
        return false;
    // Should the clear fail, the entry is still found in place by the next look.
    ledger.setSideValue(kPendingKey, {});
    return true;
}

} // namespace journal
