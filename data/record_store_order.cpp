// The order keys of a table's records (see table_format.h): the key a new record takes between
// its neighbours, and spreading keys out again where they have run out.

#include "data/record_store.h"
#include "data/record_store_internal.h"

#include <algorithm>

using namespace sqlite_util;

// Works between record numbers and the ord values that sort them. keyBefore derives a key from the
// two neighbours and leaves it empty when nothing fits between them; makeRoom then widens a
// stretch around the gap and has respace rewrite it, or falls back on renumber. Row ids come from
// rows, where record n sits at index n - 1, so rows must match the order of ord in the table. Once
// makeRoom has run, keys read earlier are stale.
bool RecordStore::Table::readKey(qint64 id, qint64* key, QString* error) const
{
    Statement stmt;
    if (!stmt.prepare(db, "SELECT ord FROM tb_records WHERE rowid = ?1")) {
        *error = lastMessage(db);
        return false;
    }
    sqlite3_bind_int64(stmt.get(), 1, id);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) {
        *error = QStringLiteral("记录的次序已损坏：%1").arg(lastMessage(db));
        return false;
    }
    *key = sqlite3_column_int64(stmt.get(), 0);
    return true;
}

// True with an empty key means there is no room, not a failure, so callers must test both.
// Neighbours 100 and 102 give 101; 100 and 101 give nothing.
bool RecordStore::Table::keyBefore(int before, std::optional<qint64>* key, QString* error) const
{
    key->reset();
    if (count == 0) {
        *key = kOrderGap;
        return true;
    }
    qint64 low = 0;
    qint64 high = 0;
    if (before > 1 && !readKey(rows[size_t(before - 2)], &low, error))
        return false;
    if (before <= count && !readKey(rows[size_t(before - 1)], &high, error))
        return false;
    // The limit is tested before the gap is taken off, so the new key stays above -kKeyLimit.
    if (before == 1) {
        if (high > kOrderGap - kKeyLimit)
            *key = high - kOrderGap;
    } else if (before > count) {
        if (low < kKeyLimit - kOrderGap)
            *key = low + kOrderGap;
    } else if (high - low >= 2) {
        *key = low + (high - low) / 2;
    }
    return true;
}

bool RecordStore::Table::respace(int first, int last, qint64 low, qint64 spacing, QString* error)
{
    const int width = last - first + 1;
    qint64 from = 0;
    if (!readKey(rows[size_t(first - 1)], &from, error))
        return false;
    std::vector<qint64> keys;
    keys.reserve(size_t(width));
    Statement read;
    if (!read.prepare(db, "SELECT ord FROM tb_records WHERE ord >= ?1 ORDER BY ord LIMIT ?2")) {
        *error = lastMessage(db);
        return false;
    }
    sqlite3_bind_int64(read.get(), 1, from);
    sqlite3_bind_int(read.get(), 2, width);
    while (sqlite3_step(read.get()) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(read.get(), 0));
    read.finalize();
    // The read loop ends on an error as well as at the end, so a short count catches both.
    if (int(keys.size()) != width) {
        *error = QStringLiteral("记录的次序已损坏：%1").arg(lastMessage(db));
        return false;
    }
    Statement move;
    if (!move.prepare(db, "UPDATE tb_records SET ord = ?1 WHERE rowid = ?2")) {
        *error = lastMessage(db);
        return false;
    }
    // With low 0 and spacing 10, three records get 10, 20 and 30.
    const auto target = [&](int i) { return low + qint64(i + 1) * spacing; };
    const auto write = [&](int i) {
        move.reset();
        sqlite3_bind_int64(move.get(), 1, target(i));
        sqlite3_bind_int64(move.get(), 2, rows[size_t(first - 1 + i)]);
        if (move.run())
            return true;
        *error = lastMessage(db);
        return false;
    };
    for (int i = 0; i < width; ++i) {
        if (target(i) < keys[size_t(i)] && !write(i))
            return false;
    }
    // Keys 1, 2, 3 bound for 2, 4, 6 go 3 to 6, then 2 to 4, then 1 to 2; started from the front,
    // the first would hit the 2 still held.
    for (int i = width - 1; i >= 0; --i) {
        if (target(i) > keys[size_t(i)] && !write(i))
            return false;
    }
    return true;
}

bool RecordStore::Table::makeRoom(int before, QString* error)
{
    constexpr qint64 kMinSpacing = qint64(1) << 10;
    int first = before - 1;
    int last = before;
    for (;;) {
        if (first == 1 && last == count)
            return renumber(error);
        const qint64 width = last - first + 1;
        qint64 low = 0;
        qint64 high = 0;
        // Inside the table the bounds are the keys just outside the stretch, which stay put; at an
        // end it is the end record's own key, pushed outwards below.
        if (!readKey(rows[size_t(first == 1 ? 0 : first - 2)], &low, error) ||
            !readKey(rows[size_t(last == count ? count - 1 : last)], &high, error))
            return false;
        if (first == 1)
            low -= (width + 1) * kOrderGap;
        if (last == count)
            high += (width + 1) * kOrderGap;
        if (low < -kKeyLimit || high > kKeyLimit)
            return renumber(error);
        // Keys numbering width leave width + 1 gaps: two keys between 0 and 6000 get 2000 and
        // 4000.
        const qint64 spacing = (high - low) / (width + 1);
        if (spacing >= kMinSpacing)
            return respace(first, last, low, spacing, error);
        // The stretch grows by its own width on both sides, cut off at the table's ends: 49…50,
        // then 47…52, then 41…58.
        first = int(std::max<qint64>(1, first - width));
        last = int(std::min<qint64>(count, last + width));
    }
}

bool RecordStore::Table::keyFrom(int fromRecord, qint64* key, QString* error) const
{
    // Keys stay within ±kKeyLimit, so these extremes let every record pass or none.
    if (fromRecord <= 1)
        *key = std::numeric_limits<qint64>::min();
    else if (fromRecord > count)
        *key = std::numeric_limits<qint64>::max();
    else
        return readKey(rows[size_t(fromRecord - 1)], key, error);
    return true;
}

QByteArray RecordStore::Table::recordOrderOfRow() const
{
    return std::is_sorted(rows.begin(), rows.end()) ? QByteArray("r.rowid")
                                                    : "r." + layout.orderColumn();
}

QByteArray RecordStore::Table::copiedKey() const
{
    // Old row 3 gets 3 * kOrderGap, the key renumber would give record 3.
    return layout.isCurrentVersion() ? QByteArray("r.ord")
                                     : "r.rowid * " + QByteArray::number(kOrderGap);
}
