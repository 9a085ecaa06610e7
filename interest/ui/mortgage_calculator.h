#pragma once

#include "interest/mortgage_schedule.h"
#include "platform/grid_source.h"

#include <QDialog>
#include <optional>

class GridView;
class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolBar;
class Session;

// The mortgage calculator "按揭贷款计算器", modal over the main window. Opened on a loan it fills
// its boxes from the loan, draws the loan's schedule, shades the instalments paid and offers
// "还款" for the next one (a mortgage loan only); opened without one, or once the officer types
// over the principal, it is a free calculator that refers to no loan.
//
// The schedule grid's source has one caption row and one caption column: source row 1 holds
// the column captions, source column 1 the instalment labels, so source (r + 1, c + 1) is the
// schedule's row r, column c, and the status bar speaks of rows and columns in those terms.
// Its place and size are remembered under "窗口6" in "peizi.ini"; its controls scale with it.
class MortgageCalculator : public QDialog
{
    Q_OBJECT

public:
    MortgageCalculator(Session& session, std::optional<MortgageLoan> loan,
                       QWidget* parent = nullptr);

    // Toolbar buttons by position 0 … 7; 2 and 5 are separators.
    enum Button
    {
        Open = 0,
        Save = 1,
        Preview = 3,
        Refresh = 4,
        Draw = 6,
        Repay = 7,
    };
    QAction* button(int position) const;

    QLineEdit* principalBox() const { return m_principal; }
    QLineEdit* rateBox() const { return m_rate; }
    QComboBox* methodList() const { return m_method; }
    QComboBox* termList() const { return m_term; }
    QDateEdit* loanDateBox() const { return m_loanDate; }
    QDateEdit* dueDateBox() const { return m_dueDate; }
    GridView* grid() const { return m_grid; }
    const GridSource& table() const { return m_table; }
    QLabel* statusHint() const { return m_statusHint; }
    QLabel* statusBlock() const { return m_statusBlock; }

    // Draws the schedule from the boxes (toolbar button 6).
    void draw();
    // The schedule row of the next instalment; 0 when none is known.
    int nextInstalmentRow() const { return m_nextRow; }
    // Whether "还款" applies: a mortgage loan whose calculator has not become a free one.
    bool repaymentApplies() const;
    // Whether a right click on the current cell offers the pop-up menu "还贷款".
    bool offersRepaymentMenu() const;
    // "还款": asks about the next instalment; on Yes hands it over (FormMode 9291) and closes.
    void repay();
    // True once the officer chose to repay; the caller then opens the repayment dialog.
    bool repaymentChosen() const { return m_repaymentChosen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildToolbar(QToolBar* bar);
    void fillFromLoan(const MortgageLoan& loan);
    void detach();
    void termChosen(int index);
    void dueDateChanged();
    void showSchedule(const Schedule& schedule);
    void selectionChanged();
    void rightPressed();
    void openFile();
    void saveFile();

    Session& m_session;
    std::optional<MortgageLoan> m_loan; // empty for a free calculator
    int m_offset = 0;                   // numbering offset, for the first schedule only
    int m_nextRow = 0;
    bool m_filling = false;
    bool m_repaymentChosen = false;
    GridSource m_table;

    QList<QAction*> m_buttons;
    QLineEdit* m_principal = nullptr;
    QLineEdit* m_rate = nullptr;
    QComboBox* m_method = nullptr;
    QComboBox* m_term = nullptr;
    QDateEdit* m_loanDate = nullptr;
    QDateEdit* m_dueDate = nullptr;
    GridView* m_grid = nullptr;
    QLabel* m_statusHint = nullptr;
    QLabel* m_statusBlock = nullptr;
};

// Fixed texts the officer may see.
namespace mortgagetexts {
inline const QString FreeCaption = QStringLiteral("按揭贷款计算器");
inline const QString LoanCaption = QStringLiteral("按揭贷款本息计算表------当前贷户 ");
inline const QString NoLoan = QStringLiteral("未选中客户");
inline const QString RightClickHint = QStringLiteral("归还贷款请右击表格");
inline const QString TotalRow = QStringLiteral("累   计：");
} // namespace mortgagetexts
