/*
 * Runs the spreadsheet window modally, with a table loaded before it shows.
 */
#include "maintenance/ui/maintenance_window_commands.h"
#include "maintenance/ui/spreadsheet_window.h"

void openSpreadsheet(Session& session, const MaintenanceHost& host)
{
    SpreadsheetWindow window(session, host.owner);
    window.openAtStart();
    window.exec();
}
