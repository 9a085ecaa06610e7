#include "lists/ui/search_commands.h"

// Placeholder of the base branch; replaced by the command itself.
void runNoteSearch(Session&, ListHost&) {}
