#include "data/long_work.h"
#include "data/session.h"
#include "lists/note_search.h"
#include "lists/ui/list_commands.h"
#include "lists/ui/search_commands.h"
#include "platform/prompts.h"

void runNoteSearch(Session& session, ListHost& host)
{
    const std::optional<QString> text =
        session.prompts().inputText(QString(), notesearch::kPrompt, QString());
    // An empty text would list every record: taken as a change of mind, like Cancel.
    if (!text || text->isEmpty())
        return;
    QString error;
    LongWork work(session, notesearch::kCaption, 2);
    const bool filled = notesearch::fill(session, *text, &error);
    if (work.cancelled())
        return work.tellCancelled();
    showList(session, host, filled, error, &work);
}
