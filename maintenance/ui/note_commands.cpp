#include "maintenance/ui/maintenance_window_commands.h"

// Placeholder of the base branch; replaced by the command itself.
void openLoanNotes(Session&, const MaintenanceHost&, NotesMode) {}
