#include "maintenance/maintenance_commands.h"

// Placeholder of the base branch; replaced by the command itself.
void runDayRestore(Session&, const MaintenanceHost&) {}
