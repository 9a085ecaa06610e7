#include "maintenance/maintenance_commands.h"

// Placeholder of the base branch; replaced by the command itself.
void runYearEnd(Session&, const MaintenanceHost&) {}
