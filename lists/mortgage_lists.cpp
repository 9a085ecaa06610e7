/*
 * Picks the mortgage loans for one of three lists by calendar months between the paid-to text and
 * today. The test goes to the table copy as a condition on the store's record, and today is read
 * once before it, so that one run judges by a single day.
 */
#include "lists/mortgage_lists.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "lists/list_table.h"
#include "platform/clock.h"

namespace mortgagelists {

int monthDistance(const QDate& paidTo, const QDate& today)
{
    // Paid to 2023-12-31 and seen on 2024-01-01 gives 12 + (1 - 12) = 1, though a single day has
    // passed.
    return (today.year() - paidTo.year()) * 12 + (today.month() - paidTo.month());
}

bool qualifies(MortgageList list, int distance)
{
    // A negative distance, paid up beyond this month, fits none of the three.
    switch (list) {
    case MortgageList::Overdue:
        return distance > 1;
    case MortgageList::ThisMonth:
        return distance == 1;
    case MortgageList::NextMonth:
        return distance == 0;
    }
    return false;
}

bool fillMortgageList(Session& session, MortgageList list, QString* error)
{
    session.FormMode = 0;
    const QDate today = session.clock().today();
    const Condition condition = [list, today](const RecordStore& store) {
        const QString paidTo = store.text(ledger::第几期);
        return !paidTo.isEmpty() &&
               qualifies(list, monthDistance(textToDate(paidTo).date(), today));
    };
    const QString extra = QStringLiteral("第几期");
    if (!listtable::copyToListTable(session, condition, listtable::standardFieldsWith(extra))) {
        if (error) {
            const QString reason = session.store().lastError();
            *error = reason.isEmpty() ? QStringLiteral("无法复制清单记录") : reason;
        }
        return false;
    }
    session.ListKind = extra;
    return true;
}

} // namespace mortgagelists
