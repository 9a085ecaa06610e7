/*
 * Works out a loan's interest one segment at a time and keeps a running total for a repayment or a
 * notice. Each round reads the eight boxes as text, has the free function computeSegment judge and
 * compute them, shows the working and fills in the boxes for the next segment. The total lives in
 * m_tally and starts again whenever the principal box changes. Leaving for a repayment or a notice
 * sets FormMode, the hand-over values and m_exit before the dialog is accepted, so that the caller
 * finds them ready.
 */
#include "interest/ui/segment_calculator.h"

#include "data/session.h"
#include "data/values.h"
#include "interest/rate_table.h"
#include "interest/ui/rate_table_picker.h"
#include "platform/prompts.h"
#include "platform/ui/geometry_keeper.h"
#include "platform/ui/proportional_layout.h"
#include "platform/window_geometry.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// The controls are placed for the default inside size, 613 × 483; the proportional layout
// scales them from there.
constexpr int kWidth = 613;
constexpr int kHeight = 483;
constexpr int kRowHeight = 28;
constexpr int kLeft = 30;
constexpr int kBoxLeft = 84;

const QString kStartExplanation = QStringLiteral("请先选择个体还是集体一路敲回车即可");
const QString kIndividualExplanation =
    QStringLiteral("个体贷款按每月30天数计算,不含止日!!!,即算头不算尾.特此说明.");
const QString kCollectiveExplanation =
    QStringLiteral("集体贷款按实际天数计算,即月大31天,月小30天,2月28天或29天,不含止日!!!,"
                   "即算头不算尾.特此说明.");
const QString kMortgageNote =
    QStringLiteral("此为按揭,系统默认的是归还全部贷款,如提前归还 部份 贷款，"
                   "请务必把本金栏修改为欲归还之本金数额");
const QString kPrincipalTip =
    QStringLiteral("系统默认的本金栏是贷款的余额,如果\r\n计算或归还部份贷款请根据实际填写.");

QLabel* plainLabel(const QString& text, QWidget* parent, const QRect& geometry,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setGeometry(geometry);
    return label;
}

QLineEdit* box(QWidget* parent, const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(geometry);
    return edit;
}

QPushButton* button(const QString& text, QWidget* parent, const QRect& geometry)
{
    auto* b = new QPushButton(text, parent);
    // Enter in a box belongs to the chain of boxes, not to a default button.
    b->setAutoDefault(false);
    b->setGeometry(geometry);
    return b;
}

// Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter; both
// count.
bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

SegmentCalculator::SegmentCalculator(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session), m_loan(segmentLoanOf(session.store()))
{
    setModal(true);
    buildControls();

    auto* layout = new ProportionalLayout(this);
    // Captured once all controls stand at their default places, and before the remembered size is
    // restored; the other way round, the scaled size would be taken for the default.
    layout->capture(this);
    auto* keeper = new GeometryKeeper(this, session.dataDir().path(filenames::WindowGeometry),
                                      windows::segmentCalculator(),
                                      /*skipWhenMinimised=*/false, this);
    keeper->restore();

    // The signal clicked comes from the officer's clicks and not from setChecked, so
    // chooseDayCount can set both buttons without being called again.
    connect(m_individual, &QRadioButton::clicked, this,
            [this] { chooseDayCount(DayCount::Thirty360); });
    connect(m_collective, &QRadioButton::clicked, this,
            [this] { chooseDayCount(DayCount::Actual); });
    // textChanged is sent for setText as well. The first filling of the box below therefore resets
    // the tally too, which is harmless because no segment has been added yet.
    connect(m_principal, &QLineEdit::textChanged, this, [this] { m_tally.reset(); });
    connect(m_compute, &QPushButton::clicked, this, &SegmentCalculator::computeSegment);
    connect(m_total, &QPushButton::clicked, this, &SegmentCalculator::showTotal);
    connect(m_repayment, &QPushButton::clicked, this, &SegmentCalculator::startRepayment);
    connect(m_notice, &QPushButton::clicked, this, &SegmentCalculator::printNotice);
    connect(m_close, &QPushButton::clicked, this, &SegmentCalculator::reject);

    // If the customer's nature settles the day count, the choice is made here and the start date
    // filled in. Otherwise the explanation asking for a choice stays until a button is clicked.
    if (const std::optional<DayCount> count = openingDayCount(m_loan.customerNature))
        chooseDayCount(*count);
    m_principal->setText(m_loan.principalText);
    m_rate->setText(m_loan.rateText);
    setWindowTitle(QStringLiteral("你现在计算的是“") + m_loan.name + QStringLiteral("”的贷款利息"));
}

void SegmentCalculator::buildControls()
{
    resize(kWidth, kHeight);

    m_individual = new QRadioButton(QStringLiteral("个体"), this);
    m_individual->setGeometry(kBoxLeft, 20, 90, kRowHeight);
    m_collective = new QRadioButton(QStringLiteral("集体"), this);
    m_collective->setGeometry(kBoxLeft + 110, 20, 90, kRowHeight);

    plainLabel(QStringLiteral("本金"), this, QRect(kLeft, 64, 50, kRowHeight));
    m_principal = box(this, QRect(kBoxLeft, 64, 160, kRowHeight));
    plainLabel(QStringLiteral("元 月利率"), this, QRect(252, 64, 84, kRowHeight));
    m_rate = box(this, QRect(338, 64, 90, kRowHeight));
    plainLabel(QStringLiteral("千分之"), this, QRect(434, 64, 70, kRowHeight));

    // Creates the three boxes of one date and stores them in the members whose addresses are
    // passed; the start and end dates differ only in height and members.
    const auto dateRow = [this](int top, QLineEdit** year, QLineEdit** month, QLineEdit** day) {
        *year = box(this, QRect(kBoxLeft, top, 80, kRowHeight));
        plainLabel(QStringLiteral("年"), this, QRect(kBoxLeft + 84, top, 24, kRowHeight));
        *month = box(this, QRect(kBoxLeft + 110, top, 50, kRowHeight));
        plainLabel(QStringLiteral("月"), this, QRect(kBoxLeft + 164, top, 24, kRowHeight));
        *day = box(this, QRect(kBoxLeft + 190, top, 50, kRowHeight));
        plainLabel(QStringLiteral("日"), this, QRect(kBoxLeft + 244, top, 24, kRowHeight));
    };
    plainLabel(QStringLiteral("始日"), this, QRect(kLeft, 108, 50, kRowHeight));
    dateRow(108, &m_startYear, &m_startMonth, &m_startDay);
    m_endLabel = plainLabel(QStringLiteral("止日"), this, QRect(kLeft - 4, 152, 50, kRowHeight),
                            Qt::AlignCenter);
    // QLabel has no clicked signal. The raised frame and the hand cursor make the label look like
    // a button, and eventFilter catches the press on it.
    m_endLabel->setFrameShape(QFrame::Panel);
    m_endLabel->setFrameShadow(QFrame::Raised);
    m_endLabel->setLineWidth(2);
    m_endLabel->setCursor(Qt::PointingHandCursor);
    dateRow(152, &m_endYear, &m_endMonth, &m_endDay);

    m_compute = button(QStringLiteral("本段利息="), this, QRect(kLeft, 204, 120, 34));
    // Switched on by a digit typed as the end day, by Enter there once the boxes are ready, or by
    // a date from the picker. Nothing here switches it off again.
    m_compute->setEnabled(false);
    m_result = plainLabel(QString(), this, QRect(kLeft + 130, 204, 300, 34));
    QFont resultFont = m_result->font();
    resultFont.setPointSize(resultFont.pointSize() + 4);
    resultFont.setBold(true);
    m_result->setFont(resultFont);
    m_result->setStyleSheet(QStringLiteral("color: #a00000;"));

    m_explanation = plainLabel(kStartExplanation, this, QRect(kLeft, 256, kWidth - 2 * kLeft, 120),
                               Qt::AlignLeft | Qt::AlignTop);
    m_explanation->setWordWrap(true);
    m_explanation->setFrameShape(QFrame::StyledPanel);
    m_explanation->setMargin(6);

    const int buttonWidth = 122;
    // (613 − 60 − 4 × 122) / 3 = 21, so the buttons start at 30, 173, 316 and 459 and the last one
    // ends at 581, inside the right margin at 583.
    const int gap = (kWidth - 2 * kLeft - 4 * buttonWidth) / 3;
    const QString captions[] = {QStringLiteral("各段利息合计"), QStringLiteral("开始还款记帐"),
                                QStringLiteral("打印催收通知"), QStringLiteral("关闭")};
    // The order must match the captions above, because the loop pairs them by index.
    QPushButton** buttons[] = {&m_total, &m_repayment, &m_notice, &m_close};
    for (int i = 0; i < 4; ++i)
        *buttons[i] =
            button(captions[i], this, QRect(kLeft + i * (buttonWidth + gap), 404, buttonWidth, 38));

    m_explanation->setToolTip(QStringLiteral("点击 止日 按钮可打开利率执行表"));
    m_endYear->setToolTip(QStringLiteral("点击左边的 止日 按钮可打开利率执行表"));
    for (QWidget* widget : {static_cast<QWidget*>(m_principal), static_cast<QWidget*>(m_repayment),
                            static_cast<QWidget*>(m_compute)})
        widget->setToolTip(kPrincipalTip);

    // The filter sees the keys before the boxes do, so Enter can move the focus without QDialog
    // treating it as a press of the default button.
    for (QLineEdit* edit : {m_principal, m_rate, m_startYear, m_startMonth, m_startDay, m_endYear,
                            m_endMonth, m_endDay})
        edit->installEventFilter(this);
    m_endLabel->installEventFilter(this);
}

void SegmentCalculator::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, for example when it is restored from the task bar; the
    // messages belong to the first time only.
    if (m_shownOnce)
        return;
    // Both messages wait in zero timers, so the window has finished showing before a prompt opens
    // over it. If both apply, the warning about the table is queued first.
    m_shownOnce = true;
    // Said before anything is computed: the picker will offer none of the table's dates.
    if (readRateTable(m_session.dataDir().root(), m_loan.rateTableName).damaged)
        QTimer::singleShot(0, this, [this] {
            m_session.prompts().message(titles::Warning, damagedRateTableText(m_loan.rateTableName),
                                        PromptIcon::Warning);
        });
    // Said over the open calculator, whose principal box the officer is asked to change.
    if (m_loan.mortgage)
        QTimer::singleShot(0, this, [this] {
            m_session.prompts().message(titles::Hint, kMortgageNote, PromptIcon::Information);
        });
}

void SegmentCalculator::chooseDayCount(DayCount count)
{
    m_dayCount = count;
    const bool individual = count == DayCount::Thirty360;
    m_individual->setChecked(individual);
    m_collective->setChecked(!individual);
    m_explanation->setText(individual ? kIndividualExplanation : kCollectiveExplanation);
    m_result->clear();
    m_endYear->setFocus();
    // The default start depends on the day count, so each choice fills it in again and replaces a
    // start date typed before. Principal, rate, end date and total are left alone.
    const QDate start = defaultSegmentStart(count, segmentBaseDate(m_loan));
    m_startYear->setText(QString::number(start.year()));
    m_startMonth->setText(QString::number(start.month()));
    m_startDay->setText(QString::number(start.day()));
}

// Handles presses on the end-date label and Enter in the boxes. Returning true keeps the event
// from the widget; whatever goes to the base class still reaches it, so ordinary typing works as
// usual.
bool SegmentCalculator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_endLabel) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            pressEndDateLabel();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key)) {
            // A held key repeats its press. Only the first press is noted and the move waits for
            // the release, so holding Enter advances by one box and does not run through the
            // chain.
            if (!key->isAutoRepeat())
                m_enterPressedIn = edit;
            return true; // acted on when released
        }
        // Enables the button while the day is still being typed: for 15, the 1 is enough. The key
        // then goes on to the box as usual, and the entries are judged when the segment is
        // computed.
        const QString typed = key->text();
        if (edit == m_endDay && typed.size() == 1 && typed.at(0) >= QLatin1Char('1') &&
            typed.at(0) <= QLatin1Char('8'))
            m_compute->setEnabled(true);
    } else if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key) && !key->isAutoRepeat()) {
            // An Enter pressed elsewhere (on "本段利息=", which then moved the focus here) is
            // not this box's.
            const bool pressedHere = m_enterPressedIn == edit;
            // Forgotten before acting on it, so that one press serves one release at most.
            m_enterPressedIn = nullptr;
            if (pressedHere)
                enterReleased(edit);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Moves on along the chain of boxes. enterMovesOn decides by the kind of box and its text; if it
// says no, the focus stays where it is and no message appears.
void SegmentCalculator::enterReleased(QLineEdit* edit)
{
    const QString text = edit->text();
    if (edit == m_principal) {
        if (enterMovesOn(SegmentBox::Principal, text))
            m_rate->setFocus();
    } else if (edit == m_rate) {
        // With a start year already filled in, as after choosing a day count, the three start
        // boxes are skipped and the end year comes next.
        if (enterMovesOn(SegmentBox::Rate, text))
            (m_startYear->text().isEmpty() ? m_startYear : m_endYear)->setFocus();
    } else if (edit == m_startYear) {
        if (enterMovesOn(SegmentBox::StartYear, text))
            m_startMonth->setFocus();
    } else if (edit == m_startMonth) {
        if (enterMovesOn(SegmentBox::StartMonth, text))
            m_startDay->setFocus();
    } else if (edit == m_startDay) {
        if (enterMovesOn(SegmentBox::StartDay, text))
            m_endYear->setFocus();
    } else if (edit == m_endYear) {
        if (enterMovesOn(SegmentBox::EndYear, text))
            m_endMonth->setFocus();
    } else if (edit == m_endMonth) {
        if (enterMovesOn(SegmentBox::EndMonth, text))
            m_endDay->setFocus();
    } else if (edit == m_endDay) {
        // The last box asks about all the boxes together, not just its own text. With the focus on
        // the default button, the next Enter computes the segment.
        if (segmentReady(m_dayCount, boxes())) {
            m_compute->setEnabled(true);
            m_compute->setDefault(true);
            m_compute->setFocus();
        }
    }
}

void SegmentCalculator::pressEndDateLabel()
{
    m_endLabel->setFrameShadow(QFrame::Sunken);
    // The label looks pressed for 100 ms before the picker opens. With this dialog as the timer's
    // context, nothing runs if the dialog is destroyed in the meantime.
    QTimer::singleShot(100, this, [this] {
        m_endLabel->setFrameShadow(QFrame::Raised);
        openPicker();
    });
}

void SegmentCalculator::openPicker()
{
    // A picker left open by an earlier press goes first, so that two never stand under the
    // calculator.
    closePicker();
    // Gets the loan's own rate and not the text of the rate box, which an earlier pick may have
    // replaced. As a child of the modal calculator the picker still takes input, though it is not
    // modal itself.
    m_picker = new RateTablePicker(m_session, m_loan.rateTableName, m_loan.rateText, this);
    connect(m_picker, &RateTablePicker::picked, this, &SegmentCalculator::fillEnd);
    m_picker->placeUnder(this);
    m_picker->show();
}

void SegmentCalculator::fillEnd(const QDate& end, const QString& rateText)
{
    m_endYear->setText(QString::number(end.year()));
    m_endMonth->setText(QString::number(end.month()));
    m_endDay->setText(QString::number(end.day()));
    // The rate goes with the picked date, so it replaces whatever the rate box held. The principal
    // is not touched, and the total so far is kept.
    m_rate->setText(rateText);
    // A whole end date is there, as after typing it.
    m_compute->setEnabled(true);
}

void SegmentCalculator::computeSegment()
{
    // The leading :: is needed: inside the class the plain name would mean this method, which
    // takes no arguments.
    const SegmentOutcome outcome = ::computeSegment(m_dayCount, boxes());
    if (outcome.refusal == SegmentRefusal::NoDayCount) {
        m_session.prompts().message(titles::Hint, segmenttexts::ChooseDayCount,
                                    PromptIcon::Information);
        return;
    }
    if (outcome.refusal == SegmentRefusal::EndBeforeStart) {
        m_session.prompts().message(QString(), segmenttexts::EndBeforeStart, PromptIcon::Warning);
        return;
    }
    const Segment& segment = *outcome.segment;
    setBoxes(segment.boxes);
    m_result->setText(segmentAmountText(segment.interest));
    m_explanation->setText(segmentWorking(segment));
    m_tally.add(segment);

    // The result and the working go on showing the segment just computed, while the boxes already
    // hold the next one.
    setBoxes(nextSegmentBoxes(segment.boxes));
    // From the principal, Enter leads to the rate and then, if the next start year is filled in,
    // straight to the end year.
    m_principal->setFocus();
    m_compute->setDefault(false);
}

void SegmentCalculator::showTotal()
{
    // Takes the place of the last segment's interest in the same label. The tally itself does not
    // change, so more segments can be added afterwards.
    m_result->setText(segmentAmountText(m_tally.total()));
}

void SegmentCalculator::startRepayment()
{
    // Without interest the calculator stays open, and neither FormMode nor the hand-over values
    // are touched.
    if (!m_tally.hasInterest()) {
        m_session.prompts().message(QString(), segmenttexts::NoInterestYet,
                                    PromptIcon::Information);
        return;
    }
    // Mode 9991 makes the repayment dialog fill its boxes from the segment values, so mode and
    // values have to be set together before the calculator closes.
    m_session.FormMode = 9991;
    m_tally.handOverTo(m_session.handOver);
    m_exit = Exit::Repayment;
    accept();
}

void SegmentCalculator::printNotice()
{
    m_session.FormMode = 15717;
    // Handed over without asking whether there is interest, so a notice can be chosen before any
    // segment has been computed.
    m_session.handOver.segmentInterest = m_tally.total();
    m_exit = Exit::Notice;
    accept();
}

// accept and reject both end here, and closing the window leads to reject, so the picker is closed
// on each of these ways out.
void SegmentCalculator::done(int result)
{
    closePicker();
    QDialog::done(result);
}

void SegmentCalculator::closePicker()
{
    if (m_picker)
        m_picker->close(); // deletes itself
    // Deletion on close is left to the event loop and happens a little later; the pointer is
    // dropped now so that nothing uses the closing window.
    m_picker = nullptr;
}

SegmentBoxes SegmentCalculator::boxes() const
{
    // Matched to the fields of SegmentBoxes by position. All eight are texts, so two in the wrong
    // order would still compile.
    return {m_principal->text(), m_rate->text(),    m_startYear->text(), m_startMonth->text(),
            m_startDay->text(),  m_endYear->text(), m_endMonth->text(),  m_endDay->text()};
}

void SegmentCalculator::setBoxes(const SegmentBoxes& b)
{
    // The principal box is left alone: setting it, even to the same text, would count as a
    // change of principal and restart the total.
    const QList<QPair<QLineEdit*, QString>> texts = {
        {m_rate, b.rate},         {m_startYear, b.startYear}, {m_startMonth, b.startMonth},
        {m_startDay, b.startDay}, {m_endYear, b.endYear},     {m_endMonth, b.endMonth},
        {m_endDay, b.endDay}};
    // setText sends no key events, so filling the boxes neither moves the focus nor enables the
    // compute button.
    for (const auto& [edit, text] : texts)
        edit->setText(text);
}
