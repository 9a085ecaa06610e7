#pragma once

#include "data/record_store.h"

#include <QString>
#include <array>
#include <optional>

class Session;

// The range queries of "&C.区间查找": loans whose amount, date or term lies in a range typed in
// the range dialog. The menu item puts the query's code in RangeMode:
//   88    balance 金                      (amounts)
//   99    loan date 借                    (dates)
//   1999  term, days from 借 to 到        (numbers of days)
//   199   extension date 展期; within results the due date 到 (dates)
//   66    loan date 借 and balance 金     (dates, then amounts in a second pair of boxes)
//   1799  limitation date 时              (dates)
// Every range excludes its lower bound and includes its upper one: a value is in it when it lies
// above the first box by more than 1e-7 and not above the second by more. Dates and terms count
// calendar days, whatever time of day is stored: a range of dates excludes its first day and
// includes its last.
namespace rangequeries {

// The codes in menu order ("&1.借款余额" … "&6.诉讼时效").
constexpr std::array<int, 6> kCodes = {88, 99, 1999, 199, 66, 1799};

enum class BoxKind
{
    Amount,
    Date,
    Days,
};

bool isCode(int code);
QString prompt(int code);
BoxKind firstPairKind(int code);
// Only 66 asks for a second pair of boxes (amounts).
bool hasSecondPair(int code);

// The four boxes as typed. Dates are read with the program's text-to-date conversion ("20080808"
// or "2008年8月8日"), amounts and days with its text-to-number conversion; an empty box reads as
// the empty date or 0.
struct Boxes
{
    QString from;
    QString to;
    QString secondFrom;
    QString secondTo;
};

// The code's condition on the current table. Within results 199 compares 到 instead of 展期. A
// date that means no date (展期 never set, an empty date) lies in no range, and a record without
// 名 never qualifies.
// The same as the engine evaluates it; none for the term (1999), which only the Condition can
// test.
std::optional<SqlCondition> sqlCondition(const RecordStore& source, int code, const Boxes& boxes,
                                         bool inResults);
Condition condition(const RecordStore& source, int code, const Boxes& boxes, bool inResults);

// "确定" runs only when the menu item has left the ledger current (ListMode is not 2) or within
// results.
bool mayRun(const Session& session);

// The range "确定" for RangeMode's code: 199 first says which date it compares; lists the
// matching records of the searched table (the result copy within results, else the ledger) into
// the list table under display names and makes the ledger current again. Outside results 199
// lists 展期 as column 21, sets ExtensionColumn and ListMode 0. False with the reason in error.
bool fill(Session& session, const Boxes& boxes, QString* error = nullptr);

} // namespace rangequeries
