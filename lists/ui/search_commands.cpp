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

void showItemSearchResult(Session& session, ListHost& host, itemsearch::Outcome outcome,
                          const QString& error)
{
    switch (outcome) {
    case itemsearch::Outcome::Listed:
    case itemsearch::Outcome::Failed:
        showList(session, host, outcome == itemsearch::Outcome::Listed, error);
        break;
    case itemsearch::Outcome::EmptyRemarks:
    case itemsearch::Outcome::EmptyGuarantee:
        break;
    }
}
