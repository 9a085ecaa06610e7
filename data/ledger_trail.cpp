/*
 * Writes changes of the ledger as compact trail rows and reads them back as entries. A LoanChange
 * takes every field's stored text when it is constructed, and record() compares that with the
 * texts found later, so it must be built before the loan is changed and recorded afterwards.
 * Entries pass through encode() into a row body, and read() brings rows back through decode().
 * Comparison, packing and display share one stored text form, made by storedText() and turned back
 * into values by valueOf().
 */
#include "data/ledger_trail.h"

#include "data/ledger.h"
#include "data/ledger_display.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "platform/compression.h"
#include "platform/gbk.h"

#include <QLocale>
#include <algorithm>

namespace trail {

namespace {

// The body of a trail row, in GB18030 (Chinese in two bytes): units separated by 0x1E, the
// parts of a unit by 0x1F. The first unit is command, name, account, note, reverses, loans; each
// further one a field change: its number (followed by "+" for a memo that grew, "*" for a
// whole-ledger field), before, after. A posting's entry must stay small, so the commands the
// program knows are written as "#" and their number in kCommands, and dates in a short form of
// their own (packedDate()). A body that compresses to fewer bytes is kept compressed.
constexpr QChar kUnit = QChar(0x1E);
constexpr QChar kPart = QChar(0x1F);

constexpr size_t kPerLoanEntries = 1000;

// The two forms are 14 and 8 characters long, and valueOf() tells them apart by that length alone.
const QString kDateForm = QStringLiteral("yyyyMMddHHmmss");
const QString kDayForm = QStringLiteral("yyyyMMdd");

// Append only: the numbers are in the ledgers' trails.
const QStringList& commands()
{
    static const QStringList names = {
        QStringLiteral("还本记帐"), QStringLiteral("付息记帐"), QStringLiteral("按揭还款"),
        QStringLiteral("通知催收"), QStringLiteral("利息结止"), QStringLiteral("单笔修改"),
        QStringLiteral("新放贷款"), QStringLiteral("插入贷款"), QStringLiteral("删除"),
        QStringLiteral("多笔修改"), QStringLiteral("写备忘录"), QStringLiteral("撤销记帐"),
    };
    return names;
}

// A listed command becomes its index in base 36: 撤销记帐, at index 11, is written as "#b". Any other
// command is written out in full.
QString packedCommand(const QString& command)
{
    const qsizetype at = commands().indexOf(command);
    return at < 0 ? command : QLatin1Char('#') + QString::number(at, 36);
}

QString unpackedCommand(const QString& packed)
{
    if (!packed.startsWith(QLatin1Char('#')))
        return packed;
    // A number beyond the list yields an empty command.
    return commands().value(packed.mid(1).toInt(nullptr, 36));
}

// Goes by the program's field list, not the open table's types, so encode() and decode() agree on
// which fields hold packed dates.
bool isDateField(int field)
{
    return field >= 1 && field <= ledger::fieldDefs().size() &&
           ledger::fieldDefs().at(field - 1).type == FieldType::DateTime;
}

// A stored date as "=" when it is the entry's own moment (the buckets' time stamps of a
// posting), else its day counted from the never-set date and, when the time is not midnight,
// "." and its second of the day, both in base 36.
QString packedDate(const QString& stored, const QString& moment)
{
    if (stored.isEmpty())
        return stored;
    // Both texts come from storedText(), so comparing them as text is enough.
    if (stored == moment)
        return QStringLiteral("=");
    const QDateTime at = valueOf(FieldType::DateTime, stored).toDateTime();
    // A date 36 days after the never-set date, at 00:01:00, becomes "10.1o": 36 is "10" and 60
    // seconds are "1o" in base 36.
    QString packed = QString::number(neverSetDate().date().daysTo(at.date()), 36);
    if (at.time() != QTime(0, 0))
        packed += QLatin1Char('.') + QString::number(at.time().msecsSinceStartOfDay() / 1000, 36);
    return packed;
}

QString unpackedDate(const QString& packed, const QString& moment)
{
    if (packed.isEmpty())
        return packed;
    if (packed == QLatin1String("="))
        return moment;
    const qsizetype dot = packed.indexOf(QLatin1Char('.'));
    // Without a dot, left(-1) returns the whole text, so a bare day is read by the same line.
    const QDate day = neverSetDate().date().addDays(packed.left(dot).toLongLong(nullptr, 36));
    // Midnight goes back to the 8-character form, just as storedText() writes it.
    if (dot < 0)
        return day.toString(kDayForm);
    const QTime time = QTime(0, 0).addSecs(packed.mid(dot + 1).toInt(nullptr, 36));
    return QDateTime(day, time, Qt::UTC).toString(kDateForm);
}

QString storedText(const QVariant& value, FieldType type);

QString momentText(const QDateTime& at)
{
    // Uses the same form as the date fields, since packedDate() compares the two texts directly.
    return storedText(at, FieldType::DateTime);
}

QByteArray encode(const Entry& entry)
{
    const QString moment = momentText(entry.at);
    // A zero in reverses or loans is written as an empty part, which decode() reads back as 0.
    QString text = packedCommand(entry.command) + kPart + entry.name + kPart + entry.account +
                   kPart + entry.note + kPart +
                   (entry.reverses ? QString::number(entry.reverses) : QString()) + kPart +
                   (entry.loans ? QString::number(entry.loans) : QString());
    for (const FieldChange& change : entry.changes) {
        // A change of 金 from 100 to 80 becomes the parts 3, 100 and 80; a 备 that grew starts with
        // "13+", has an empty before, and carries only the added text.
        text += kUnit + QString::number(change.field);
        if (change.kind == FieldChange::Appended)
            text += QLatin1Char('+');
        else if (change.kind == FieldChange::Whole)
            text += QLatin1Char('*');
        // A whole-ledger field ends after its number and mark; decode() then finds no further
        // parts and leaves both values empty.
        if (change.kind == FieldChange::Whole)
            continue;
        if (isDateField(change.field))
            text += kPart + packedDate(change.before, moment) + kPart +
                    packedDate(change.after, moment);
        else
            text += kPart + change.before + kPart + change.after;
    }
    // Compressed when that is shorter, marked by a leading 0 byte, which no text holds.
    const QByteArray plain = gbk::encode(text);
    const QByteArray packed = QByteArray(1, '\0') + compress(plain);
    return packed.size() < plain.size() ? packed : plain;
}

QString bodyText(const QByteArray& body)
{
    if (!body.startsWith('\0'))
        return gbk::decode(body);
    // A body that cannot be decompressed gives an empty text, so decode() still returns the row's
    // id, time and loan, with a blank command and no changes.
    const std::optional<QByteArray> plain = decompress(body.mid(1));
    return plain ? gbk::decode(*plain) : QString();
}

Entry decode(const RecordStore::TrailRow& row)
{
    Entry entry;
    entry.id = row.id;
    entry.at = momentOf(row.at);
    entry.loan = row.record;
    // Has to give the same text as encode() had, since "=" is replaced by it. That holds because
    // secondsOf() and momentOf() keep the clock reading.
    const QString moment = momentText(entry.at);
    const QStringList units = bodyText(row.body).split(kUnit);
    // value() gives an empty text for a part that is not there, so a short head leaves the later
    // members empty or 0.
    const QStringList head = units.value(0).split(kPart);
    entry.command = unpackedCommand(head.value(0));
    entry.name = head.value(1);
    entry.account = head.value(2);
    entry.note = head.value(3);
    entry.reverses = head.value(4).toLongLong();
    entry.loans = head.value(5).toInt();
    for (int i = 1; i < units.size(); ++i) {
        const QStringList parts = units.at(i).split(kPart);
        QString number = parts.value(0);
        FieldChange change;
        if (number.endsWith(QLatin1Char('+')))
            change.kind = FieldChange::Appended;
        else if (number.endsWith(QLatin1Char('*')))
            change.kind = FieldChange::Whole;
        // The mark must come off before the number is read: "13+" becomes 13.
        if (change.kind != FieldChange::Value)
            number.chop(1);
        change.field = number.toInt();
        change.before = parts.value(1);
        change.after = parts.value(2);
        // Appended entries are made only for memos and Whole ones carry no values, so packed dates
        // occur only in plain value changes.
        if (change.kind == FieldChange::Value && isDateField(change.field)) {
            change.before = unpackedDate(change.before, moment);
            change.after = unpackedDate(change.after, moment);
        }
        entry.changes.push_back(change);
    }
    return entry;
}

std::vector<Entry> read(const RecordStore& ledger, const RecordStore::TrailQuery& query,
                        int limit = 0)
{
    std::vector<Entry> entries;
    ledger.readTrail(query, [&](const RecordStore::TrailRow& row) {
        entries.push_back(decode(row));
        // The entry is added before the test, so with a limit of 3 the callback returns false at
        // the third row; a limit of 0 or less never ends the reading.
        return limit <= 0 || int(entries.size()) < limit;
    });
    return entries;
}

// The canonical text of a value, used to decide whether a field changed. Zero whole numbers,
// false, dates never set and missing photographs all become the empty text.
QString storedText(const QVariant& value, FieldType type)
{
    switch (type) {
    case FieldType::Float:
        // A float is formatted as a float: widened to double, 5.1 would come out as
        // 5.099999904632568. The C locale keeps the text independent of the computer's settings,
        // and the shortest form still reads back to the same number.
        return QLocale::c().toString(value.toFloat(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Double:
        return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::DateTime: {
        const QDateTime at = value.toDateTime();
        if (!at.isValid() || at == neverSetDate())
            return {};
        const QString text = at.toString(kDateForm);
        // A midnight time is cut off: "20120305000000" becomes "20120305".
        return at.time() == QTime(0, 0) ? text.left(8) : text;
    }
    case FieldType::Bytes: {
        // Only the size in bytes is kept, never the picture, so valueOf() cannot give a photograph
        // back.
        const qsizetype size = value.toByteArray().size();
        return size ? QString::number(size) : QString();
    }
    case FieldType::Bool:
        return value.toBool() ? QStringLiteral("1") : QString();
    case FieldType::Text:
    case FieldType::Memo:
        return value.toString();
    default:
        return value.toLongLong() ? QString::number(value.toLongLong()) : QString();
    }
}

} // namespace

qint64 secondsOf(const QDateTime& at)
{
    // Takes the clock reading as if it were UTC, without converting it, so a row's time does not
    // shift with the computer's time zone. momentOf() returns the same reading.
    return QDateTime(at.date(), at.time(), Qt::UTC).toSecsSinceEpoch();
}

QDateTime momentOf(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

QString storedValue(const RecordStore& ledger, int field)
{
    const FieldType type = ledger.fieldType(field);
    QString text = storedText(ledger.read(field), type);
    // A blank number is kept as the empty text, so a new loan's entry lists only what was typed.
    if ((type == FieldType::Double || type == FieldType::Float) && text == QLatin1String("0"))
        text.clear();
    return text;
}

// The inverse of storedText() for every type but photographs. An empty text reads back as 0, false
// or the never-set date, which is why blanks need no mark of their own.
QVariant valueOf(FieldType type, const QString& stored)
{
    switch (type) {
    case FieldType::Float:
    case FieldType::Double:
        return stored.toDouble();
    case FieldType::DateTime: {
        if (stored.isEmpty())
            return neverSetDate();
        const QDateTime at = stored.size() == 8 ? QDateTime::fromString(stored, kDayForm)
                                                : QDateTime::fromString(stored, kDateForm);
        // fromString() gives a local time; the same day and time are relabelled as UTC, not
        // converted, so "20120305" stays 5 March.
        return QDateTime(at.date(), at.time(), Qt::UTC);
    }
    case FieldType::Bool:
        return !stored.isEmpty();
    case FieldType::Text:
    case FieldType::Memo:
        return stored;
    case FieldType::Bytes:
        return QVariant();
    default:
        return stored.toLongLong();
    }
}

QString shownValue(int field, FieldType type, const QString& stored)
{
    // Handled before valueOf(), which would lose the stored byte count.
    if (type == FieldType::Bytes)
        return stored.isEmpty() ? QString() : QStringLiteral("%1字节").arg(stored);
    // A blank amount is kept empty but is a sum of 0 (a loan repaid in full); another blank
    // number or date was simply never given.
    if (stored.isEmpty() && type != FieldType::Text && type != FieldType::Memo &&
        type != FieldType::Double)
        return stored;
    return ledgerdisplay::valueText(field, valueOf(type, stored));
}

LoanChange::LoanChange(RecordStore& ledger, QString command)
    : LoanChange(ledger, std::move(command), false)
{
}

LoanChange LoanChange::ofNewLoan(RecordStore& ledger, QString command)
{
    return LoanChange(ledger, std::move(command), true);
}

LoanChange::LoanChange(RecordStore& ledger, QString command, bool newLoan)
    : m_ledger(ledger), m_command(std::move(command))
{
    if (newLoan) {
        // With every value before the change empty, each filled field of the new loan counts as
        // changed. No loan id is taken here, so record() uses the record that is current when it
        // is called.
        m_before.assign(size_t(ledger.fieldCount()), QString());
    } else {
        // The id, not the record number, is kept, because record() looks the loan up again after
        // the change.
        m_loan = ledger.recordId();
        m_before = valuesNow();
    }
}

std::vector<QString> LoanChange::valuesNow() const
{
    std::vector<QString> values;
    values.reserve(size_t(m_ledger.fieldCount()));
    // Field numbers start at 1, so the value of a field lies at its number less one.
    for (int field = 1; field <= m_ledger.fieldCount(); ++field)
        values.push_back(storedValue(m_ledger, field));
    return values;
}

qint64 LoanChange::record(const QDateTime& at, const QString& note, qint64 reverses)
{
    const int saved = m_ledger.recordNumber();
    const qint64 loan = m_loan ? m_loan : m_ledger.recordId();
    // When the id is no longer found the loan was deleted: after then stays all empty, and every
    // filled field is recorded as changed to nothing.
    const int now = m_ledger.recordWithId(loan);
    std::vector<QString> after(m_before.size());
    if (now > 0) {
        m_ledger.goTo(now);
        after = valuesNow();
    }
    Entry entry;
    entry.at = at;
    entry.command = m_command;
    entry.note = note;
    entry.reverses = reverses;
    // The loan is named as it was before the change, or as it is when it is new.
    const std::vector<QString>& naming = m_before.at(ledger::名 - 1).isEmpty() ? after : m_before;
    entry.name = naming.at(ledger::名 - 1);
    entry.account = naming.at(ledger::科 - 1);
    for (size_t i = 0; i < m_before.size(); ++i) {
        const QString& before = m_before[i];
        if (before == after[i])
            continue;
        const int field = int(i) + 1;
        const bool memo = m_ledger.fieldType(field) == FieldType::Memo;
        // Only the added text is kept when a memo grew at its end: "ab" becoming "abcd" stores
        // "cd". A memo that was empty, or was altered elsewhere, is stored with both texts.
        if (memo && !before.isEmpty() && after[i].startsWith(before))
            entry.changes.push_back(
                {field, FieldChange::Appended, {}, after[i].mid(before.size())});
        else
            entry.changes.push_back({field, FieldChange::Value, before, after[i]});
    }
    m_ledger.goTo(saved);
    // The row is written even when no field differs, so the command itself still leaves an entry.
    return m_ledger.addTrailRow(secondsOf(at), loan, encode(entry));
}

qint64 recordLedgerChange(RecordStore& ledger, const QDateTime& at, const QString& command,
                          const QString& note, int loans, const std::vector<int>& fields)
{
    Entry entry;
    entry.at = at;
    entry.command = command;
    entry.note = note;
    entry.loans = loans;
    for (int field : fields)
        entry.changes.push_back({field, FieldChange::Whole, {}, {}});
    // Loan 0 marks an entry of the whole ledger; entriesAfter() asks for these rows by that
    // number.
    return ledger.addTrailRow(secondsOf(at), 0, encode(entry));
}

bool recordReplacement(const QString& path, const QDateTime& at, const QString& command,
                       const QString& note, QString* error)
{
    // A store of its own opens the file, so the caller's open tables and current record are not
    // touched.
    RecordStore store;
    std::vector<int> fields;
    for (int field = 1; field <= ledger::kFieldCount; ++field)
        fields.push_back(field);
    // The count is taken only after the open succeeded and leaves out the header: 11 records make
    // 10 loans, and an empty table gives 0 rather than -1.
    const bool ok =
        store.open(path, ledger::kAlias, tablekeys::ledgerPassword()) &&
        recordLedgerChange(store, at, command, note,
                           std::max(0, store.recordCount() - ledger::kHeaderRecord), fields) != 0;
    if (!ok && error)
        *error = store.lastError();
    return ok;
}

bool recordFieldChange(RecordStore& ledger, const QDateTime& at, const QString& command,
                       const QString& note, const std::vector<int>& records, int field,
                       const QString& after)
{
    // A change of very many loans is told in the entry of the whole command alone: one entry for
    // each would grow the ledger by the size of a posting for every loan.
    if (records.size() > kPerLoanEntries)
        return recordLedgerChange(ledger, at, command, note, int(records.size()), {field}) != 0;
    const int saved = ledger.recordNumber();
    int changed = 0;
    bool ok = true;
    for (int record : records) {
        if (!ledger.goTo(record))
            continue;
        // The old value is read from the ledger here, so this must run before the field is
        // rewritten. after has to be in the form storedValue() gives, or equal values would look
        // different.
        const QString before = storedValue(ledger, field);
        if (before == after)
            continue;
        Entry entry;
        entry.at = at;
        entry.command = command;
        entry.name = ledger.text(ledger::名);
        entry.account = storedValue(ledger, ledger::科);
        entry.note = note;
        entry.changes.push_back({field, FieldChange::Value, before, after});
        // Rows are filed under the loan's id, the same key that LoanChange uses and loanTrail()
        // queries by.
        ok = ledger.addTrailRow(secondsOf(at), ledger.recordId(), encode(entry)) != 0;
        if (!ok)
            break;
        ++changed;
    }
    ledger.goTo(saved);
    // The closing entry carries the number of loans that really changed and no field list; it is
    // left out once a loan's entry has failed.
    return ok && recordLedgerChange(ledger, at, command, note, changed) != 0;
}

std::vector<Entry> loanTrail(const RecordStore& ledger, qint64 loan, int limit)
{
    RecordStore::TrailQuery query;
    query.record = loan;
    return read(ledger, query, limit);
}

std::vector<Entry> trailBetween(const RecordStore& ledger, const QDateTime& from,
                                const QDateTime& to)
{
    RecordStore::TrailQuery query;
    // The bounds go through the same conversion as the rows' own times, so they compare by clock
    // reading.
    query.fromAt = secondsOf(from);
    query.toAt = secondsOf(to);
    return read(ledger, query);
}

std::vector<Entry> entriesAfter(const RecordStore& ledger, qint64 loan, qint64 afterId)
{
    RecordStore::TrailQuery query;
    query.record = loan;
    query.afterId = afterId;
    std::vector<Entry> entries = read(ledger, query);
    // The second query fetches the entries of the whole ledger, which may have touched this loan
    // without a row of its own.
    query.record = 0;
    std::vector<Entry> general = read(ledger, query);
    entries.insert(entries.end(), general.begin(), general.end());
    // Joining two lists breaks the order, so they are sorted with the highest id first: 9, 4 and 7
    // become 9, 7, 4.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.id > b.id; });
    return entries;
}

} // namespace trail
