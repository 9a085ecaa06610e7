#pragma once

#include "maintenance/maintenance_commands.h"

// The maintenance commands that open a window of their own over the main window.

enum class NotesMode
{
    Write,
    Read,
};

// "多笔修改": the batch modification dialog.
void openBatchModification(Session& session, const MaintenanceHost& host);
// "&1.写备忘录" and "&2.读备忘录": the loan-notes window on the current loan.
void openLoanNotes(Session& session, const MaintenanceHost& host, NotesMode mode);
// "&L.打开表格": the spreadsheet window.
void openSpreadsheet(Session& session, const MaintenanceHost& host);
