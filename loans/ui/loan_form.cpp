/*
 * Runs one dialog for adding, modifying, deleting and searching loans, the session's mode deciding
 * which controls show and what they start with. fill() carries the store's current record into the
 * boxes; entry() gathers the boxes into a LoanEntry for addLoan, modifyLoan or the search hook,
 * and the outcome decides whether the form stays, empties or closes. Dates that follow from others
 * are written on Enter or from the calendar. The form shares the store's position and
 * currentRecord with the session, so stepping and closing must keep the two in agreement.
 */
#include "loans/ui/loan_form.h"

#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/rate_table_name.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "data/villages.h"
#include "loans/loan_actions.h"
#include "loans/loan_form_rules.h"
#include "loans/ui/date_box.h"
#include "loans/ui/enter_chain.h"
#include "loans/ui/list_choice.h"
#include "loans/ui/village_list.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/prompts.h"
#include "platform/ui/geometry_keeper.h"
#include "platform/ui/proportional_layout.h"
#include "platform/window_geometry.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolTip>
#include <algorithm>

namespace {

const QString kProgramName = QStringLiteral("Taliborn");
const QString kAccountCaption = QStringLiteral("会 计 科 目");
const QString kAccountNumberCaption = QStringLiteral("科 目 帐 号");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
const QString kCreditLoan = QStringLiteral("信用");

const QString kAddHelp =
    QStringLiteral("         贷款形态栏可用上下光标键选取,贷款方式填信用、担保、保证或抵押、质押。"
                   "一路回车吧!日期输入请按20080808格式");
const QString kModifyHelp = QStringLiteral("请将需修改的项目填上.日期输入请按20080808格式");
const QString kDeleteHelp = QStringLiteral("         是你要删的贷户吗? ");
const QString kSearchHelp = QStringLiteral("    一次只能查一项哟＾＿＾日期输入请按20080808格式");

const QString kNoVillages = QStringLiteral("您尚未设置村组名,请先设置好村组名以便用户按村组归类");
const QString kNotAnniversary =
    QStringLiteral("请检查贷款到期日期，按揭贷款的到期日应该是对年对月对日");

const QString kPhotoFilter = QStringLiteral("*.jpg (*.jpg);;*.gif (*.gif)");
const QString kRateTableFilter = QStringLiteral("利率表* (利率表*)");

// A subject code is typed with at most 6 characters; an account number has up to 12.
constexpr int kSubjectLength = 6;
constexpr int kAccountNumberLength = 12;
constexpr int kSearchAccountLength = 4;
constexpr int kSearchHelpHeight = 240;
constexpr int kVillageListHeight = 300;

} // namespace

// The order of the steps matters. The controls must exist before tips and chain refer to them, and
// the chain before arrange(), which resets its counts. The layout is captured at the design size
// set by the first resize, and only then is the saved geometry restored.
LoanForm::LoanForm(Session& session, LoanFormHooks hooks, QWidget* parent)
    : QDialog(parent), m_session(session), m_hooks(std::move(hooks)), m_mode(session.FormMode)
{
    resize(kLoanFormWidth, kLoanFormHeight);
    m_c = buildLoanFormControls(this);
    m_c.calendar->setSelectedDate(session.clock().today());

    attachTips();
    buildEnterChain();
    // The mode's arrangement comes before the capture, so the proportional layout keeps the
    // search mode's taller help label.
    arrange();

    m_layout = new ProportionalLayout(this);
    m_layout->capture(this);
    m_geometry = new GeometryKeeper(this, session.dataDir().path(filenames::WindowGeometry),
                                    windows::loanForm(), false, this);
    m_geometry->restore();

    // These five boxes open the shared calendar; limitationDate is not among them, as its date is
    // derived from the due date or typed. The down button opens the calendar under its own box,
    // the up button hides it whichever box it was opened for.
    for (DateBox* box :
         {m_c.loanDate, m_c.dueDate, m_c.extensionDate, m_c.settledTo, m_c.guaranteeDate}) {
        connect(box, &DateBox::downPressed, this, [this, box] { openCalendarUnder(box); });
        connect(box, &DateBox::upPressed, m_c.calendar, &QWidget::hide);
        connect(box, &DateBox::mousePressed, this, [this](Qt::MouseButton button) {
            if (button == Qt::LeftButton || button == Qt::RightButton)
                m_c.calendar->hide();
        });
    }
    connect(m_c.calendar, &QCalendarWidget::clicked, this, &LoanForm::calendarPicked);
    m_c.calendar->installEventFilter(this);
    // Mouse presses land on the calendar's inner widgets, and an event filter on the calendar
    // itself does not see those. Each child therefore gets the filter, so that a right click
    // anywhere in the calendar can hide it.
    for (QWidget* part : m_c.calendar->findChildren<QWidget*>())
        part->installEventFilter(this);

    // The filter installed last runs first, so for these four the form sees an event before the
    // Enter chain does. It must let Enter through, or the chain would stop at them.
    m_c.name->installEventFilter(this);
    m_c.account->installEventFilter(this);
    m_c.fiveClass->installEventFilter(this);
    m_c.fourClass->installEventFilter(this);

    connect(m_c.villageButton, &QPushButton::clicked, this, &LoanForm::toggleVillages);
    // activated is sent for the user's choice only. The setCurrentIndex calls in toggleVillages()
    // and startOnEmptyChoices() therefore run neither villageChosen() nor mortgageChosen().
    connect(m_c.villages, &QComboBox::activated, this, &LoanForm::villageChosen);
    connect(m_c.mortgage, &QComboBox::activated, this, &LoanForm::mortgageChosen);
    connect(m_c.customerPhotoButton, &QPushButton::clicked, this, [this] { pickPhoto(true); });
    connect(m_c.guarantorPhotoButton, &QPushButton::clicked, this, [this] { pickPhoto(false); });
    connect(m_c.rateTableButton, &QPushButton::clicked, this, &LoanForm::pickRateTable);
    connect(m_c.previousButton, &QPushButton::clicked, this, [this] { stepRecord(-1); });
    connect(m_c.nextButton, &QPushButton::clicked, this, [this] { stepRecord(1); });
    connect(m_c.backButton, &QPushButton::clicked, this, &LoanForm::reject);
    connect(m_c.addButton, &QPushButton::clicked, this, &LoanForm::add);
    connect(m_c.modifyButton, &QPushButton::clicked, this, &LoanForm::modify);
    connect(m_c.deleteButton, &QPushButton::clicked, this, &LoanForm::remove);
    connect(m_c.searchButton, &QPushButton::clicked, this, &LoanForm::search);
}

LoanForm::~LoanForm()
{
    QToolTip::setFont(m_previousTipFont);
}

// Must run once per form: a second call would save the form's own tip font as the previous one,
// and the destructor would then leave it in place for the whole program.
void LoanForm::attachTips()
{
    // The tip font belongs to the whole program; the form gives it back when it goes.
    m_previousTipFont = QToolTip::font();
    QToolTip::setFont(QFont(QStringLiteral("宋体"), 18));
    m_c.account->setToolTip(
        QStringLiteral("请填入6位科目代号,不够用0补上\r\n比如123000 系统将自动产生帐号"));
    m_c.address->setToolTip(QStringLiteral("填入的地址中必须包含有已注册的村名字样\r\n"
                                           "注册村名是为了分组归类,在主界面菜单下!"));
    m_c.rate->setToolTip(QStringLiteral("请填入贷款发放时的月利率"));
    m_c.rateTableButton->setToolTip(QStringLiteral("每笔贷款发放时都有一个原始利率,在收回前如\r\n"
                                                   "有利率调整则利率应随之变动.为此每笔贷款除\r\n"
                                                   "了有一个原始利率外还要指定一个利率表,以便\r\n"
                                                   "于此笔贷款到了利率调整日执行调整后的利率."));
    m_c.settledTo->edit()->setToolTip(
        QStringLiteral("移植老贷款时根据实际填写\r\n新放贷款为借款日的前一天"));
    m_c.name->setToolTip(QStringLiteral("名称 科目 金额 是必填项目。如有一户多笔\r\n"
                                        "请在客户名称后加数字区别,如XXX1、XXX2等"));
}

// The order of the append calls is the order in which Enter walks the form. A step runs before the
// focus moves and can hold it by returning false. Dates are derived only in NewMode, so that Enter
// in the other modes does not overwrite dates already there.
void LoanForm::buildEnterChain()
{
    using On = EnterChain::On;
    m_chain = new EnterChain(this);
    const bool derive = m_mode == NewMode;

    m_chain->append(m_c.name, On::Release,
                    [this] { return !isAddMode() || !m_c.name->text().isEmpty(); });
    m_chain->append(m_c.address, On::Release);
    m_chain->append(m_c.account, On::Release,
                    [this] { return greaterThan(textToNumber(m_c.account->text()), 1000.0); });
    m_chain->append(m_c.amount, On::Release, [this] { return !m_c.amount->text().isEmpty(); });
    m_chain->append(m_c.loanDate->edit(), On::Release, [this, derive] {
        if (derive && !m_c.loanDate->text().isEmpty())
            m_c.settledTo->setText(loanform::settledToFor(m_c.loanDate->text()));
        return true;
    });
    // The focus has not left the box yet, so its text may still be as typed, such as 20080808. The
    // extension date is normalized here because a text set by code is not rewritten until that box
    // itself loses the focus; it receives 2008年8月8日.
    m_chain->append(m_c.dueDate->edit(), On::Release, [this, derive] {
        const QString due = m_c.dueDate->text();
        if (derive && !due.isEmpty()) {
            m_c.limitationDate->setText(loanform::limitationFor(due));
            m_c.extensionDate->setText(loanform::normalizedDate(due));
        }
        return true;
    });
    m_chain->append(m_c.extensionDate->edit(), On::Press);
    m_chain->append(m_c.settledTo->edit(), On::Press);
    // A release link after a press link is passed by a single keystroke: Enter pressed in
    // settledTo brings the focus here, and the release of the same key moves it on to
    // guaranteeDate. The rate table button after rate behaves likewise. Changing On::Press or
    // On::Release of one link thus changes where its neighbours lead.
    m_chain->append(m_c.limitationDate->edit(), On::Release);
    m_chain->append(m_c.guaranteeDate->edit(), On::Press);
    m_chain->append(m_c.fiveClass, On::Press);
    m_chain->append(m_c.fourClass, On::Press);
    m_chain->append(m_c.mortgage, On::Press);
    m_chain->append(m_c.rate, On::Press);
    m_chain->append(m_c.rateTableButton, On::Release);
    m_chain->append(m_c.repaymentMethod, On::Press);
    m_chain->append(m_c.purpose, On::Press);
    m_chain->append(m_c.customerPhotoButton, On::Press);
    m_chain->append(m_c.guarantorPhotoButton, On::Press);
    // A method other than 信用 needs a guarantee date, worked out from the due date. The box for it
    // comes earlier in the chain, so the derived date replaces whatever was entered there.
    m_chain->append(m_c.method, On::Press, [this, derive] {
        const QString method = m_c.method->text();
        if (derive && !method.isEmpty() && method != kCreditLoan)
            m_c.guaranteeDate->setText(loanform::guaranteeFor(m_c.dueDate->text()));
        return true;
    });
    for (QWidget* box : {static_cast<QWidget*>(m_c.nature), static_cast<QWidget*>(m_c.kind),
                         static_cast<QWidget*>(m_c.industry), static_cast<QWidget*>(m_c.assets),
                         static_cast<QWidget*>(m_c.manager), static_cast<QWidget*>(m_c.remarks),
                         static_cast<QWidget*>(m_c.idNumber)})
        m_chain->append(box, On::Press);
    // The Enter pressed in 身份证号 is released here and counts as the first.
    m_chain->appendCounted(m_c.phone, 2, [this] {
        if (!isAddMode())
            return true;
        // The add button is not in the chain, so the next Enter reaches the dialog and presses its
        // default button. The step has placed the focus itself and returns false, or the chain
        // would move it on again.
        m_c.addButton->setDefault(true);
        m_c.addButton->setFocus(Qt::TabFocusReason);
        return false;
    });
}

// Runs once from the constructor and again from stepRecord() for each record reached, so
// everything here must bear repeating. The window title and the boxes both come from the store's
// current record, which has to be in place before the call.
void LoanForm::arrange()
{
    const bool search = m_mode == SearchMode;
    const bool moves = m_mode == ModifyMode || m_mode == DeleteMode;
    m_c.help->show();
    m_c.addButton->setVisible(isAddMode());
    m_c.modifyButton->setVisible(m_mode == ModifyMode);
    m_c.deleteButton->setVisible(m_mode == DeleteMode);
    m_c.previousButton->setVisible(moves);
    m_c.nextButton->setVisible(moves);
    m_c.searchButton->setVisible(search);
    // Key releases counted in the phone box for one record must not shorten the way through the
    // next.
    m_chain->resetCounts();

    const QString name = moves ? loanEntryOf(m_session.store()).name : QString();
    switch (m_mode) {
    case NewMode:
    case InsertMode:
        setWindowTitle(m_session.unitName.isEmpty() ? kProgramName
                                                    : m_session.unitName + kProgramName);
        m_c.help->setText(kAddHelp);
        m_c.account->setMaxLength(kSubjectLength);
        startOnEmptyChoices();
        break;
    case ModifyMode:
        setWindowTitle(QStringLiteral("您将要修改的是“") + name + QStringLiteral("”的信息"));
        // The limit is raised before fill(): a line edit cuts a text set by code to its maximum
        // length, so a 12-character account number would lose its end under a limit of 6.
        m_c.account->setMaxLength(kAccountNumberLength);
        fill();
        m_c.mortgage->setEnabled(false);
        m_c.repaymentMethod->setEnabled(false);
        setAccountCaption(true);
        m_c.help->setText(kModifyHelp);
        updateMoveButtons();
        break;
    case DeleteMode:
        setWindowTitle(QStringLiteral("您将要删除的是“") + name + QStringLiteral("”的信息"));
        m_c.account->setMaxLength(kAccountNumberLength);
        fill();
        setAccountCaption(true);
        m_c.help->setText(kDeleteHelp);
        updateMoveButtons();
        break;
    case SearchMode:
        setWindowTitle(kProgramName);
        // As plain text boxes these two keep what was typed when the focus leaves, so a search
        // term that is not a full date reaches the search as it stands. search() does not call
        // normalizeDates() either, which would rewrite them regardless of this setting.
        m_c.dueDate->setDateInput(false);
        m_c.limitationDate->setDateInput(false);
        m_c.account->setMaxLength(kSearchAccountLength);
        m_c.help->setText(kSearchHelp);
        for (QLabel* label : {m_c.settledToLabel, m_c.extensionLabel, m_c.idLabel, m_c.rateLabel,
                              m_c.phoneLabel, m_c.perMilleLabel})
            label->hide();
        m_c.help->resize(m_c.help->width(), kSearchHelpHeight);
        break;
    default:
        break;
    }
}

void LoanForm::startOnEmptyChoices()
{
    // A new loan starts on what a choice never made comes to: an empty class or nature is shown
    // and stored as the first item, and a loan that is not "是" is stored as "否". So Enter
    // straight through stores no empty class, and the Down key in 按揭 does not turn an ordinary
    // loan into a mortgage.
    for (QComboBox* list : {m_c.fiveClass, m_c.fourClass, m_c.nature})
        selectPrefixed(list, QString());
    m_c.mortgage->setCurrentIndex(m_c.mortgage->findText(kNo));
}

// Copies the current record into the boxes, replacing anything typed there and not yet saved. On
// the header record it returns early and the boxes keep what they hold.
void LoanForm::fill()
{
    // The header record is no loan: its address holds the login check text.
    if (m_session.store().recordNumber() < ledger::kFirstLoan)
        return;
    const LoanEntry e = loanEntryOf(m_session.store());
    m_c.name->setText(e.name);
    m_c.address->setText(e.address);
    m_c.amount->setText(e.amount);
    m_c.loanDate->setText(e.loanDate);
    m_c.dueDate->setText(e.dueDate);
    m_c.limitationDate->setText(e.limitationDate);
    m_c.account->setText(e.account);
    selectPrefixed(m_c.fiveClass, e.fiveClass);
    m_c.method->setText(e.method);
    m_c.guaranteeDate->setText(e.guaranteeDate);
    m_c.manager->setText(e.manager);
    m_c.settledTo->setText(e.settledTo);
    m_c.remarks->setText(e.remarks);
    m_c.extensionDate->setText(e.extensionDate);
    m_c.industry->setText(e.industry);
    m_c.kind->setText(e.kind);
    selectPrefixed(m_c.nature, e.nature);
    m_c.assets->setText(e.assets);
    m_c.idNumber->setText(e.idNumber);
    m_c.purpose->setText(e.purpose);
    m_c.phone->setText(e.phone);
    m_c.rate->setText(e.rate);
    selectPrefixed(m_c.fourClass, e.fourClass);
    // The name goes to two places: the button shows it, and the holder is what entry() reads back.
    // Setting only the button would store the old table.
    m_c.rateTableButton->setText(e.rateTable);
    m_c.rateTableHolder->setText(e.rateTable);
}

// Takes the texts as they stand, without checking or converting them. Callers that store the entry
// run normalizeDates() first; search() passes the raw texts.
LoanEntry LoanForm::entry() const
{
    LoanEntry e;
    e.name = m_c.name->text();
    e.address = m_c.address->text();
    e.account = m_c.account->text();
    e.amount = m_c.amount->text();
    e.loanDate = m_c.loanDate->text();
    e.dueDate = m_c.dueDate->text();
    e.extensionDate = m_c.extensionDate->text();
    e.settledTo = m_c.settledTo->text();
    e.limitationDate = m_c.limitationDate->text();
    e.guaranteeDate = m_c.guaranteeDate->text();
    e.fiveClass = m_c.fiveClass->currentText();
    e.fourClass = m_c.fourClass->currentText();
    // Only an exact 是 makes a mortgage; a list with nothing selected yields an empty text and so
    // counts as 否.
    e.mortgage = m_c.mortgage->currentText() == kYes ? kYes : kNo;
    e.rate = m_c.rate->text();
    e.rateTable = m_c.rateTableHolder->text();
    e.repaymentMethod = m_c.repaymentMethod->currentText();
    e.purpose = m_c.purpose->text();
    e.method = m_c.method->text();
    e.nature = m_c.nature->currentText();
    e.kind = m_c.kind->text();
    e.industry = m_c.industry->text();
    e.assets = m_c.assets->text();
    e.manager = m_c.manager->text();
    e.remarks = m_c.remarks->text();
    e.idNumber = m_c.idNumber->text();
    e.phone = m_c.phone->text();
    return e;
}

// Loans occupy the record numbers from kFirstLoan to recordCount, both included. On record 10 of
// 10 the next button is off, on record 9 it is still on.
void LoanForm::updateMoveButtons()
{
    const RecordStore& store = m_session.store();
    m_c.previousButton->setEnabled(store.recordNumber() > ledger::kFirstLoan);
    m_c.nextButton->setEnabled(store.recordNumber() < store.recordCount());
}

// A date box rewrites its text only on losing the focus. A box that still has it, or one filled by
// code and never entered, would otherwise hand on a date in another form.
void LoanForm::normalizeDates()
{
    for (DateBox* box : {m_c.loanDate, m_c.dueDate, m_c.extensionDate, m_c.settledTo,
                         m_c.limitationDate, m_c.guaranteeDate})
        box->normalize();
}

void LoanForm::setAccountCaption(bool accountNumber)
{
    m_c.accountLabel->setText(accountNumber ? kAccountNumberCaption : kAccountCaption);
}

// Readies the form for the next loan of the same kind. The class, nature, mortgage and repayment
// lists, the method, manager, rate and rate table keep their values and so carry over to it.
void LoanForm::emptyAfterAdd()
{
    for (QLineEdit* box :
         {m_c.name, m_c.address, m_c.amount, m_c.account, m_c.remarks, m_c.industry, m_c.kind,
          m_c.assets, m_c.idNumber, m_c.purpose, m_c.phone})
        box->clear();
    for (DateBox* box : {m_c.loanDate, m_c.dueDate, m_c.limitationDate, m_c.guaranteeDate,
                         m_c.settledTo, m_c.extensionDate})
        box->clear();
    // Back to the limit for a subject code, since accountLeft() turns only a text of at most 6
    // characters into an account number. The box is empty by now, so the lower limit cuts nothing.
    m_c.account->setMaxLength(kSubjectLength);
    setAccountCaption(false);
}

// Only the Up key in the two class lists is consumed. The other events it acts on still reach
// their control, so a box finishes losing the focus and the calendar still gets the right click
// that hides it.
bool LoanForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusOut) {
        // Only a move of the focus inside the form leaves a box; switching to another window
        // (a message box among them) does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return QDialog::eventFilter(watched, event);
        if (watched == m_c.name)
            nameLeft();
        else if (watched == m_c.account)
            accountLeft();
    } else if (type == QEvent::KeyPress && (watched == m_c.fiveClass || watched == m_c.fourClass)) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Up) {
            selectForUpKey(static_cast<QComboBox*>(watched));
            return true;
        }
    } else if (type == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent*>(event)->button() == Qt::RightButton &&
               (watched == m_c.calendar ||
                m_c.calendar->isAncestorOf(qobject_cast<QWidget*>(watched)))) {
        m_c.calendar->hide();
    }
    return QDialog::eventFilter(watched, event);
}

// Checks a new loan's name as its box is left. A name already distinct lets the focus go on;
// otherwise the proposed one is written and the focus comes back to it. Leaving the box again
// checks that name in its turn.
void LoanForm::nameLeft()
{
    const QString typed = m_c.name->text();
    // The proposal's message box takes the focus from the box: that must not scan again.
    if (m_mode != NewMode || m_checkingName || typed.isEmpty())
        return;
    // The flag is up only while distinctName() runs, which is when its message box can cause
    // another FocusOut here.
    m_checkingName = true;
    const QString distinct = loanform::distinctName(m_session, typed);
    m_checkingName = false;
    if (distinct == typed)
        return;
    m_c.name->setText(distinct);
    // The focus is still changing hands; it returns once that is done.
    QMetaObject::invokeMethod(
        this, [this] { m_c.name->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

// Turns the typed subject code into a full account number using the store's record count. With
// 123000 in the box the length is 6 and it is converted; the longer result fails the length test
// when the box is left again. A code that yields no number stays as typed.
void LoanForm::accountLeft()
{
    // A text longer than a subject code is an account number made before: converting it again
    // would append the record count a second time.
    if (m_mode != NewMode || m_c.account->text().size() > kSubjectLength)
        return;
    const std::optional<QString> number =
        loanform::accountNumberFor(m_c.account->text(), m_session.store().recordCount());
    if (!number)
        return;
    // The limit has to go up before the text is set, or the new number would be cut back to 6
    // characters.
    m_c.account->setMaxLength(kAccountNumberLength);
    m_c.account->setText(*number);
    setAccountCaption(true);
}

// Opening already writes a date: the calendar's selected one, which is today at first and later
// the last one picked. It replaces the box's text even if no day is clicked. The owner is set
// first because placeCalendar() and calendarPicked() work on it.
void LoanForm::openCalendarUnder(DateBox* box)
{
    m_calendarOwner = box;
    placeCalendar();
    box->setText(dateText(m_c.calendar->selectedDate()));
    writeDerivedDate(box);
    m_c.calendar->show();
    m_c.calendar->raise();
}

void LoanForm::placeCalendar()
{
    if (!m_calendarOwner)
        return;
    // Under a box near the right edge the calendar moves left as far as it must to stay whole.
    const int left = std::min(m_calendarOwner->x(), std::max(0, width() - m_c.calendar->width()));
    // With a form 1000 wide and a calendar of 300, a box at 850 puts the calendar at 700. bottom()
    // is the box's last pixel row, so one more is the first row below it.
    m_c.calendar->move(left, m_calendarOwner->geometry().bottom() + 1);
}

// The calendar stays open after a pick, so another day can be tried; each click rewrites the
// owner's text and the date derived from it.
void LoanForm::calendarPicked(const QDate& date)
{
    m_c.calendar->setSelectedDate(date);
    if (!m_calendarOwner)
        return;
    m_calendarOwner->setText(dateText(date));
    writeDerivedDate(m_calendarOwner);
}

// The calendar's counterpart of the Enter steps, needed because a picked date passes through no
// Enter. It works in whatever mode the form is in, and for a due date it writes the limitation
// date but leaves the extension date alone.
void LoanForm::writeDerivedDate(DateBox* box)
{
    if (box == m_c.loanDate)
        m_c.settledTo->setText(loanform::settledToFor(box->text()));
    else if (box == m_c.dueDate)
        m_c.limitationDate->setText(loanform::limitationFor(box->text()));
}

// Opens the village list under the address box, or closes it if it is showing. The villages are
// read from their file at each opening, so names registered in the meantime appear.
void LoanForm::toggleVillages()
{
    VillageList* list = m_c.villages;
    list->clear();
    if (list->isVisible()) {
        list->hide();
        return;
    }
    list->setGeometry(m_c.address->x(), m_c.address->geometry().bottom() + 1, m_c.address->width(),
                      list->height());
    // The list has just been cleared, so the row height is estimated from its font: rows of 20
    // pixels give 300 / 20 = 15 visible items.
    setDropDownHeight(list, kVillageListHeight);
    list->show();
    list->raise();
    const QStringList villages = readVillages(m_session.dataDir().path(filenames::Villages));
    if (villages.isEmpty()) {
        m_session.prompts().message(QString(), kNoVillages, PromptIcon::None);
        list->hide();
        if (m_hooks.openVillageRegistration)
            m_hooks.openVillageRegistration();
        return;
    }
    list->addItems(villages);
    // Adding items to an empty combo box selects the first one; this takes the selection away, so
    // no village looks chosen before the officer picks one.
    list->setCurrentIndex(-1);
    list->showPopup();
}

void LoanForm::villageChosen(int index)
{
    m_c.villages->hide();
    if (index >= 0)
        m_c.address->setText(m_c.villages->itemText(index));
}

// Shows the repayment method for a mortgage only. As the Enter chain skips hidden controls, this
// also decides whether Enter stops there. The anniversary message is advice: the choice and the
// dates stay as they are.
void LoanForm::mortgageChosen(int index)
{
    const bool mortgage = m_c.mortgage->itemText(index) == kYes;
    m_c.repaymentLabel->setVisible(mortgage);
    m_c.repaymentMethod->setVisible(mortgage);
    if (mortgage && loanform::dueDateOffAnniversary(m_c.loanDate->text(), m_c.dueDate->text()))
        m_session.prompts().message(QString(), kNotAnniversary, PromptIcon::None);
}

// The picture's bytes go into the session, not into a box, so entry() does not carry them.
// Cancelling the dialog or failing to read the file keeps the photo chosen before.
void LoanForm::pickPhoto(bool customer)
{
    const std::optional<QString> path =
        m_session.prompts().openFile(QString(), m_session.dataDir().root(), kPhotoFilter);
    if (!path)
        return;
    const std::optional<QByteArray> bytes = files::readAll(*path);
    if (!bytes)
        return;
    (customer ? m_session.loanPhotos.customer : m_session.loanPhotos.guarantor) = *bytes;
}

void LoanForm::pickRateTable()
{
    const std::optional<QString> path =
        m_session.prompts().openFile(QString(), m_session.dataDir().root(), kRateTableFilter);
    if (!path)
        return;
    const QString name = rateTableName(*path);
    m_c.rateTableHolder->setText(name);
    m_c.rateTableButton->setText(name);
}

// Moves the store first and then lets arrange() fill the form from it; changes not yet saved with
// modify() are overwritten. On the last record a step of 1 gives recordCount + 1, which is refused
// before goTo() is tried, and the form stays as it is.
void LoanForm::stepRecord(int delta)
{
    RecordStore& store = m_session.store();
    const int target = store.recordNumber() + delta;
    // The form is never filled from the header record or from beyond the last loan.
    if (target >= ledger::kFirstLoan && target <= store.recordCount() && store.goTo(target)) {
        m_session.currentRecord = target;
        arrange();
    }
    updateMoveButtons();
}

void LoanForm::add()
{
    // The Enter chain made this button the default at its end. Taking that back keeps a later
    // Enter in the dialog from adding again.
    m_c.addButton->setDefault(false);
    normalizeDates();
    const AddOutcome outcome =
        addLoan(m_session, entry(), m_session.autoPrint ? m_hooks.printer : nullptr);
    switch (outcome) {
    // Here the form keeps every text, so the officer can correct the entry and add again. Refused,
    // in contrast, empties it just as Added does.
    case AddOutcome::MissingId:
    case AddOutcome::Blacklisted:
        break;
    case AddOutcome::MissingNameOrAmount:
        // The officer types the one missing box; everything else typed stays.
        (m_c.name->text().isEmpty() ? m_c.name : m_c.amount)->setFocus(Qt::OtherFocusReason);
        break;
    case AddOutcome::Added:
        m_c.name->setFocus(Qt::OtherFocusReason);
        emptyAfterAdd();
        break;
    case AddOutcome::Refused:
        emptyAfterAdd();
        break;
    case AddOutcome::UnregisteredVillage:
        if (m_hooks.openVillageRegistration)
            m_hooks.openVillageRegistration();
        break;
    // A printed loan ends the form, while one added without printing leaves it open and empty for
    // the next.
    case AddOutcome::AddedAndPrinted:
        closeAndRefresh();
        break;
    }
}

void LoanForm::modify()
{
    normalizeDates();
    switch (modifyLoan(m_session, entry())) {
    case ModifyOutcome::Modified:
        // Only noted here: the form stays open for more changes, and reject() stamps the ledger's
        // header once for all of them.
        m_ledgerChanged = true;
        break;
    case ModifyOutcome::Failed:
        m_c.name->setFocus(Qt::OtherFocusReason);
        break;
    case ModifyOutcome::UnregisteredVillage:
        if (m_hooks.openVillageRegistration)
            m_hooks.openVillageRegistration();
        break;
    }
}

void LoanForm::remove()
{
    deleteLoan(m_session);
    closeAndRefresh();
}

// Hands the entry to the search hook and does nothing if there is none. When the hook reports an
// empty remarks or guarantee search, that box is cleared and the form stays open for another try.
void LoanForm::search()
{
    if (!m_hooks.search)
        return;
    switch (m_hooks.search(entry())) {
    case SearchEnd::EmptyRemarks:
        m_c.remarks->clear();
        break;
    case SearchEnd::EmptyGuarantee:
        m_c.guaranteeDate->clear();
        break;
    case SearchEnd::Close:
        // The list takes over from the main display: no refresh, which would end a search
        // within results.
        m_finished = true;
        QDialog::done(QDialog::Accepted);
        break;
    }
}

void LoanForm::closeAndRefresh()
{
    // Set before the dialog closes, so that a reject() arriving later goes straight to QDialog and
    // does not move the store or refresh a second time.
    m_finished = true;
    QDialog::done(QDialog::Accepted);
    if (m_hooks.refreshMainDisplay)
        m_hooks.refreshMainDisplay();
}

// Esc, the back button and closing the window all end here. The first call does the closing work;
// m_finished makes later ones plain.
void LoanForm::reject()
{
    if (m_finished) {
        QDialog::reject();
        return;
    }
    m_finished = true;
    m_c.addButton->setDefault(false);
    RecordStore& store = m_session.store();
    // A search form may stand over a copy of listed loans, whose record numbers are not the
    // ledger's.
    if (m_mode != SearchMode)
        m_session.currentRecord = store.recordNumber();
    if (m_ledgerChanged)
        ledger::stampHeader(store, m_session.clock().now());
    store.goTo(m_session.currentRecord);
    m_ledgerChanged = false;
    QDialog::reject();
    if (m_hooks.refreshMainDisplay)
        m_hooks.refreshMainDisplay();
}

void LoanForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The proportional layout has put every control back to its scaled place; the two pop-ups
    // stay under the box they were opened for.
    placeCalendar();
    // A hidden list needs no new place, as toggleVillages() sets one at each opening.
    if (m_c.villages->isVisible())
        m_c.villages->setGeometry(m_c.address->x(), m_c.address->geometry().bottom() + 1,
                                  m_c.address->width(), m_c.villages->height());
    // The limit is kept as a number of rows, so it is worked out afresh at each resize from the
    // current row height: 120 pixels with rows of 20 show 6 items.
    setDropDownHeight(m_c.fourClass, 100);
    setDropDownHeight(m_c.fiveClass, 120);
    setDropDownHeight(m_c.nature, 120);
    setDropDownHeight(m_c.mortgage, 80);
    setDropDownHeight(m_c.repaymentMethod, 80);
}
