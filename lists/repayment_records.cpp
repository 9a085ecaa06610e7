/*
 * Selects loans by when or how much was collected, and builds the texts about repayments. fillList
 * fixes today from the session's clock, gets the period's test from condition, and passes it
 * through the copy and prepare steps. historyText depends on the store's current record, while
 * journalView reads a file and no table.
 */
#include "lists/repayment_records.h"

#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/session.h"
#include "data/values.h"
#include "lists/list_table.h"
#include "platform/clock.h"
#include "platform/gbk.h"

#include <QFile>

namespace repaymentrecords {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

bool onDay(const RecordStore& store, int field, const QDate& day)
{
    return store.dateTime(field).date() == day;
}

bool inMonth(const RecordStore& store, int field, const QDate& day)
{
    const QDate date = store.dateTime(field).date();
    // The year counts as well: a collection in March 2007 is not in the month of a day in March
    // 2008.
    return date.year() == day.year() && date.month() == day.month();
}

} // namespace

Condition condition(Period period, const QDate& today)
{
    switch (period) {
    case Period::Today:
        return [today](const RecordStore& store) {
            return listtable::hasName(store) &&
                   (onDay(store, ledger::本日, today) || onDay(store, ledger::本息日, today));
        };
    case Period::ThisMonth:
        return [today](const RecordStore& store) {
            return inMonth(store, ledger::还时, today) || inMonth(store, ledger::还息时, today);
        };
    case Period::ThisYear:
        break;
    }
    // The year is judged by the sums, not by a date: a loan with b 0 and x 35.50 is listed, and so
    // is one with a negative sum.
    return [](const RecordStore& store) {
        return !nearlyZero(store.number(ledger::b)) || !nearlyZero(store.number(ledger::x));
    };
}

bool fillList(Session& session, Period period, QString* error)
{
    const Condition listed = condition(period, session.clock().today());
    // Preparation runs only after a successful copy; if either step returns false, fail supplies
    // the result.
    return (listtable::copyToListTable(session, listed, listtable::standardFields()) &&
            listtable::prepareListTable(session)) ||
           listtable::fail(session, error, QStringLiteral("无法复制清单记录"));
}

QString historyText(const RecordStore& store)
{
    const QString name = store.text(ledger::名);
    const QString history = store.text(ledger::备);
    if (!history.isEmpty())
        return name + history;
    return kLineBreak.repeated(3) + QString(13, u' ') + name + QStringLiteral("目前没有还款记录");
}

JournalView journalView(const Session& session)
{
    JournalView view;
    view.text = QStringLiteral("     ") + session.unitName + QStringLiteral("历年还本还息流水帐") +
                kLineBreak;
    QFile file(session.dataDir().path(filenames::Journal));
    if (!file.open(QIODevice::ReadOnly))
        return view;
    const QByteArray bytes = file.readAll();
    // Measured before decoding, as the limit counts file bytes, not characters. Exactly 56000
    // bytes is not yet too large.
    view.tooLarge = bytes.size() > kLargeJournalBytes;
    view.text += gbk::decode(bytes);
    return view;
}

} // namespace repaymentrecords
