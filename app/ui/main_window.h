#pragma once

#include "app/lookup_entries.h"
#include "app/ui/main_controls.h"
#include "interest/ui/calculator_commands.h"
#include "lists/notices.h"
#include "lists/ui/list_host.h"
#include "maintenance/maintenance_commands.h"
#include "platform/removable_drives.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class DeskAlarm;
class GeometryKeeper;
struct LoanFormHooks;
class LoanLookups;
class MainBackground;
class MainMenu;
class PrintGrid;
class ProportionalLayout;
class ReminderCollector;
class ReminderSteps;
class Session;
class TrayIcon;
class VillageTree;
enum class MenuCommand;
enum class RepaymentCommand;

// The program's home: the current loan's display, the lookups, the tree of villages and the
// menus through which every other window is reached. The constructor creates the window in
// full: controls, geometry from "peizi.ini", the ledger opened (created or upgraded), the login
// window closed, the caption set and the normal display shown, or the first reminder step
// when the ledger has loans to remind of. When the ledger can be neither
// opened nor created, the officer is told and the program ends: hasEnded() is then already true.
//
// The program ends when this window closes: the closing steps run exactly once, whether the
// officer chose "&B.关闭程序" (F4) or the window's close box, and the application's event loop
// is then asked to exit.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(Session& session, std::function<void()> closeLogin, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainMenu& menu() const { return *m_menu; }
    const MainControls& controls() const { return m_controls; }
    ProportionalLayout& proportionalLayout() const { return *m_layout; }
    LoanLookups& lookups() const { return *m_lookups; }
    VillageTree& villageTree() const { return *m_tree; }

    // True once the program is ending: after a failed creation or refresh, or the closing steps.
    bool hasEnded() const { return m_ended; }

    // "&C.刷新显示" (F1): the lookups emptied and the reminder buttons hidden, the ledger made
    // current again, the normal display shown and the caption read anew; a ledger that cannot be
    // made current ends the program.
    void refresh();

    // The display of the current loan with the lookups and the large text box, the reminder
    // buttons hidden: the lookups filled, the current loan shown and the tree rebuilt, then the
    // focus in the name lookup.
    void normalDisplay();

    // Hides the current loan's display (captions, values, name box, lookups, pictures, rate line
    // and "＾"), so that a command can write its own text into the large text box.
    void clearDisplay();

    // Fills the lookups from the ledger, selects the current record's entry in all four, shows
    // that loan, rebuilds the tree of villages and goes back to the current record. A current
    // record that is no loan of the ledger (the start-up's 169 in a smaller ledger, a deleted last
    // loan) gives way to the first loan. Only the entries and nodes of loans whose lookup fields
    // changed since the last time are read and replaced.
    void fillLookupsAndShow();

    // Makes the loan of the name lookup's selected entry the current record and shows it. A
    // record without name empties the large text box and leaves the labels as they were.
    void showCurrentLoan();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void runCommand(MenuCommand command);
    void unregisterChosenVillage();
    void popUpMenu(Qt::MouseButton button, const QPoint& globalPosition);
    void afterResize();
    void loanChosenInLookups();
    void loanChosenInTree(int record);
    void treeMenu(int record, const QPoint& globalPosition);
    // Opens the loan form in the mode (6 new, 7 modify, 8 delete, 116 insert) after its checks.
    void openLoanForm(int mode);
    LoanFormHooks loanFormHooks();
    // Opens the loan form in search mode over the current table (session.FormMode is 9999) and
    // shows the list the search made once the form has closed.
    void openSearchForm();
    // Opens the repayment dialog after its checks and refreshes the display afterwards.
    void openRepayment(RepaymentCommand command);
    // Hides the window and asks the event loop to exit with the status, once it runs.
    void endProgram(int status);

    Session& m_session;
    MainBackground* m_background;
    MainMenu* m_menu;
    MainControls m_controls;
    ProportionalLayout* m_layout;
    GeometryKeeper* m_geometry;
    LoanLookups* m_lookups;
    VillageTree* m_tree;
    ReminderSteps* m_reminders;
    // Set while the start-up's first display gathers the reminders in its read of the ledger.
    ReminderCollector* m_startupReminders = nullptr;
    LookupCache m_lookupCache;
    std::unique_ptr<PrintGrid> m_printGrid;
    ListHost m_listHost;
    CalculatorHost m_calculatorHost;
    SystemRemovableDrives m_drives;
    MaintenanceHost m_maintenanceHost;
    notices::NoticePager m_noticePager;
    DeskAlarm* m_alarm = nullptr;
    TrayIcon* m_tray = nullptr;
    bool m_ended = false;
};
