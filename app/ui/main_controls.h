#pragma once

#include <QString>
#include <array>

class LookupCombo;
class NameBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeView;
class QWidget;

// The rows of the current-loan display, each a caption with a value label beside it.
enum class DisplayRow
{
    Address,
    Account,
    Balance,
    LoanDate,
    DueDate,
    Limitation,
    InterestPaid,
    SettledTo,
    Class,
    Remarks,
    Method,
    GuaranteeLimit,
    Manager,
    Purpose,
    Extension,
    Industry,
    Kind,
    Nature,
    ForeclosedAssets,
    OverdueDays,
};
inline constexpr int kDisplayRowCount = int(DisplayRow::OverdueDays) + 1;

// The row's caption as the display shows it, spaces included.
QString displayCaption(DisplayRow row);

// The main window's controls, every one a direct child of the window's background at a place of
// its own. Built empty; what is hidden at first is said beside it.
struct MainControls
{
    LookupCombo* nameLookup = nullptr;
    LookupCombo* accountLookup = nullptr;
    LookupCombo* phoneLookup = nullptr;
    LookupCombo* idLookup = nullptr;
    std::array<QLabel*, 4> lookupCaptions{}; // name, account, phone, ID

    NameBox* nameBox = nullptr;
    QToolButton* closeTreeButton = nullptr; // "＾"
    QTreeView* villageTree = nullptr;       // hidden; drops down under the name box

    std::array<QLabel*, kDisplayRowCount> captions{}; // indexed by DisplayRow
    std::array<QLabel*, kDisplayRowCount> values{};
    QLabel* rateLine = nullptr;
    QLabel* picturesCaption = nullptr;
    QLabel* borrowerPicture = nullptr;
    QLabel* guarantorPicture = nullptr;

    QPlainTextEdit* textBox = nullptr;      // the large text box at the bottom
    QPlainTextEdit* rightTextBox = nullptr; // hidden; over the right column, behind its labels
    QTreeView* listView = nullptr;          // hidden; the per-subject summary

    // Hidden; they share one place at the top right.
    QPushButton* firstReminderButton = nullptr;  // "知 道 了"
    QPushButton* secondReminderButton = nullptr; // "知道了"
    QPushButton* thirdReminderButton = nullptr;  // "好 烦 耶"
    QPushButton* lastReminderButton = nullptr;   // "我知道啦"
    QPushButton* nextPageButton = nullptr;       // "下 一 页"

    QLabel* caption(DisplayRow row) const { return captions[std::size_t(row)]; }
    QLabel* value(DisplayRow row) const { return values[std::size_t(row)]; }
};

// Creates the controls on the background, placed for a background of the given size.
MainControls buildMainControls(QWidget* background);
