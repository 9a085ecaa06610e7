/*
 * Turns the filled items of a search form into a single condition and copies the records that meet
 * it into the list table. run() makes the table to search current, takes the last filled row of
 * kRows, builds its condition with matchOf() and withName(), and passes it to copyAndPrepare().
 * startWithinResults() puts a copy of the shown list in the ledger's place and sets
 * InResultsSearch, which makes later runs turn away two items and refresh that copy from a newly
 * made list.
 */
#include "lists/item_search.h"

#include "data/data_dir.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "lists/list_table.h"
#include "lists/query_source.h"

#include <QFile>
#include <array>

namespace itemsearch {

namespace {

// A loan whose 式 contains this text is left out of the guarantee search.
const QString kCreditLoan = QStringLiteral("信用");

// How a typed text is held against a field; matchOf() has one case for each value.
enum class Match
{
    Contains,
    Amount,
    SameDay,
    Account,
    Equal,
    Guarantee,
};

struct Row
{
    // A member pointer lets one loop test the items in turn, and lets run() recognise an item by
    // comparing pointers.
    QString ItemSearch::*typed;
    const char16_t* field; // ledger name
    Match match;
};

// The items in the order they are tried.
const std::array<Row, 18> kRows = {{
    {&ItemSearch::name, u"名", Match::Contains},
    {&ItemSearch::purpose, u"用途", Match::Contains},
    {&ItemSearch::amount, u"金", Match::Amount},
    {&ItemSearch::loanDate, u"借", Match::SameDay},
    {&ItemSearch::limitationDate, u"时", Match::SameDay},
    {&ItemSearch::dueDate, u"到", Match::SameDay},
    {&ItemSearch::address, u"址", Match::Contains},
    {&ItemSearch::account, u"科", Match::Account},
    {&ItemSearch::fiveClass, u"类", Match::Equal},
    {&ItemSearch::fourClass, u"旧类", Match::Equal},
    {&ItemSearch::remarks, u"备2", Match::Contains},
    {&ItemSearch::method, u"式", Match::Contains},
    {&ItemSearch::guaranteeDate, u"保", Match::Guarantee},
    {&ItemSearch::manager, u"管", Match::Contains},
    {&ItemSearch::industry, u"行", Match::Contains},
    {&ItemSearch::kind, u"种", Match::Contains},
    {&ItemSearch::nature, u"性", Match::Contains},
    {&ItemSearch::assets, u"产", Match::Contains},
}};

QString ledgerName(const Row& row)
{
    return QString::fromUtf16(row.field);
}

// Field numbers are looked up by name once, on the table being searched: a result copy holds
// the ledger's fields under other names and at other places.
int fieldOf(const RecordStore& source, const QString& ledgerField)
{
    return source.fieldNumber(listtable::sourceFieldName(source, ledgerField));
}

// Looks up the fields and converts the typed text once, here, and captures the results by value.
// The condition therefore fits only a table with the same field numbers as source.
Condition matchOf(const RecordStore& source, const Row& row, const QString& typed)
{
    const int field = fieldOf(source, ledgerName(row));
    switch (row.match) {
    case Match::Contains:
        return [field, typed](const RecordStore& s) {
            return s.text(field).contains(typed, Qt::CaseInsensitive);
        };
    case Match::Amount:
        return [field, amount = textToNumber(typed)](const RecordStore& s) {
            return nearlyEqual(s.number(field), amount);
        };
    // Dates compare by calendar day: a posting stores the limitation date with the time of day
    // it was made.
    case Match::SameDay:
        return [field, day = textToDate(typed).date()](const RecordStore& s) {
            return s.dateTime(field).date() == day;
        };
    case Match::Account:
        // The number is searched as text, so a typed 12 finds 1204 and 3125 alike.
        return [field, typed](const RecordStore& s) {
            return intText(s.integer(field)).contains(typed);
        };
    case Match::Equal:
        // The whole text must agree, case included, unlike Contains.
        return [field, typed](const RecordStore& s) { return s.text(field) == typed; };
    case Match::Guarantee: {
        const int method = fieldOf(source, QStringLiteral("式"));
        const int balance = fieldOf(source, QStringLiteral("金"));
        // An invalid QDate orders before every valid one, so a missing date passes the first test.
        // With 2012-06-30 typed, a 保 of that day passes it too and one of 2012-07-01 does not.
        return [field, method, balance, day = textToDate(typed).date()](const RecordStore& s) {
            return s.dateTime(field).date() <= day && !s.text(method).contains(kCreditLoan) &&
                   !nearlyZero(s.number(balance));
        };
    }
    }
    return {};
}

// Only loans are listed: the header record has no name.
Condition withName(const RecordStore& source, Condition match)
{
    // Looked up outside the lambda so that the walk does not repeat it; a record without a name is
    // turned down before match is called.
    const int name = fieldOf(source, QStringLiteral("名"));
    return [name, match = std::move(match)](const RecordStore& s) {
        return !s.text(name).isEmpty() && match(s);
    };
}

// Needs the searched table current on entry: the column names are resolved on it and the copy
// reads from it. prepareListTable() changes the current table, so it has to follow the copy.
bool copyAndPrepare(Session& session, const Condition& condition, const QString& extraField,
                    QString* error)
{
    RecordStore& store = session.store();
    const QStringList fields = listtable::sourceFieldNames(
        store, extraField.isEmpty() ? listtable::standardFields()
                                    : listtable::standardFieldsWith(extraField));
    if (!listtable::copyToListTable(session, condition, fields))
        return listtable::fail(session, error, QStringLiteral("无法复制查找结果"));
    if (!listtable::prepareListTable(session))
        return listtable::fail(session, error, QStringLiteral("无法整理清单表"));
    // The list the officer will see is the one a further search within results goes through.
    if (session.InResultsSearch && !querysource::copyListToResultCopy(session))
        return listtable::fail(session, error, QStringLiteral("无法复制清单表"));
    return true;
}

// ListMode 2 makes the next filler refresh the main display first, since the ledger may not be
// current after a failure.
Outcome failed(Session& session)
{
    session.ListMode = 2;
    return Outcome::Failed;
}

} // namespace

Outcome run(Session& session, const ItemSearch& search, QString* error)
{
    // Both refusals come before a table is opened or the session changed. With both items filled,
    // the remarks are reported first.
    if (session.InResultsSearch && !search.remarks.isEmpty())
        return Outcome::EmptyRemarks;
    if (session.InResultsSearch && !search.guaranteeDate.isEmpty())
        return Outcome::EmptyGuarantee;

    // Has to precede matchOf(), which takes its field numbers from the current table.
    if (!querysource::makeCurrent(session)) {
        listtable::fail(session, error, QStringLiteral("无法打开要查找的数据表"));
        return failed(session);
    }

    // Later rows overwrite earlier ones: with a name and a due date typed, deciding moves from 名
    // to 到 and the name plays no part.
    const Row* deciding = nullptr;
    for (const Row& row : kRows) {
        if (!(search.*row.typed).isEmpty())
            deciding = &row;
    }
    // These settings depend on the item being filled, not on its deciding the list. With remarks
    // and a guarantee date both filled, ListMode ends as kGuaranteeListMode.
    if (!search.remarks.isEmpty()) {
        session.RemarksColumn = true;
        session.ListMode = 0;
    }
    if (!search.guaranteeDate.isEmpty())
        session.ListMode = kGuaranteeListMode;

    RecordStore& store = session.store();
    // The store's walk over the records reports and stops the step; cancelled, the list table
    // stays as it was.
    store.progress().beginStep(QStringLiteral("正在查找"), store.recordCount(),
                               WorkProgress::Cancel::Offered);
    bool ok = true;
    if (deciding) {
        QString extra;
        // Only these two items add a column 21; for the others extra stays empty and the list has
        // the standard 20.
        if (deciding->typed == &ItemSearch::remarks ||
            deciding->typed == &ItemSearch::guaranteeDate)
            extra = ledgerName(*deciding);
        const Condition condition =
            withName(store, matchOf(store, *deciding, search.*deciding->typed));
        ok = copyAndPrepare(session, condition, extra, error);
    } else if (!QFile::exists(listtable::path(session))) {
        // Nothing was asked: the window shows an empty list rather than a missing table.
        ok = copyAndPrepare(
            session, [](const RecordStore&) { return false; }, QString(), error);
    } else {
        // A list table exists and nothing was asked, so its contents stay and only the ledger is
        // brought back.
        ok = listtable::makeLedgerCurrent(session);
    }
    // On failure the ListMode chosen above is overwritten with 2.
    return ok ? Outcome::Listed : failed(session);
}

bool startWithinResults(Session& session, QString* error)
{
    // The copy must be complete before it is opened; when it fails, the open is not tried and the
    // current table is not replaced here.
    if (!querysource::copyListToResultCopy(session) ||
        !session.store().openReplacingCurrent(session.dataDir().path(filenames::SearchTable),
                                              querysource::kResultCopyAlias,
                                              tablekeys::ledgerPassword()))
        return listtable::fail(session, error, QStringLiteral("无法复制清单表"));
    // Set only after both steps succeeded, so a failure leaves these four session values as they
    // were.
    session.InResultsSearch = true;
    session.ListMode = 2;
    session.RangeMode = 2;
    session.FormMode = kFormMode;
    return true;
}

} // namespace itemsearch
