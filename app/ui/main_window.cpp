/*
 * Builds the main window, hands its callbacks to the list, calculator and maintenance commands,
 * and turns menu choices into calls on them. The loan a command works on is shared through the
 * session's currentRecord and the store's own position, set by the lookups, the tree and its
 * context menu. Ledger changes are shown by refresh(), which makes the ledger current again and
 * redisplays through normalDisplay(), fillLookupsAndShow() and showCurrentLoan(). The
 * constructor's order matters, as later steps use controls, hosts and a ledger set up earlier.
 * Closing passes through closeEvent(), where m_ended keeps the closing steps from running twice.
 */
#include "app/ui/main_window.h"

#include "app/current_loan.h"
#include "app/loan_form_start.h"
#include "app/lookup_entries.h"
#include "app/main_window_lifecycle.h"
#include "app/reminder_texts.h"
#include "app/ui/desk_commands.h"
#include "app/ui/general_ledger_view.h"
#include "app/ui/loan_display_view.h"
#include "app/ui/loan_lookups.h"
#include "app/ui/lookup_combo.h"
#include "app/ui/main_background.h"
#include "app/ui/main_menu.h"
#include "app/ui/name_box.h"
#include "app/ui/print_grid.h"
#include "app/ui/reminder_steps.h"
#include "app/ui/tray_icon.h"
#include "app/ui/village_tree.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/villages.h"
#include "interest/posting_reversal.h"
#include "interest/repayment_start.h"
#include "interest/ui/rate_table_editor.h"
#include "interest/ui/repayment_dialog.h"
#include "lists/range_queries.h"
#include "lists/ui/chart_commands.h"
#include "lists/ui/list_commands.h"
#include "lists/ui/notice_commands.h"
#include "lists/ui/query_commands.h"
#include "lists/ui/report_commands.h"
#include "lists/ui/search_commands.h"
#include "lists/ui/trail_commands.h"
#include "loans/ui/book_import_commands.h"
#include "loans/ui/loan_form.h"
#include "maintenance/blacklist_commands.h"
#include "maintenance/maintenance_commands.h"
#include "maintenance/ui/maintenance_window_commands.h"
#include "maintenance/villages_commands.h"
#include "platform/prompts.h"
#include "platform/ui/geometry_keeper.h"
#include "platform/ui/proportional_layout.h"
#include "platform/window_geometry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <optional>

namespace {

// The values are matched to ItemSearch by position, so this order has to follow its members.
// Swapping two fields of the same type would still compile, but the search would compare the wrong
// item.
ItemSearch itemSearchOf(const LoanEntry& e)
{
    return {e.name,          e.purpose, e.amount,    e.loanDate,  e.limitationDate, e.dueDate,
            e.address,       e.account, e.fiveClass, e.fourClass, e.remarks,        e.method,
            e.guaranteeDate, e.manager, e.industry,  e.kind,      e.nature,         e.assets};
}

// Tells the form how to go on after a search. Listed and Failed both close it; the outcome and the
// error text reach the officer afterwards, when openSearchForm() passes them to
// showItemSearchResult().
SearchEnd searchEndOf(itemsearch::Outcome outcome)
{
    switch (outcome) {
    case itemsearch::Outcome::EmptyRemarks:
        return SearchEnd::EmptyRemarks;
    case itemsearch::Outcome::EmptyGuarantee:
        return SearchEnd::EmptyGuarantee;
    case itemsearch::Outcome::Listed:
    case itemsearch::Outcome::Failed:
        break;
    }
    return SearchEnd::Close;
}

} // namespace

MainWindow::MainWindow(Session& session, std::function<void()> closeLogin, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_background(new MainBackground(this))
{
    setCentralWidget(m_background);
    m_menu = new MainMenu(menuBar(), this);
    resize(858, 589);
    // The background gets its size from the window's layout; the controls are placed on it.
    layout()->activate();
    m_controls = buildMainControls(m_background);

    m_layout = new ProportionalLayout(this);
    // Captured after the controls are placed and before restore() can change the window's size, so
    // that the layout is taken at the base size of 858 by 589 and not at a size saved earlier.
    m_layout->capture(m_background);
    m_geometry = new GeometryKeeper(this, session.dataDir().path(filenames::WindowGeometry),
                                    windows::main(), true, this);
    m_geometry->restore();

    m_controls.accountLookup->setToolTip(QStringLiteral("在此输入用户帐号可以查找用户"));
    m_controls.phoneLookup->setToolTip(QStringLiteral("在此输入用户电话可以查找用户"));
    m_controls.idLookup->setToolTip(QStringLiteral("在此输入用户证件号可以查找用户"));

    m_lookups = new LoanLookups(m_controls.nameLookup, m_controls.accountLookup,
                                m_controls.phoneLookup, m_controls.idLookup, this);
    m_tree = new VillageTree(m_controls.villageTree, m_controls.nameBox, m_controls.closeTreeButton,
                             m_controls.textBox, this);
    // A choice in the lookups shows the loan at once. A choice in the tree only moves the current
    // record; the display catches up when the tree reports that it closed.
    connect(m_lookups, &LoanLookups::chosen, this, &MainWindow::loanChosenInLookups);
    connect(m_tree, &VillageTree::loanChosen, this, &MainWindow::loanChosenInTree);
    connect(m_tree, &VillageTree::closed, this, &MainWindow::fillLookupsAndShow);
    connect(m_tree, &VillageTree::menuRequested, this, &MainWindow::treeMenu);
    m_reminders = new ReminderSteps(
        session, m_controls, [this] { clearDisplay(); }, [this] { normalDisplay(); }, this);

    m_printGrid = std::make_unique<PrintGrid>(session, this);
    // The hosts hold raw pointers and callbacks that capture this window, so they must not be used
    // after it is gone. They are filled before the menu is connected, because every command
    // receives one of them as it stands.
    m_listHost.owner = this;
    m_listHost.refreshDisplay = [this] { refresh(); };
    m_listHost.clearDisplay = [this] { clearDisplay(); };
    // Showing the box replaces its text with a single blank, so a command has to write its own
    // text after this call, not before. Hiding the box keeps the text.
    m_listHost.setLargeTextVisible = [this](bool visible) {
        m_controls.textBox->setVisible(visible);
        if (visible)
            m_controls.textBox->setPlainText(QStringLiteral(" "));
    };
    m_listHost.textBox = m_controls.textBox;
    m_listHost.nextPageButton = m_controls.nextPageButton;
    m_listHost.openSearchForm = [this] { openSearchForm(); };
    m_calculatorHost.owner = this;
    // The print grid is owned by m_printGrid and only lent here, so it has to be created before
    // this line.
    m_calculatorHost.printer = m_printGrid.get();
    m_calculatorHost.refreshDisplay = [this] { refresh(); };
    m_calculatorHost.printNotice = [this] { writeNoticeForOneLoan(m_session, m_listHost); };
    m_maintenanceHost.owner = this;
    m_maintenanceHost.setMainWindowVisible = [this](bool visible) { setVisible(visible); };
    m_maintenanceHost.refreshDisplay = [this] { refresh(); };
    m_maintenanceHost.endProgram = [this] { endProgram(0); };
    m_maintenanceHost.drives = &m_drives;

    m_alarm =
        new DeskAlarm(session, m_menu->action(MenuCommand::AlarmClock), &QApplication::beep, this);
    connect(m_menu, &MainMenu::triggered, this, &MainWindow::runCommand);
    connect(m_controls.nextPageButton, &QPushButton::clicked, this,
            [this] { writeNextNoticePage(m_session, m_listHost, m_noticePager); });
    connect(m_background, &MainBackground::released, this, &MainWindow::popUpMenu);
    connect(m_background, &MainBackground::resized, this, &MainWindow::afterResize);
    // The resizes made above by resize() and restore() came before the signal was connected, so
    // the first adjustment is made by hand.
    afterResize();

    QString caption;
    // On failure the constructor still completes, but leaves early: the login window is not closed
    // here, there is no tray icon, and no display or reminder is started. hasEnded() is how the
    // creator can tell.
    if (!prepareMainWindow(session, &caption)) {
        endProgram(1);
        return;
    }
    // An empty function is allowed and skipped; calling it would throw std::bad_function_call.
    if (closeLogin)
        closeLogin();
    setWindowTitle(caption);
    m_tray = new TrayIcon(this);
    ReminderCollector reminders = reminderCollector(session);
    // The pointer refers to a local variable and is valid only during the normalDisplay() call
    // below. It lets fillLookupsAndShow() gather the reminders in the same read that fills the
    // lookups. It has to be reset before the constructor returns, or the next refresh would write
    // through a dangling pointer.
    m_startupReminders = &reminders;
    normalDisplay();
    m_startupReminders = nullptr;
    // The texts are complete only after normalDisplay() has done its read, so the reminders start
    // last.
    m_reminders->start(reminders.texts());
}

// Defined here because the header only declares PrintGrid, and unique_ptr needs the complete type
// to delete it. The members go before QWidget deletes the child widgets, so PrintGrid can still
// unbind its grid view, which is a child of this window.
MainWindow::~MainWindow() = default;

// Puts away what a list or reminder command may have left on the window, then makes the ledger
// current and shows it again. The ledger step comes before normalDisplay(), which reads the store.
void MainWindow::refresh()
{
    m_controls.listView->hide();
    emptySubjectList(m_controls);
    for (QPushButton* button :
         {m_controls.secondReminderButton, m_controls.nextPageButton, m_controls.lastReminderButton,
          m_controls.firstReminderButton, m_controls.thirdReminderButton})
        button->hide();
    m_controls.nameLookup->setDropDownHeight(500);
    m_controls.textBox->clear();
    m_controls.nameBox->show();

    const std::optional<QString> caption = refreshLedger(m_session);
    // No caption means the ledger could not be made current. The lookups are emptied, so that they
    // offer no entries of it, and the return keeps normalDisplay() from reading it.
    if (!caption) {
        m_lookups->clear();
        endProgram(1);
        return;
    }
    normalDisplay();
    setWindowTitle(*caption);
}

void MainWindow::normalDisplay()
{
    m_controls.lastReminderButton->hide();
    m_controls.lastReminderButton->setDefault(false);
    m_controls.lastReminderButton->setAutoDefault(false);
    m_controls.textBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_controls.textBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Filled before the display is made visible, so that the labels already hold the current
    // loan's values when they appear.
    fillLookupsAndShow();
    setLoanDisplayVisible(m_controls, true);
    m_controls.nameLookup->setFocus();
    m_controls.textBox->show();
    m_controls.rightTextBox->show();
    m_controls.nextPageButton->hide();
}

// Hides without emptying: the current record stays as it is, so a later normalDisplay() can bring
// the same loan back.
void MainWindow::clearDisplay()
{
    setLoanDisplayVisible(m_controls, false);
}

// Brings the lookups, the shown loan and the tree in line with the ledger. The cache reports what
// differs from its last read, and each part is then either rebuilt or only patched.
void MainWindow::fillLookupsAndShow()
{
    RecordStore& store = m_session.store();
    const QStringList villages = readVillages(m_session.dataDir().path(filenames::Villages));
    // Filled only during start-up, while m_startupReminders is set. It is declared at this level
    // because the cache receives a pointer to it and it has to outlive that call.
    std::optional<SharedRead> gatherReminders;
    if (m_startupReminders)
        gatherReminders = gatheringRead(*m_startupReminders);
    const LookupCache::Changes changes =
        m_lookupCache.refresh(store, villages, gatherReminders ? &*gatherReminders : nullptr);
    const LookupEntries& entries = m_lookupCache.entries();
    if (changes.allEntries)
        m_lookups->fill(entries);
    else
        m_lookups->update(entries, changes.inserted, changes.entries);
    // Entries count from the first loan record: record kFirstLoan is entry 0, kFirstLoan + 2 is
    // entry 2. With three loans, kFirstLoan + 3 gives entry 3, which is outside 0 to 2 and falls
    // back to 0. In an empty ledger every record falls back to 0 too.
    int entry = m_session.currentRecord - ledger::kFirstLoan;
    if (entry < 0 || entry >= entries.records.size())
        entry = 0;
    m_lookups->select(entry);
    // Also writes the selected entry's record back to the session, so that a fallback to the first
    // loan becomes the current record. This has to follow select(), from which the record is
    // taken.
    showCurrentLoan();

    if (changes.wholeTree)
        m_tree->rebuild(entries, m_lookupCache.tree());
    else
        m_tree->update(entries, changes.tree);
    // The reads above may have moved the store. Going back keeps its position equal to
    // currentRecord, on which the next command may rely.
    store.goTo(m_session.currentRecord);
}

void MainWindow::showCurrentLoan()
{
    const int record = m_lookups->selectedRecord();
    // No loan is selected, as can happen in an empty ledger; the session and the display stay
    // unchanged.
    if (record <= 0)
        return;
    // Set before the loan is read, because currentLoanDisplay() gets its record from the session.
    // It therefore changes even when the record turns out to have no name.
    m_session.currentRecord = record;
    const LoanDisplay loan = currentLoanDisplay(m_session);
    if (!loan.hasName) {
        m_controls.textBox->clear();
        return;
    }
    showLoanDisplay(m_controls, loan);
}

// Runs the closing steps on the first close only, and accepts the event in every case, so the
// window cannot refuse to close.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_ended) {
        // Set before closeProgram(), so that a second close event arriving during the closing
        // steps does not start them again.
        m_ended = true;
        closeProgram(m_session);
        // Queued rather than called directly: QCoreApplication::exit() has no effect before the
        // event loop runs, while a queued call waits for it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
    event->accept();
}

// Ends the program without the closing steps of closeEvent().
void MainWindow::endProgram(int status)
{
    // Set before close(), so that closeEvent() only accepts the event. Otherwise it would queue
    // its own exit(0) first, and a status of 1 would be lost. The exit below is queued because the
    // constructor can get here before the event loop runs.
    m_ended = true;
    close();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [status] { QCoreApplication::exit(status); },
        Qt::QueuedConnection);
}

// Single entry point for all menus. The commands named Tree come from the tree's context menu;
// where they share a case with a main menu command, they hide the tree first and fall through to
// the same action.
void MainWindow::runCommand(MenuCommand command)
{
    switch (command) {
    case MenuCommand::Refresh:
        refresh();
        break;
    case MenuCommand::CloseProgram:
        close();
        break;
    case MenuCommand::RateTables: {
        RateTableEditor editor(m_session, this);
        editor.exec();
        break;
    }
    case MenuCommand::RegisterVillage:
        // The ledger itself need not be made current again for a village, so the lookups and the
        // tree are brought up to date without a full refresh().
        if (registerVillage(m_session))
            fillLookupsAndShow();
        break;
    case MenuCommand::TreeUnregisterVillage:
        unregisterChosenVillage();
        break;
    case MenuCommand::LoanTrail:
    case MenuCommand::TreeLoanTrail:
        runLoanTrail(m_session, m_listHost);
        break;
    case MenuCommand::LedgerTrail:
        runLedgerTrail(m_session, m_listHost);
        break;
    case MenuCommand::ReversePosting:
        // Refreshes only when the reversal reports that it was carried out; otherwise the display
        // stays as it is.
        if (reversal::runReversal(m_session))
            refresh();
        break;
    case MenuCommand::BlacklistAdd:
        addBlacklistEntry(m_session);
        break;
    case MenuCommand::BlacklistImport:
        importBlacklist(m_session);
        break;
    case MenuCommand::AlarmClock:
        m_alarm->open();
        break;
    case MenuCommand::Calculator:
        runCalculator();
        break;
    case MenuCommand::AboutProgram:
        openAboutWindow(m_session, *m_menu, this);
        break;
    case MenuCommand::AboutAuthor:
        showProgramMakers(m_session);
        break;
    case MenuCommand::NewLoan:
        openLoanForm(6);
        break;
    case MenuCommand::ModifyLoan:
        openLoanForm(7);
        break;
    case MenuCommand::TreeModifyLoan:
        m_tree->hide();
        openLoanForm(7);
        break;
    case MenuCommand::DeleteLoan:
        openLoanForm(8);
        break;
    case MenuCommand::ItemSearch:
        // Prepares the session first, since the form opened next is built on that session and
        // receives no mode of its own.
        startItemSearch(m_session, m_listHost);
        openSearchForm();
        break;
    case MenuCommand::TreeInsertLoan:
        openLoanForm(116);
        break;
    case MenuCommand::TreeRepayPrincipal:
        m_tree->hide();
        [[fallthrough]];
    case MenuCommand::RepayPrincipal:
        openRepayment(RepaymentCommand::Principal);
        break;
    case MenuCommand::TreePayInterest:
        m_tree->hide();
        [[fallthrough]];
    case MenuCommand::PayInterest:
        openRepayment(RepaymentCommand::Interest);
        break;
    case MenuCommand::CollectionVisit:
        openRepayment(RepaymentCommand::Collection);
        break;
    case MenuCommand::MortgageRepayment:
        openRepayment(RepaymentCommand::Mortgage);
        break;
    case MenuCommand::TreeComputeInterest:
        m_tree->hide();
        [[fallthrough]];
    case MenuCommand::ComputeInterest:
        openRepayment(RepaymentCommand::Compute);
        break;
    case MenuCommand::MortgageCalculator:
        // This item opens the calculator without passing through startRepayment(), so the mode is
        // set here.
        m_session.FormMode = 1131;
        openMortgageCalculator(m_session, m_calculatorHost);
        break;
    case MenuCommand::ListDefault:
        runStandardList(m_session, m_listHost, StandardList::Default);
        break;
    case MenuCommand::ListCustom:
        runStandardList(m_session, m_listHost, StandardList::Custom);
        break;
    case MenuCommand::ListBadByTerm:
        runStandardList(m_session, m_listHost, StandardList::BadByTerm);
        break;
    case MenuCommand::ListBadByRisk:
        runStandardList(m_session, m_listHost, StandardList::BadByRisk);
        break;
    case MenuCommand::ListGood:
        runStandardList(m_session, m_listHost, StandardList::Good);
        break;
    case MenuCommand::RepaymentCertificate:
        writeRepaymentCertificate(m_session, m_listHost);
        break;
    case MenuCommand::NoticeOne:
        writeNoticeForOneLoan(m_session, m_listHost);
        break;
    case MenuCommand::NoticeMany:
        // The pager is a member because its state outlives this call: each click on the next-page
        // button continues with it in writeNextNoticePage().
        writeNoticesForManyLoans(m_session, m_listHost, m_noticePager);
        break;
    case MenuCommand::NoticeOverdueMortgages:
        runMortgageList(m_session, m_listHost, MortgageList::Overdue);
        break;
    case MenuCommand::NoticeMortgagesThisMonth:
        runMortgageList(m_session, m_listHost, MortgageList::ThisMonth);
        break;
    case MenuCommand::NoticeMortgagesNextMonth:
        runMortgageList(m_session, m_listHost, MortgageList::NextMonth);
        break;
    case MenuCommand::PrintStart:
        printLargeText(m_session, m_listHost);
        break;
    case MenuCommand::PortfolioCharts:
        showPortfolioCharts(m_session, m_listHost);
        break;
    case MenuCommand::GeneralLedger:
        showGeneralLedger(m_session, m_controls, [this] { refresh(); });
        break;
    case MenuCommand::RepaymentsOfLoan:
        m_tree->hide();
        showLoanHistory(m_session, m_listHost);
        break;
    case MenuCommand::RepaymentsToday:
        showRepaymentList(m_session, m_listHost, repaymentrecords::Period::Today);
        break;
    case MenuCommand::RepaymentsThisMonth:
        showRepaymentList(m_session, m_listHost, repaymentrecords::Period::ThisMonth);
        break;
    case MenuCommand::RepaymentsThisYear:
        showRepaymentList(m_session, m_listHost, repaymentrecords::Period::ThisYear);
        break;
    case MenuCommand::RepaymentJournal:
        showRepaymentJournal(m_session, m_listHost);
        break;
    case MenuCommand::InterestForecast:
        runInterestForecast(m_session, m_listHost);
        break;
    case MenuCommand::YearEnd:
        runYearEnd(m_session, m_maintenanceHost);
        break;
    case MenuCommand::BackupToDrive:
        runBackup(m_session, m_maintenanceHost);
        break;
    case MenuCommand::ImportFromDrive:
        runImport(m_session, m_maintenanceHost);
        break;
    case MenuCommand::ImportLoanBook:
        runBookImport(m_session, {this, [this] { refresh(); }});
        break;
    case MenuCommand::RestoreDay:
        runDayRestore(m_session, m_maintenanceHost);
        break;
    case MenuCommand::ModifyLoans:
        openBatchModification(m_session, m_maintenanceHost);
        break;
    case MenuCommand::NoteWrite:
        openLoanNotes(m_session, m_maintenanceHost, NotesMode::Write);
        break;
    case MenuCommand::NoteRead:
        openLoanNotes(m_session, m_maintenanceHost, NotesMode::Read);
        break;
    case MenuCommand::NoteSearch:
        runNoteSearch(m_session, m_listHost);
        break;
    case MenuCommand::OpenSpreadsheet:
        openSpreadsheet(m_session, m_maintenanceHost);
        break;
    // The first command of a range gives 0 and the one after it 1: LoanYear takes kCodes[0], its
    // successor kCodes[1]. Each range therefore has to stay unbroken and in step with its table or
    // enum; an item inserted in one place only shifts those after it. A command outside all ranges
    // does nothing.
    default:
        // The sort items follow the order of the sort keys, the settlement-status items the
        // order of the statuses, the query items the order of their codes.
        if (command >= MenuCommand::LoanYear && command <= MenuCommand::GuaranteeMonth)
            runYearMonthQuery(m_session, m_listHost,
                              datequeries::kCodes[size_t(command) - size_t(MenuCommand::LoanYear)]);
        else if (command >= MenuCommand::RangeBalance && command <= MenuCommand::RangeLimitation)
            runRangeQuery(
                m_session, m_listHost,
                rangequeries::kCodes[size_t(command) - size_t(MenuCommand::RangeBalance)]);
        else if (command >= MenuCommand::LoansToday && command <= MenuCommand::LoansThisYear)
            runLendingRecords(
                m_session, m_listHost,
                datequeries::LendingPeriod(int(command) - int(MenuCommand::LoansToday)));
        else if (command >= MenuCommand::SortByBalance && command <= MenuCommand::SortByInstalment)
            runSort(m_session, m_listHost,
                    SortItem(int(command) - int(MenuCommand::SortByBalance)));
        else if (command >= MenuCommand::SettledWithinQuarter &&
                 command <= MenuCommand::UnsettledBeyondThreeYears)
            showSettlementStatus(
                m_session, m_listHost,
                SettlementStatus(int(command) - int(MenuCommand::SettledWithinQuarter)));
        break;
    }
}

// Makes a fresh set of hooks for one form. They capture this window, and openSearchForm() adds its
// search hook to the set.
LoanFormHooks MainWindow::loanFormHooks()
{
    LoanFormHooks hooks;
    hooks.printer = m_printGrid.get();
    // Registration from within the form leaves the ledger where the form stands; the tree is
    // rebuilt by the refresh when the form closes.
    hooks.openVillageRegistration = [this] {
        const int record = m_session.store().recordNumber();
        registerVillage(m_session);
        m_session.store().goTo(record);
    };
    hooks.refreshMainDisplay = [this] { refresh(); };
    return hooks;
}

void MainWindow::openSearchForm()
{
    // Stays empty when the form is closed without a search, which showItemSearchResult() receives
    // as such. After several searches in one form, the last outcome counts.
    std::optional<itemsearch::Outcome> outcome;
    QString error;
    LoanFormHooks hooks = loanFormHooks();
    // Captures outcome and error by reference. Both are declared before the form and exec()
    // returns only when it closes, so they outlive every call of the hook.
    hooks.search = [&](const LoanEntry& entry) {
        outcome = runItemSearch(m_session, itemSearchOf(entry), &error);
        return outcome ? searchEndOf(*outcome) : SearchEnd::Close;
    };
    LoanForm form(m_session, hooks, this);
    form.exec();
    showItemSearchResult(m_session, m_listHost, outcome, error);
}

// Opens the form only if startLoanForm() allows it. There is no refresh after exec() here, because
// the form calls refreshMainDisplay from its hooks.
void MainWindow::openLoanForm(int mode)
{
    switch (startLoanForm(m_session, mode)) {
    case FormStart::Open: {
        LoanForm form(m_session, loanFormHooks(), this);
        form.exec();
        break;
    }
    case FormStart::RefreshOnly:
        refresh();
        break;
    case FormStart::Nothing:
        break;
    }
}

// startRepayment() does the checks and decides what opens, which may be a calculator instead of
// the dialog for the same command.
void MainWindow::openRepayment(RepaymentCommand command)
{
    switch (startRepayment(m_session, command)) {
    case RepaymentStart::OpenDialog: {
        RepaymentDialog dialog(m_session, m_printGrid.get(), this);
        dialog.exec();
        // Refreshes however the dialog was closed, since its result is not examined. The
        // calculators below get refreshDisplay through their host instead.
        refresh();
        break;
    }
    case RepaymentStart::OpenSegmentCalculator:
        openSegmentCalculator(m_session, m_calculatorHost);
        break;
    case RepaymentStart::OpenMortgageCalculator:
        openMortgageCalculator(m_session, m_calculatorHost);
        break;
    case RepaymentStart::RefreshOnly:
        refresh();
        break;
    case RepaymentStart::Nothing:
        break;
    }
}

// "注销村名" acts on the node chosen in the tree of villages.
void MainWindow::unregisterChosenVillage()
{
    const QModelIndex node = m_controls.villageTree->currentIndex();
    if (!node.isValid())
        return;
    // Only loan nodes carry a positive record number: 12 makes the node a loan, 0 a village. The
    // kind is passed along because the node's text alone does not tell the two apart.
    const TreeNodeKind kind =
        VillageTree::recordOf(node) > 0 ? TreeNodeKind::Loan : TreeNodeKind::Village;
    if (unregisterVillage(m_session, node.data().toString(), kind))
        fillLookupsAndShow();
}

// popup() returns at once; the chosen item arrives later in runCommand() through the menu's
// triggered signal. Other mouse buttons are ignored.
void MainWindow::popUpMenu(Qt::MouseButton button, const QPoint& globalPosition)
{
    if (button == Qt::LeftButton)
        m_menu->programMenu()->popup(globalPosition);
    else if (button == Qt::RightButton)
        m_menu->otherMenu()->popup(globalPosition);
}

void MainWindow::loanChosenInLookups()
{
    // Takes the record from the name lookup, whichever of the four was used, so all four have to
    // stand on the same entry by the time the signal arrives.
    showCurrentLoan();
    m_controls.textBox->setFocus();
}

// Leaves the display alone. When the tree closes, fillLookupsAndShow() selects this record in the
// lookups and shows it.
void MainWindow::loanChosenInTree(int record)
{
    m_session.currentRecord = record;
    m_session.store().goTo(record);
}

void MainWindow::treeMenu(int record, const QPoint& globalPosition)
{
    // The chosen command acts on the loan clicked, not on the one displayed.
    if (record > 0) {
        m_session.currentRecord = record;
        m_session.store().goTo(record);
    }
    m_menu->treeMenu()->popup(globalPosition);
}

// Runs after each resize of the background. The list takes its share of the whole window, not of
// the background: at 858 by 589, 351.78 by 453.53 becomes 351 by 453.
void MainWindow::afterResize()
{
    m_controls.nameLookup->setDropDownHeight(500);
    m_controls.accountLookup->setDropDownHeight(450);
    m_controls.idLookup->setDropDownHeight(350);
    m_controls.phoneLookup->setDropDownHeight(450);
    // Truncated to whole pixels.
    m_controls.listView->resize(int(0.41 * width()), int(0.77 * height()));
}
