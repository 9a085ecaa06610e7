#pragma once

#include <functional>

class QWidget;
class RemovableDrives;
class Session;

// The commands that look after the officer's data as a whole: the year-end carry-over, the
// backup to a removable drive, the import of a backup and the restore to the beginning of a day.
// Each talks to the officer through the session's prompts and reaches the main window through
// the host.
struct MaintenanceHost
{
    // The main window, over which the commands' windows open.
    QWidget* owner = nullptr;
    std::function<void(bool visible)> setMainWindowVisible;
    // The main window's refresh: the ledger reopened, the caption, lookups, tree and current loan
    // shown anew.
    std::function<void()> refreshDisplay;
    // Ends the program without a message.
    std::function<void()> endProgram;
    const RemovableDrives* drives = nullptr;
};

// "&X.新年结转".
void runYearEnd(Session& session, const MaintenanceHost& host);
// "&1.导入U盘".
void runBackup(Session& session, const MaintenanceHost& host);
// "&2.U盘导入".
void runImport(Session& session, const MaintenanceHost& host);
// "&A.数据恢复".
void runDayRestore(Session& session, const MaintenanceHost& host);
