/*
 * Drives a chain of four buttons over one set of reminder texts. start() copies the texts and
 * offers the first button; each click handler offers the next button, then shows its own text or
 * leaves the box hidden, until finish() hides the buttons and calls back for the normal display.
 * No step number is kept: which button is not hidden is the state, and the Escape filter reads it
 * from there. Every change of step therefore has to go through offer().
 */
#include "app/ui/reminder_steps.h"

#include "data/record_store.h"
#include "data/session.h"
#include "platform/prompts.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>

namespace {

const QString kDueSoonMessage = QStringLiteral("有贷款即将到期，注意清收和时效!");
const QString kFollowUpMessage = QStringLiteral("你最近发放的这几笔贷款要进行第一次跟踪调查了");

// Tab stops after the widest cell of each column of the tab-separated lines; the last column
// is set flush right, so that amounts line up on their last digit.
QList<QTextOption::Tab> tabsFor(const QString& text, const QFontMetrics& metrics)
{
    // One entry per column, the widest cell seen so far; the list grows when a line has more cells
    // than those before it.
    QList<int> widths;
    for (const QString& line : text.split(u'\n')) {
        const QStringList cells = line.split(u'\t');
        // A line without a tab, such as a heading, has no columns and would only widen the first
        // one.
        if (cells.size() < 2)
            continue;
        for (int i = 0; i < cells.size(); ++i) {
            if (i == widths.size())
                widths.append(0);
            widths[i] = std::max(widths[i], metrics.horizontalAdvance(cells.at(i)));
        }
    }
    // The gap is two full-width spaces in the same font, so it grows with the text.
    const int gap = metrics.horizontalAdvance(QStringLiteral("　　"));
    QList<QTextOption::Tab> tabs;
    qreal position = 0;
    // A tab stop stands before each column but the first, so n columns give n - 1 stops. With
    // widths 60, 40 and 50 and a gap of 20, the second column gets a left tab at 80. The third
    // starts at 80 + 40 + 20 = 140 and gets a right tab at its far edge, 190.
    for (int i = 0; i + 1 < widths.size(); ++i) {
        position += widths.at(i) + gap;
        const bool last = i + 2 == widths.size();
        tabs.append(last ? QTextOption::Tab(position + widths.last(), QTextOption::RightTab)
                         : QTextOption::Tab(position, QTextOption::LeftTab));
    }
    return tabs;
}

} // namespace

ReminderSteps::ReminderSteps(Session& session, const MainControls& controls,
                             std::function<void()> clearDisplay,
                             std::function<void()> normalDisplay, QObject* parent)
    : QObject(parent), m_session(session), m_controls(controls),
      m_clearDisplay(std::move(clearDisplay)), m_normalDisplay(std::move(normalDisplay))
{
    connect(controls.firstReminderButton, &QPushButton::clicked, this,
            &ReminderSteps::acknowledgeDueSoon);
    connect(controls.secondReminderButton, &QPushButton::clicked, this,
            &ReminderSteps::acknowledgeFollowUp);
    connect(controls.thirdReminderButton, &QPushButton::clicked, this, &ReminderSteps::showFurther);
    connect(controls.lastReminderButton, &QPushButton::clicked, this, &ReminderSteps::finish);
    // Escape reaches the window from whatever control of it has the focus and does not take it.
    controls.textBox->window()->installEventFilter(this);
}

bool ReminderSteps::start(const ReminderTexts& texts)
{
    if (texts.isEmpty())
        return false;
    // Kept as a copy, because the later steps read the texts long after this call has returned.
    m_texts = texts;
    m_clearDisplay();
    m_controls.textBox->clear();
    offer(m_controls.firstReminderButton);
    return true;
}

void ReminderSteps::acknowledgeDueSoon()
{
    offer(m_controls.secondReminderButton);
    // Both boxes are hidden here, but showText() brings back only the large one; the right one is
    // left to the display callbacks.
    for (QPlainTextEdit* box : {m_controls.textBox, m_controls.rightTextBox}) {
        box->clear();
        box->hide();
    }
    if (m_texts.dueSoon.isEmpty()) {
        m_controls.secondReminderButton->setText(QStringLiteral("再下一步"));
        return;
    }
    m_session.prompts().message(titles::Hint, kDueSoonMessage, PromptIcon::Information);
    showText(m_texts.dueSoon);
}

void ReminderSteps::acknowledgeFollowUp()
{
    offer(m_controls.thirdReminderButton);
    m_controls.textBox->clear();
    m_controls.textBox->hide();
    if (m_texts.followUp.isEmpty())
        return;
    m_session.prompts().message(titles::Hint, kFollowUpMessage, PromptIcon::Information);
    showText(m_texts.followUp);
}

void ReminderSteps::showFurther()
{
    m_clearDisplay();
    offer(m_controls.lastReminderButton);
    m_session.store().first();
    // The follow-up text does not stay up under a button that acknowledges other reminders.
    m_controls.textBox->clear();
    m_controls.textBox->hide();
    if (m_texts.further.isEmpty()) {
        // Both outcomes set this button's label, so it does not depend on what the label was
        // before.
        m_controls.lastReminderButton->setText(QStringLiteral("好了啦!"));
        return;
    }
    m_controls.lastReminderButton->setText(QStringLiteral("我知道啦"));
    showText(m_texts.further);
}

void ReminderSteps::finish()
{
    // With all four buttons hidden isShowingStep() turns false, and Escape goes back to its usual
    // handling in the window.
    offer(nullptr);
    m_normalDisplay();
}

bool ReminderSteps::eventFilter(QObject* watched, QEvent* event)
{
    // Escape is swallowed only while a step is up; other keys, and Escape at other times, pass on.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isShowingStep()) {
        finish();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

std::array<QPushButton*, 4> ReminderSteps::buttons() const
{
    return {m_controls.firstReminderButton, m_controls.secondReminderButton,
            m_controls.thirdReminderButton, m_controls.lastReminderButton};
}

bool ReminderSteps::isShowingStep() const
{
    const std::array<QPushButton*, 4> all = buttons();
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // the window is not yet on screen, and a waiting step would be missed.
    return std::any_of(all.begin(), all.end(), [](QPushButton* b) { return !b->isHidden(); });
}

void ReminderSteps::offer(QPushButton* button)
{
    // The others go first: hiding a button that has the focus moves the focus elsewhere, and
    // setFocus() below then brings it to the new button.
    for (QPushButton* other : buttons()) {
        if (other != button) {
            other->hide();
            other->setDefault(false);
        }
    }
    if (!button)
        return;
    button->show();
    button->setDefault(true);
    button->setFocus();
}

void ReminderSteps::showText(const QString& text)
{
    QPlainTextEdit* box = m_controls.textBox;
    // The present option is copied and only its tabs replaced, so wrapping and alignment stay as
    // they were. The stops are measured in the box's font and hold for this text only, so they are
    // worked out anew for each one.
    QTextOption option = box->document()->defaultTextOption();
    option.setTabs(tabsFor(text, QFontMetrics(box->font())));
    box->document()->setDefaultTextOption(option);
    box->setPlainText(text);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->show();
}
