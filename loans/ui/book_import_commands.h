#pragma once

#include <functional>

class QWidget;
class Session;

// What the import of a loan book needs of the main window.
struct BookImportHost
{
    QWidget* owner = nullptr;             // the main window, over which the window opens
    std::function<void()> refreshDisplay; // shows the ledger anew, the new loans with it
};

// "从电子表格导入贷款": asks for the file (.xlsx, .xls, .csv or tab-separated text), names what is
// wrong with one that cannot be read, and otherwise opens the import window on it; after an
// import the main window is refreshed.
void runBookImport(Session& session, const BookImportHost& host);
