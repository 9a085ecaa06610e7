#pragma once

#include "lists/repayment_records.h"
#include "lists/settlement_status.h"

class Session;
struct ListHost;

// The commands of "&E.还款记录" and "&J.结息情况". The texts go into the main window's large text
// box in place of the current loan's display, with a vertical scroll bar; the lists open the
// result list window over the main window.

// "&1.本户": refreshes a displaced ledger, then shows the current loan's repayment history.
// (The main window hides its tree of villages first.)
void showLoanHistory(Session& session, ListHost& host);

// "&2.本日", "&3.本月", "&4.本年": refreshes a displaced ledger and lists the period's loans.
void showRepaymentList(Session& session, ListHost& host, repaymentrecords::Period period);

// "&5.历年": refreshes a displaced ledger and shows the unit's whole repayment journal, set into
// the text box in one piece; a journal above 56000 bytes is preceded by the advice to read it
// with another program.
void showRepaymentJournal(Session& session, ListHost& host);

// "&1.一季内已结息" … "&6.三年外未结息": the status lines of the loans in the window, without
// refreshing the display first.
void showSettlementStatus(Session& session, ListHost& host, SettlementStatus status);

// "&7.应收利息预测": refreshes a displaced ledger, writes every loan's forecast into jl and lists
// the loans with it. A forecast that cannot be written shows why and opens no list.
void runInterestForecast(Session& session, ListHost& host);
