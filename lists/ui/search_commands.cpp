#include "lists/ui/search_commands.h"

#include "data/session.h"
#include "lists/ui/list_commands.h"
#include "lists/ui/list_host.h"

#include <QPlainTextEdit>

void startItemSearch(Session& session, ListHost& host)
{
    session.InResultsSearch = false;
    session.FormMode = itemsearch::kFormMode;
    host.clearDisplay();
    host.textBox->clear();
}

void showItemSearchResult(Session& session, ListHost& host,
                          std::optional<itemsearch::Outcome> outcome, const QString& error)
{
    if (outcome == itemsearch::Outcome::Listed) {
        showList(session, host, true, error);
        return;
    }
    if (outcome == itemsearch::Outcome::Failed)
        showList(session, host, false, error);
    // No list is on screen, so none is left to search within: the next query refreshes the
    // display (searching within results left the ledger displaced) and searches the ledger.
    session.InResultsSearch = false;
}
