#pragma once

#include "lists/sorting.h"
#include "lists/standard_lists.h"

class QString;
class LongWork;
class Session;
struct ListHost;

// The commands of "&N.列出清单" and "&R.数据排序": each lists the ledger into the result list
// window over the main window and leaves the ledger displaced (ListMode 2) when the window
// closes. A list that cannot be made shows why in a message instead of an empty window.

// Opens the result list window over the filled list table, or, when the fill failed, shows why
// in a message. A failed fill may have left another table current, so the ledger counts as
// displaced either way. The long work of the command that filled the list, when it has one, goes
// on while the window makes its table from the list, and ends before the window shows.
void showList(Session& session, ListHost& host, bool filled, const QString& error,
              LongWork* work = nullptr);

// Refreshes the main display when another table has displaced the ledger (ListMode 2).
void refreshWhenDisplaced(Session& session, ListHost& host);

// The large text box in place of the current loan's display, with a vertical scroll bar for
// texts longer than itself.
void showTextBoxInPlaceOfDisplay(ListHost& host);

// The default list refreshes a displaced ledger, clears the display and hides the large text
// box; the custom list refreshes a displaced ledger and asks for its columns first; the bad and
// good lists always refresh.
void runStandardList(Session& session, ListHost& host, StandardList list);

// Refreshes, sorts the ledger into the sorted table and lists it; afterwards InResultsSearch is
// cleared.
void runSort(Session& session, ListHost& host, SortItem item);
