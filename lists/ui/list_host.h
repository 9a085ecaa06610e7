#pragma once

#include <functional>

class QPlainTextEdit;
class QPushButton;
class QWidget;

// What the list commands need of the main window, handed in by it: lists are shown over it and
// change its display around them.
struct ListHost
{
    QWidget* owner = nullptr;
    // "&C.刷新显示": reopens the ledger in record order and shows the current loan; resets
    // ListMode and FormMode to 0.
    std::function<void()> refreshDisplay;
    // Hides the current loan's display.
    std::function<void()> clearDisplay;
    // Shows or hides the main window's large text box; shown again with the text " " when a
    // result list closes.
    std::function<void(bool visible)> setLargeTextVisible;
    // The large text box, into which reports, notices and certificates are written for the
    // officer to read, edit and print.
    QPlainTextEdit* textBox = nullptr;
    // "下 一 页", shown while a run of notices has more pages.
    QPushButton* nextPageButton = nullptr;
    // Opens the loan form in search mode (FormMode 9999) over the current table and, when it
    // searched, shows the list it made.
    std::function<void()> openSearchForm;
};
