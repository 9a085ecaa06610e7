#pragma once

#include <QList>
#include <QObject>
#include <map>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// Every command of the main window's menus. The identifiers stay the same whatever the captions
// say, so a command is connected by its identifier and never by matching a caption.
enum class MenuCommand
{
    // "&Y.程序运行"
    Refresh,
    BlacklistAdd,
    BlacklistImport,
    RestoreDay,
    OpenSpreadsheet,
    AlarmClock,
    CloseProgram,
    LoanTrail,
    LedgerTrail,
    // "&F.贷款发放"
    RegisterVillage,
    NewLoan,
    ModifyLoan,
    ModifyLoans,
    DeleteLoan,
    RateTables,
    // "&S.贷款收回"
    RepayPrincipal,
    PayInterest,
    MortgageRepayment,
    ComputeInterest,
    CollectionVisit,
    Calculator,
    MortgageCalculator,
    ReversePosting,
    // "&D.资料打印"
    ListDefault,
    ListCustom,
    ListBadByTerm,
    ListBadByRisk,
    ListGood,
    RepaymentCertificate,
    NoticeOne,
    NoticeMany,
    NoticeOverdueMortgages,
    NoticeMortgagesThisMonth,
    NoticeMortgagesNextMonth,
    PrintStart,
    PortfolioCharts,
    // "&Q.其他功能"
    ItemSearch,
    LoanYear,
    LoanMonth,
    DueYear,
    DueMonth,
    RepaymentYear,
    RepaymentMonth,
    LimitationYear,
    LimitationMonth,
    GuaranteeYear,
    GuaranteeMonth,
    RangeBalance,
    RangeLoanDate,
    RangeTerm,
    RangeDueDate,
    RangeBalanceDate,
    RangeLimitation,
    LoansToday,
    LoansThisMonth,
    LoansThisYear,
    RepaymentsOfLoan,
    RepaymentsToday,
    RepaymentsThisMonth,
    RepaymentsThisYear,
    RepaymentJournal,
    NoteWrite,
    NoteRead,
    NoteSearch,
    GeneralLedger,
    SortByBalance,
    SortByAccount,
    SortByName,
    SortByAddress,
    SortByLoanDate,
    SortByDueDate,
    SortByLimitation,
    SortByGuarantee,
    SortByExtension,
    SortByClass,
    SortByMethod,
    SortByPurpose,
    SortByIndustry,
    SortByKind,
    SortByNature,
    SortByManager,
    SortByPrincipalCollected,
    SortByInterestCollected,
    SortByOldClass,
    SortByReminder,
    SortByMortgage,
    SortByInstalment,
    SettledWithinQuarter,
    UnsettledWithinQuarter,
    SettledWithinYear,
    UnsettledWithinYear,
    UnsettledWithinThreeYears,
    UnsettledBeyondThreeYears,
    InterestForecast,
    YearEnd,
    BackupToDrive,
    ImportFromDrive,
    ImportLoanBook,
    // "&G.关于软件"
    AboutProgram,
    AboutAuthor,
    // "右健", the tree of villages' pop-up menu
    TreeRepayPrincipal,
    TreePayInterest,
    TreeComputeInterest,
    TreeModifyLoan,
    TreeInsertLoan,
    TreeUnregisterVillage,
    TreeLoanTrail,
};

// The main window's menu bar, built from one table, and the tree's pop-up menu "右健", which is
// not in the menu bar.
class MainMenu : public QObject
{
    Q_OBJECT

public:
    // Fills the menu bar; the menus and actions belong to the window.
    MainMenu(QMenuBar* bar, QWidget* window);

    QAction* action(MenuCommand command) const;
    QList<MenuCommand> commands() const;

    QMenu* programMenu() const { return m_programMenu; } // "&Y.程序运行"
    QMenu* otherMenu() const { return m_otherMenu; }     // "&Q.其他功能"
    QMenu* treeMenu() const { return m_treeMenu; }       // "右健"

signals:
    void triggered(MenuCommand command);

private:
    std::map<MenuCommand, QAction*> m_actions;
    QMenu* m_programMenu = nullptr;
    QMenu* m_otherMenu = nullptr;
    QMenu* m_treeMenu = nullptr;
};
