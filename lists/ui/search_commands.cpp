#include "lists/ui/search_commands.h"

#include "data/long_work.h"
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

std::optional<itemsearch::Outcome> runItemSearch(Session& session, const ItemSearch& search,
                                                 QString* error)
{
    LongWork work(session, itemsearch::kCaption, 1);
    const itemsearch::Outcome outcome = itemsearch::run(session, search, error);
    if (outcome == itemsearch::Outcome::Listed)
        work.finish();
    if (work.cancelled()) {
        work.tellCancelled();
        return std::nullopt;
    }
    return outcome;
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
