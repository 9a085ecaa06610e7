#pragma once

#include "data/record_store.h"

#include <QString>
#include <array>

class Session;

// The year-month queries of "&T.年月查找" and the lending records of "&k.放款记录": loans listed by
// the year, or the year and month, of one of their dates.
//
// Each year-month item is known by its code, which the menu item puts in ListMode for the
// year-month dialog and the result list window to read:
//   123 / 456    year / year and month of 借 (loan date)
//   234 / 345    year / year and month of 到 (due date)
//   6407 / 6409  备 (repayment history) names the year / the year and month; 备 is column 21
//   567 / 678    year / year and month of 时 (limitation date)
//   1178 / 1278  year / year and month of 保 (guarantee limitation date); 1278 lists 保 as
//                column 21
namespace datequeries {

// The codes in menu order ("&1.按年查找" of "&A.借款年月" … "&0.按月查找" of "&O.担保时效").
constexpr std::array<int, 10> kCodes = {123, 456, 234, 345, 6407, 6409, 567, 678, 1178, 1278};

// Years are typed with four digits; a shorter one would find nothing.
constexpr int kFirstYear = 1000;

bool isCode(int code);
// The dialog's prompt for the code; empty for any other value.
QString prompt(int code);
// The codes that ask for a month as well as a year.
bool usesMonth(int code);
// The field listed as column 21, empty when the list has the standard columns only.
QString extraField(int code);
// Guarantee queries search the ledger even from within results, so they refresh whenever the
// ledger is displaced; the others stay in the results they search.
bool refreshesFirst(int code, int listMode, bool inResultsSearch);

// The code's condition on the current table (the ledger or a result copy), with year and month
// as typed. A date that means no date (never set, or empty) has no year. The repayment history
// writes each posting's date as "2012年3月5日", so a repayment year is looked for as "2012年" and a
// year and month together as "2012年3月" (month 2 is not found in "12月", nor March 2012 in a
// history of January 2012 and March 2013). A record without 名 never qualifies.
SqlCondition sqlCondition(const RecordStore& source, int code, int year, int month);
Condition condition(const RecordStore& source, int code, int year, int month);

// A year below kFirstYear is refused: the officer is told to type four digits. True when the
// year may be searched for.
bool acceptYear(Session& session, int year);

// The year-month "确定": lists the records of the searched table (the result copy while
// InResultsSearch is set, else the ledger) that meet the condition of ListMode's code, with its
// column 21, into the list table under display names, and makes the ledger current again.
// ListMode keeps the code. False with the reason in error.
bool fill(Session& session, int year, int month, QString* error = nullptr);

// "&k.放款记录": loans made today, this month or this year by the clock.
enum class LendingPeriod
{
    Today,
    ThisMonth,
    ThisYear,
};

SqlCondition lendingCondition(const RecordStore& source, LendingPeriod period, const QDate& today);

// Lists the ledger's loans made in the period; the ledger is current before and after.
bool fillLendingRecords(Session& session, LendingPeriod period, QString* error = nullptr);

} // namespace datequeries
