#pragma once

#include "lists/date_queries.h"

class Session;
struct ListHost;

// The commands of "&T.年月查找", "&C.区间查找" and "&k.放款记录": each lists loans into the result
// list window over the main window, searching the ledger or, within results, the listed loans.

// A year-month item by its code (datequeries::kCodes): refreshes a displaced ledger unless it
// searches within results (the guarantee items refresh whenever it is displaced), puts the code
// in ListMode and asks for the year and month.
void runYearMonthQuery(Session& session, ListHost& host, int code);

// A range item by its code (rangequeries::kCodes): refreshes a displaced ledger unless it
// searches within results, puts the code in RangeMode and asks for the range.
void runRangeQuery(Session& session, ListHost& host, int code);

// Refreshes a displaced ledger and lists the loans made in the period.
void runLendingRecords(Session& session, ListHost& host, datequeries::LendingPeriod period);
