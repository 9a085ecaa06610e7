/*
 * Shows a mortgage repayment schedule, either for a loan passed in or as a free calculator, and
 * lets the officer choose the next instalment to repay. The boxes feed draw, which computes a
 * schedule, writes it into m_table (shown by the bound grid) and works out m_nextRow, the
 * instalment that is due. The repay command reads that row back from the table, leaves the amounts
 * in the session's hand-over and closes the dialog with acceptance. Editing the principal cuts the
 * tie to the loan, after which repayment is no longer offered.
 */
#include "interest/ui/mortgage_calculator.h"

#include "data/session.h"
#include "data/values.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/prompts.h"
#include "platform/ui/geometry_keeper.h"
#include "platform/ui/grid_delegate.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/proportional_layout.h"
#include "platform/window_geometry.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <functional>

namespace {

// The window is laid out at its default size; the proportional layout scales from there.
constexpr int kWidth = 860;
constexpr int kHeight = 640;
constexpr int kToolbarHeight = 36;
constexpr int kStatusHeight = 26;
constexpr int kRowHeight = 26;
constexpr int kLabelWidth = 112;
constexpr int kBoxWidth = 160;
constexpr int kPairWidth = 286;

constexpr int kColumns = 6;
// Column widths in tenths of a millimetre: label, date, then the four amounts.
constexpr int kLabelColumnWidth = 280;
constexpr int kDateColumnWidth = 400;
constexpr int kAmountColumnWidth = 380;

// This colour also marks the total row for ScheduleDelegate. Files keep the colour they were saved
// with, so after a change here the total row of older files would no longer be drawn bold.
constexpr quint32 kTotalColour = 0xFFFF0000;
constexpr quint32 kPaidColour = 0xFFECECEC;
constexpr int kCentred = 5;
constexpr int kRightAligned = 6;

const QString kScheduleFilter = QStringLiteral("表格文件 (*.sgd)");

// The grid files keep colours but not fonts; the schedule's red total row is drawn bold, in the
// drawn schedule and in one read back from a file alike.
class ScheduleDelegate : public GridDelegate
{
public:
    using GridDelegate::GridDelegate;

protected:
    // The total row is known by its text colour alone, not by its position, so any cell in that
    // exact colour turns bold. The base class runs first, because it fills in the option whose
    // font is changed here.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        GridDelegate::initStyleOption(option, index);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        if (foreground.canConvert<QColor>() &&
            foreground.value<QColor>().rgba() == QColor::fromRgba(kTotalColour).rgba())
            option->font.setBold(true);
    }
};

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The minimum is set because Qt's own default lies in 1752 and would pull earlier dates up to it.
QDateEdit* dateBox(QWidget* parent)
{
    auto* box = new QDateEdit(parent);
    box->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    box->setCalendarPopup(true);
    box->setMinimumDate(QDate(100, 1, 1));
    return box;
}

// UTC has no clock changes, so midnight exists on every date and month arithmetic cannot slip by
// an hour.
QDateTime naive(const QDate& date)
{
    return QDateTime(date, QTime(0, 0), Qt::UTC);
}

} // namespace

MortgageCalculator::MortgageCalculator(Session& session, std::optional<MortgageLoan> loan,
                                       QWidget* parent)
    : QDialog(parent), m_session(session), m_loan(std::move(loan))
{
    setModal(true);
    buildControls();

    // The table is bound before it is filled, and the empty schedule leaves only the caption row
    // until draw runs.
    m_grid->bind(&m_table);
    showSchedule({});

    m_principal->installEventFilter(this);
    m_rate->installEventFilter(this);
    // textEdited fires for typing but not for setText, so filling the box from the loan does not
    // detach the loan. In the same way activated fires only when the officer picks a term, not on
    // setCurrentIndex.
    connect(m_principal, &QLineEdit::textEdited, this, &MortgageCalculator::detach);
    connect(m_term, &QComboBox::activated, this, &MortgageCalculator::termChosen);
    connect(m_dueDate, &QDateEdit::dateChanged, this, &MortgageCalculator::dueDateChanged);
    connect(m_grid, &GridView::selectionChanged, this, &MortgageCalculator::selectionChanged);
    connect(m_grid, &GridView::rightMousePressed, this, &MortgageCalculator::rightPressed);

    if (m_loan) {
        fillFromLoan(*m_loan);
    } else {
        // A free calculator starts from today with the first method, so that typing a principal
        // and a rate is enough to draw a schedule.
        setWindowTitle(mortgagetexts::FreeCaption);
        // The free-calculator request is used up here; left standing, it would still be in the
        // session for the next window that looks at FormMode.
        m_session.FormMode = 0;
        const QDate today = m_session.clock().today();
        // The loan date goes in before the due date, because dueDateChanged counts the term from
        // the loan date as soon as the due date is set. The term list stands on its first entry,
        // so the due date is one month from today.
        m_loanDate->setDate(today);
        m_dueDate->setDate(today.addMonths(m_term->currentData().toInt()));
        m_method->setCurrentIndex(0);
    }
    button(Repay)->setEnabled(repaymentApplies());
    m_principal->setFocus();
    if (m_loan)
        draw();

    // The layout captures the controls while they still stand at their default places; the saved
    // geometry is restored after that, so that the resize scales from the right starting point.
    auto* layout = new ProportionalLayout(this);
    layout->capture(this);
    auto* keeper = new GeometryKeeper(this, session.dataDir().path(filenames::WindowGeometry),
                                      windows::mortgageCalculator(),
                                      /*skipWhenMinimised=*/false, this);
    keeper->restore();
}

// Positions count the separators too: 0 open, 1 save, 3 preview, 4 refresh, 6 compute, 7 repay. A
// position outside the list gives a null pointer.
QAction* MortgageCalculator::button(int position) const
{
    return m_buttons.value(position);
}

void MortgageCalculator::buildControls()
{
    resize(kWidth, kHeight);

    auto* bar = new QToolBar(this);
    bar->setGeometry(0, 0, kWidth, kToolbarHeight);
    buildToolbar(bar);

    m_principal = new QLineEdit(this);
    m_rate = new QLineEdit(this);
    m_method = new QComboBox(this);
    m_method->addItems({QStringLiteral("等额本息"), QStringLiteral("等额本金")});
    // No method is chosen at first; the constructor then takes the loan's method or, for a free
    // calculator, the first one.
    m_method->setCurrentIndex(-1);
    m_term = new QComboBox(this);
    // Each entry carries its number of months as item data. draw and termChosen read that data and
    // not the label, so the label text can change freely.
    for (int months = 1; months <= kTermItems; ++months)
        m_term->addItem(QString::number(months) + QStringLiteral("个月"), months);
    m_term->setCurrentIndex(0);
    m_loanDate = dateBox(this);
    m_dueDate = dateBox(this);

    const struct
    {
        const char* label;
        QWidget* box;
    } fields[] = {
        {"贷款本金：", m_principal}, {"贷款利率(月)：", m_rate}, {"还贷方式：", m_method},
        {"还贷时间(年)：", m_term},  {"贷款日期：", m_loanDate}, {"到期日期：", m_dueDate},
    };
    // Three label and box pairs to a row. The fifth field (i = 4) stands at left 4 + 1 × 286 = 290
    // and top 36 + 8 + 1 × 34 = 78.
    for (int i = 0; i < 6; ++i) {
        const int left = 4 + (i % 3) * kPairWidth;
        const int top = kToolbarHeight + 8 + (i / 3) * (kRowHeight + 8);
        QLabel* label = fieldLabel(QString::fromUtf8(fields[i].label), this);
        label->setGeometry(left, top, kLabelWidth, kRowHeight);
        label->setBuddy(fields[i].box);
        fields[i].box->setGeometry(left + kLabelWidth, top, kBoxWidth, kRowHeight);
    }
    setTabOrder(m_principal, m_rate);

    // Two field rows end at 36 + 8 + 2 × 34 = 112, so the grid begins at 114; a change to the
    // number of field rows must be carried over here.
    const int gridTop = kToolbarHeight + 8 + 2 * (kRowHeight + 8) + 2;
    m_grid = new GridView(this);
    m_grid->setGeometry(4, gridTop, kWidth - 8, kHeight - kStatusHeight - gridTop - 4);
    // The delegate is replaced on every item view found inside the grid, so that the total row is
    // bold in whichever of them draws it. A view does not own its delegate, hence the view is
    // passed as parent to have it deleted along with it.
    for (QAbstractItemView* view : m_grid->findChildren<QAbstractItemView*>())
        view->setItemDelegate(new ScheduleDelegate(view));

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->setGeometry(0, kHeight - kStatusHeight, kWidth, kStatusHeight);
    m_statusHint = new QLabel(status);
    m_statusBlock = new QLabel(status);
    status->addWidget(m_statusHint, 1);
    status->addWidget(m_statusBlock, 1);
}

void MortgageCalculator::buildToolbar(QToolBar* bar)
{
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    const auto add = [this, bar](QStyle::StandardPixmap icon, const QString& text,
                                 const QString& tip, const std::function<void()>& run) {
        QAction* action = bar->addAction(style()->standardIcon(icon), text);
        action->setToolTip(tip);
        connect(action, &QAction::triggered, this, run);
        // The order of the calls below fixes the positions that button() looks up, so a new button
        // in the middle shifts those after it.
        m_buttons << action;
    };
    add(QStyle::SP_DialogOpenButton, QStringLiteral("打开"), QStringLiteral("打开保存的还款表"),
        [this] { openFile(); });
    add(QStyle::SP_DialogSaveButton, QStringLiteral("保存"), QStringLiteral("保存还款表"),
        [this] { saveFile(); });
    // Positions 2 and 5 have no action: they part the buttons into groups.
    m_buttons << bar->addSeparator();
    add(QStyle::SP_FileDialogContentsView, QStringLiteral("预览"), QStringLiteral("打印预览还款表"),
        [this] { m_grid->printPreview(); });
    add(QStyle::SP_BrowserReload, QStringLiteral("刷新"), QStringLiteral("刷新表格显示"),
        [this] { m_grid->refresh(); });
    m_buttons << bar->addSeparator();
    add(QStyle::SP_FileDialogDetailedView, QStringLiteral("计算"),
        QStringLiteral("按本金、利率、还贷方式和期限计算还款表"), [this] { draw(); });
    add(QStyle::SP_DialogApplyButton, QStringLiteral("还款"), QStringLiteral("归还下一期贷款"),
        [this] { repay(); });
}

// m_filling is held on throughout, so that setting the due date does not make dueDateChanged
// replace the term worked out by loanTerm. The start date comes from that term too and need not be
// the loan's own date, whereas the due date is taken from the loan directly. A method text that
// matches no entry leaves the method box without a choice.
void MortgageCalculator::fillFromLoan(const MortgageLoan& loan)
{
    m_filling = true;
    m_principal->setText(numberText(loan.principal));
    m_rate->setText(floatText(loan.rate));
    const LoanTerm term = loanTerm(loan.loanDate, loan.dueDate, loan.earlyRepayment);
    m_loanDate->setDate(term.start.date());
    m_dueDate->setDate(loan.dueDate.date());
    m_term->setCurrentIndex(termListIndex(term.months));
    m_offset = term.offset;
    m_method->setCurrentIndex(m_method->findText(loan.method, Qt::MatchExactly));
    setWindowTitle(mortgagetexts::LoanCaption + loan.name);
    m_filling = false;
}

bool MortgageCalculator::repaymentApplies() const
{
    return m_loan && m_loan->mortgage;
}

// Runs on each edit of the principal but acts only on the first, since the loan is gone
// afterwards. The offset and the next row belong to the loan and are cleared with it; the schedule
// already drawn stays until the next draw.
void MortgageCalculator::detach()
{
    if (!m_loan)
        return;
    m_loan.reset();
    m_offset = 0;
    m_nextRow = 0;
    setWindowTitle(mortgagetexts::FreeCaption);
    button(Repay)->setEnabled(false);
    m_statusHint->clear();
}

// Returning true swallows the key, so the line edit, Qt's focus chain and the dialog do not act on
// it a second time.
bool MortgageCalculator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_principal && (key == Qt::Key_Return || key == Qt::Key_Enter ||
                                       key == Qt::Key_Tab || key == Qt::Key_Down)) {
            m_rate->setFocus();
            return true;
        }
        if (watched == m_rate && key == Qt::Key_Up) {
            m_principal->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The due date follows the term. m_filling keeps dueDateChanged from working the term out again
// from the date that was just derived from it.
void MortgageCalculator::termChosen(int index)
{
    const int months = m_term->itemData(index).toInt();
    m_filling = true;
    m_dueDate->setDate(addMonths(naive(m_loanDate->date()), months).date());
    m_filling = false;
}

// The reverse of termChosen. Setting the index from code does not emit activated, so the due date
// that was typed stays as it is and the two handlers cannot call each other in a loop.
void MortgageCalculator::dueDateChanged()
{
    if (m_filling)
        return;
    m_term->setCurrentIndex(termListIndex(wholeMonths(m_loanDate->date(), m_dueDate->date())));
}

// An empty principal or rate sends the focus to that box and leaves the old schedule standing.
// Otherwise the table is built anew first and the paid instalments are shaded afterwards, since
// rebuilding it would drop the shading.
void MortgageCalculator::draw()
{
    if (m_principal->text().isEmpty()) {
        m_principal->setFocus();
        return;
    }
    if (m_rate->text().isEmpty()) {
        m_rate->setFocus();
        return;
    }
    const RepaymentMethod method = repaymentMethodFromText(m_method->currentText());
    const Schedule schedule =
        computeSchedule(textToNumber(m_principal->text()), textToNumber(m_rate->text()),
                        m_term->currentData().toInt(), naive(m_loanDate->date()), method, m_offset);
    // The offset numbers the loan's own schedule after an early repayment; any later drawing
    // counts from 1.
    m_offset = 0;
    showSchedule(schedule);

    // Counted in instalments from 1, with 0 meaning that none is known. With 3, instalments 1 and
    // 2 are paid: they stand in table rows 2 and 3, and the shading covers those two rows without
    // the label column.
    m_nextRow = m_loan ? ::nextInstalmentRow(schedule, m_loan->paidTo) : 0;
    if (m_nextRow > 1)
        m_table.setBackground({2, 2, m_nextRow - 1, kColumns - 1}, kPaidColour);
    if (repaymentApplies())
        m_statusHint->setText(mortgagetexts::RightClickHint);
}

// Table rows and columns count from 1, and row 1 holds the captions. Twelve instalments make 14
// rows: instalments in rows 2 to 13 and the total in row 14. An empty schedule gets the caption
// row alone, without a total.
void MortgageCalculator::showSchedule(const Schedule& schedule)
{
    const int count = int(schedule.rows.size());
    const int total = count + 2;
    m_table.newTable(count > 0 ? total : 1, kColumns);
    m_table.setHeaderRows(1);
    m_table.setHeaderColumns(1);
    m_table.setColumnWidth(1, 1, kLabelColumnWidth);
    m_table.setColumnWidth(2, 1, kDateColumnWidth);
    m_table.setColumnWidth(3, kColumns - 2, kAmountColumnWidth);
    const QStringList captions = {QStringLiteral("还贷期次"), QStringLiteral("还贷日期"),
                                  QStringLiteral("贷款本金"), QStringLiteral("月还款额"),
                                  QStringLiteral("月还本金"), QStringLiteral("月还利息")};
    for (int column = 0; column < kColumns; ++column)
        m_table.setCellText(1, column + 1, captions.at(column));
    if (count == 0)
        return;

    for (int i = 0; i < count; ++i) {
        const ScheduleRow& row = schedule.rows[std::size_t(i)];
        const int r = i + 2;
        m_table.setCellText(r, 1, instalmentLabel(row.number));
        m_table.setCellText(r, 2, dateOnlyText(row.date));
        m_table.setCellText(r, 3, numberText(row.balance));
        m_table.setCellText(r, 4, numberText(row.payment));
        m_table.setCellText(r, 5, numberText(row.principal));
        m_table.setCellText(r, 6, numberText(row.interest));
    }
    m_table.setCellText(total, 2, mortgagetexts::TotalRow);
    m_table.setCellText(total, 3, numberText(schedule.balanceSum));
    m_table.setCellText(total, 4, numberText(schedule.paymentSum));
    m_table.setCellText(total, 5, numberText(schedule.principalSum));
    m_table.setCellText(total, 6, numberText(schedule.interestSum));

    // A block is given as first row, first column, number of rows, number of columns; total - 1
    // rows from row 2 therefore reach down to and include the total row.
    m_table.setAlignment({2, 1, total - 1, 1}, kCentred);
    m_table.setAlignment({2, 2, total - 1, kColumns - 1}, kRightAligned);
    m_table.setForeground({total, 1, 1, kColumns}, kTotalColour);
}

// The sum goes into the same label as the right-click hint and replaces it until the next draw.
// Texts that are no numbers add 0 to it.
void MortgageCalculator::selectionChanged()
{
    const GridBlock block = m_grid->selectedBlock();
    if (block.rows == 0 || block.columns == 0)
        return;
    double sum = 0.0;
    for (int row = block.row; row < block.row + block.rows; ++row) {
        for (int column = block.column; column < block.column + block.columns; ++column)
            sum += textToNumber(m_table.cellText(row, column));
    }
    m_statusHint->setText(QStringLiteral("求和=") + withThousands(sum, 2));
    // The schedule's own rows and columns: its caption row and column are row and column 0.
    m_statusBlock->setText(QStringLiteral("开始行列(%1:%2)—结束行列(%3:%4)")
                               .arg(block.row - 1)
                               .arg(block.column - 1)
                               .arg(block.row + block.rows - 2)
                               .arg(block.column + block.columns - 2));
}

// Row 1 and column 1 hold captions and labels, so the menu is offered only with the cursor inside
// the schedule. The row itself does not matter beyond that: repay proposes the next instalment
// due, not the one under the cursor.
bool MortgageCalculator::offersRepaymentMenu() const
{
    return repaymentApplies() && m_grid->cursorRow() > 1 && m_grid->cursorColumn() > 1;
}

void MortgageCalculator::rightPressed()
{
    if (!offersRepaymentMenu())
        return;
    QMenu menu(QStringLiteral("还贷款"), this);
    menu.addAction(QStringLiteral("还款"), this, &MortgageCalculator::repay);
    menu.exec(QCursor::pos());
}

// Reached from both the toolbar and the right-click menu, so it checks for itself that a mortgage
// loan is still attached.
void MortgageCalculator::repay()
{
    if (!repaymentApplies())
        return;
    // An unknown next row counts as the first instalment. The added 1 skips the caption row, so
    // instalment 3 is read from table row 4; the last table row is the total and must not be
    // proposed.
    const int row = m_nextRow == 0 ? 1 : m_nextRow;
    // Every drawn instalment is paid, or nothing is drawn: there is nothing to propose.
    const int sourceRow = row + 1;
    if (sourceRow > m_table.rowCount() - 1)
        return;
    // The amounts are read from the cells, so the officer confirms and hands over the same figures
    // that the table shows.
    const double principal = textToNumber(m_table.cellText(sourceRow, 5));
    const double interest = textToNumber(m_table.cellText(sourceRow, 6));
    const QString date = m_table.cellText(sourceRow, 2);
    const QString label = m_table.cellText(sourceRow, 1);
    const QString question = label + QStringLiteral("本金 ") + numberText(principal) +
                             QStringLiteral("利息 ") + numberText(interest) +
                             QStringLiteral("确定归还吗?");
    if (m_session.prompts().askYesNo(titles::Question, question, PromptIcon::Question) !=
        YesNo::Yes)
        return;
    // The session is written only after the officer has agreed, so a refusal leaves FormMode and
    // the hand-over as they were. m_repaymentChosen is set before accept closes the dialog, so it
    // already holds when the dialog ends.
    m_session.FormMode = 9291;
    m_session.handOver.mortgagePrincipal = principal;
    m_session.handOver.mortgageInterest = interest;
    m_session.handOver.mortgageDateText = date;
    m_repaymentChosen = true;
    accept();
}

// A cancelled file choice ends quietly; a failed load is reported together with the table's own
// error text.
void MortgageCalculator::openFile()
{
    const std::optional<QString> path = m_session.prompts().openFile(
        QStringLiteral("打开还款表"), m_session.dataDir().root(), kScheduleFilter);
    if (!path)
        return;
    QString error;
    if (!m_table.load(*path, &error))
        m_session.prompts().message(titles::Error, QStringLiteral("无法读取还款表：") + error,
                                    PromptIcon::Error);
}

void MortgageCalculator::saveFile()
{
    const std::optional<QString> path =
        m_session.prompts().saveFile(QStringLiteral("保存还款表"), m_session.dataDir().root(),
                                     kScheduleFilter, QStringLiteral("sgd"));
    if (!path)
        return;
    QString error;
    if (!m_table.save(files::withExtension(*path, QStringLiteral(".sgd")), &error))
        m_session.prompts().message(titles::Error, QStringLiteral("保存文件失败！") + error,
                                    PromptIcon::Error);
}
