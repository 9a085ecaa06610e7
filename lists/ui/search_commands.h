#pragma once

#include "lists/item_search.h"

#include <optional>

class QString;
class Session;
struct ListHost;

// "&W.项目查找": prepares the loan form's search mode over the ledger (FormMode 9999, not within
// results) and puts the main display out of the way: the current loan is hidden and the large
// text box emptied. The caller then opens the form.
void startItemSearch(Session& session, ListHost& host);

// The search of the loan form with its progress shown: itemsearch::run(), or nullopt when the
// officer cancelled it (they are told so; nothing is listed).
std::optional<itemsearch::Outcome> runItemSearch(Session& session, const ItemSearch& search,
                                                 QString* error);

// After the search form has closed: shows the list the search made in the result list window,
// or why it failed; a search that stopped within results, or no search (nullopt), shows
// nothing. Searching within results goes on only when a list was shown: it goes through that
// list.
void showItemSearchResult(Session& session, ListHost& host,
                          std::optional<itemsearch::Outcome> outcome, const QString& error);

// "&3.笔记搜索": asks for a text and lists the loans whose notes hold it (the header record's
// notes, the blacklist, included) in the result list window.
void runNoteSearch(Session& session, ListHost& host);
