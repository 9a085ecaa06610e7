/*
 * Sorts the ledger into a table of its own by one field and fills the list table from that.
 * fillSortedList runs the path: sortLedger writes the sorted table and opens it in place of the
 * current one, then the listing chosen for the item copies the named loans with its columns and
 * sets the session fields that go with them. finishSortedList is a separate last step, which
 * fillSortedList does not call.
 */
#include "lists/sorting.h"

#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "lists/list_table.h"
#include "lists/standard_lists.h"

namespace sorting {

namespace {

// hasReminder starts on 1 January of the following year: a 约 of 31 December 2001 is left out and
// one of 1 January 2002 is kept.
constexpr int kLastYearWithoutReminder = 2001;
constexpr int kGuaranteeListMode = 1278;
constexpr int kCustomColumnsFormMode = 5555;

// The store's own last error takes precedence, and fallback is used only when that is empty. The
// result is false in either case, so callers can return it directly.
bool fail(const Session& session, QString* error, const QString& fallback)
{
    if (error) {
        const QString reason = session.store().lastError();
        *error = reason.isEmpty() ? fallback : reason;
    }
    return false;
}

// Shared by the listings that choose their own columns and want display names. The current table
// must already be the sorted one, since the copy reads from it.
bool copyAndPrepare(Session& session, const QStringList& fields, QString* error)
{
    if (!listtable::copyToListTable(session, listtable::named(), fields))
        return fail(session, error, QStringLiteral("无法复制清单记录"));
    if (!listtable::prepareListTable(session))
        return fail(session, error, QStringLiteral("无法整理清单表"));
    return true;
}

} // namespace

QString keyField(SortItem item)
{
    switch (item) {
    case SortItem::ByBalance:
        return QStringLiteral("金");
    case SortItem::ByAccount:
        return QStringLiteral("科");
    case SortItem::ByName:
        return QStringLiteral("名");
    case SortItem::ByAddress:
        return QStringLiteral("址");
    case SortItem::ByLoanDate:
        return QStringLiteral("借");
    case SortItem::ByDueDate:
        return QStringLiteral("到");
    case SortItem::ByLimitation:
        return QStringLiteral("时");
    case SortItem::ByGuarantee:
        return QStringLiteral("保");
    case SortItem::ByExtension:
        return QStringLiteral("展期");
    case SortItem::ByClass:
        return QStringLiteral("类");
    case SortItem::ByMethod:
        return QStringLiteral("式");
    case SortItem::ByPurpose:
        return QStringLiteral("用途");
    case SortItem::ByIndustry:
        return QStringLiteral("行");
    case SortItem::ByKind:
        return QStringLiteral("种");
    case SortItem::ByNature:
        return QStringLiteral("性");
    case SortItem::ByManager:
        return QStringLiteral("管");
    case SortItem::ByPrincipalCollected:
        return QStringLiteral("b");
    case SortItem::ByInterestCollected:
        return QStringLiteral("x");
    case SortItem::ByOldClass:
        return QStringLiteral("旧类");
    case SortItem::ByReminder:
        return QStringLiteral("约");
    case SortItem::ByMortgage:
        return QStringLiteral("按揭");
    case SortItem::ByInstalment:
        return QStringLiteral("第几期");
    }
    return {};
}

Listing listing(SortItem item)
{
    switch (item) {
    case SortItem::ByGuarantee:
        return Listing::Guarantee;
    case SortItem::ByExtension:
        return Listing::Extension;
    case SortItem::ByReminder:
        return Listing::Reminder;
    case SortItem::ByInstalment:
        return Listing::Instalment;
    default:
        // Items that land here differ only in order, not in columns: ByIndustry sorts by 行, yet
        // its list has the default columns.
        return Listing::Default;
    }
}

SqlCondition hasReminder()
{
    // The upper end is an empty QDateTime, so no latest date is set and reminders far ahead are
    // kept too.
    return SqlCondition::dateIn(QStringLiteral("约"),
                                QDateTime(QDate(kLastYearWithoutReminder + 1, 1, 1), QTime(0, 0)),
                                QDateTime());
}

bool sortLedger(Session& session, SortItem item, QString* error)
{
    RecordStore& store = session.store();
    const QString target = session.dataDir().path(filenames::SortedLedger);
    // Only the reminder sort drops records. The other items pass an empty condition, and nameless
    // records are left for the copy step to filter out.
    const SqlCondition keep = item == SortItem::ByReminder ? hasReminder() : SqlCondition();
    const QString password = tablekeys::ledgerPassword();
    if (!store.sortWhere(target, keyField(item), keep, password))
        return fail(session, error, QStringLiteral("无法排序"));
    // From here on the current table is the sorted one. The copy steps read whatever is current,
    // which is how the list comes out in sorted order; listing without this step would follow the
    // ledger's own order.
    if (!store.openReplacingCurrent(target, kSortedAlias, password))
        return fail(session, error, QStringLiteral("无法打开排序表"));
    return true;
}

bool fillSortedList(Session& session, SortItem item, QString* error)
{
    const Listing how = listing(item);
    // Each step is one long statement; cancelled, it stops, and the ledger is as it was.
    WorkProgress& progress = session.store().progress();
    // Counted before sorting, so both steps announce the size of the table that was current on
    // entry, even when a reminder sort keeps fewer records.
    const qint64 loans = session.store().recordCount();
    progress.beginStep(QStringLiteral("正在排序"), loans, WorkProgress::Cancel::Offered,
                       WorkProgress::Counted::ByStatement);
    // Cancelling is checked again after the sort because the sort may have returned true all the
    // same. These checks put no text in error, so a caller has to ask the progress to tell a
    // cancelled run from a failed one.
    if (progress.cancelled() || !sortLedger(session, item, error) || progress.cancelled())
        return false;
    progress.beginStep(QStringLiteral("正在列出贷户"), loans, WorkProgress::Cancel::Offered,
                       WorkProgress::Counted::ByStatement);

    switch (how) {
    case Listing::Default:
        // The default listing is left to standardlists as a whole; this function sets no session
        // fields for it.
        return standardlists::fillList(session, StandardList::Default, error);
    case Listing::Guarantee:
        session.FormMode = 0;
        session.ListMode = kGuaranteeListMode;
        // The list keeps the ledger's field names and password; the result list window copes.
        if (!listtable::copyToListTable(session, listtable::named(),
                                        listtable::standardFieldsWith(QStringLiteral("保"))))
            return fail(session, error, QStringLiteral("无法复制清单记录"));
        return true;
    case Listing::Extension:
        session.FormMode = 0;
        if (!copyAndPrepare(session, listtable::standardFieldsWith(QStringLiteral("展期")), error))
            return false;
        // Set only after copying and preparing have both succeeded; a failure returns above and
        // leaves the flag as it was.
        session.ExtensionColumn = true;
        return true;
    case Listing::Reminder:
        session.FormMode = kCustomColumnsFormMode;
        // These seven fields replace the standard ones instead of extending them, which is why
        // this listing has a FormMode of its own while the others that set one use 0.
        return copyAndPrepare(session,
                              {QStringLiteral("科"), QStringLiteral("名"), QStringLiteral("金"),
                               QStringLiteral("借"), QStringLiteral("到"), QStringLiteral("约"),
                               QStringLiteral("笔记")},
                              error);
    case Listing::Instalment:
        session.FormMode = 0;
        // Only a list that will be shown may carry the kind: the window empties it after use.
        if (!copyAndPrepare(session, listtable::standardFieldsWith(QStringLiteral("第几期")),
                            error))
            return false;
        session.ListKind = QStringLiteral("第几期");
        return true;
    }
    return false;
}

void finishSortedList(Session& session)
{
    // This overwrites the ListMode that a guarantee listing has just set, so whatever depends on
    // that value has to run before this call. With ListMode 2 and no search within results,
    // rangequeries::mayRun returns false until one of the two changes.
    session.ListMode = 2;
    session.InResultsSearch = false;
}

} // namespace sorting
