#pragma once

#include <functional>

class Session;
struct MainControls;

// "&P.打开总帐" in the main window: a displaced ledger is refreshed first (refresh is the main
// window's), then the current loan's display makes way for the summary: the totals in the large
// text box (with a vertical scroll bar) and one row per subject in the list view at the right.
// The summary table is left current and the ledger displaced, so the next ledger command
// refreshes first. A summary table that could not be written is reported after the summary has
// been shown.
void showGeneralLedger(Session& session, const MainControls& controls,
                       const std::function<void()>& refresh);

// Empties the list view of subjects; the refresh does so when it hides it.
void emptySubjectList(const MainControls& controls);
