/*
 * Asks for the year, and for some queries the month, that a date query needs. The constructor
 * reads the session's ListMode once to choose the prompt and to decide whether the month is asked;
 * that decision later steers the Enter key in the event filter. The button's click leads to the
 * year check, and the dialog accepts when that check passes.
 */
#include "lists/ui/year_month_dialog.h"

#include "data/session.h"
#include "data/values.h"
#include "lists/date_queries.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kWidth = 372;
constexpr int kHeight = 130;

bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

int wholeNumber(const QLineEdit* box)
{
    return int(truncateToInteger(textToNumber(box->text())));
}

} // namespace

YearMonthDialog::YearMonthDialog(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setWindowTitle(QStringLiteral("年月查找"));
    setFixedSize(kWidth, kHeight);

    m_prompt = new QLabel(this);
    m_prompt->setGeometry(16, 12, 168, 40);
    m_prompt->setWordWrap(true);
    m_year = new QLineEdit(this);
    m_year->setGeometry(16, 66, 80, 26);
    m_year->setMaxLength(4);
    auto* yearLabel = new QLabel(QStringLiteral("年"), this);
    yearLabel->setGeometry(100, 66, 20, 26);
    m_month = new QLineEdit(this);
    m_month->setGeometry(124, 66, 50, 26);
    m_month->setMaxLength(2);
    m_monthLabel = new QLabel(QStringLiteral("月"), this);
    m_monthLabel->setGeometry(178, 66, 20, 26);
    m_confirm = new QPushButton(QStringLiteral("确定"), this);
    m_confirm->setGeometry(250, 62, 96, 34);
    // Qt makes push buttons in a dialog autoDefault, which would let Enter press this one early;
    // moveToConfirm() makes it the default when its turn comes.
    m_confirm->setAutoDefault(false);

    const int code = session.ListMode;
    m_usesMonth = datequeries::usesMonth(code);
    // For any other code the prompt stays empty and the month widgets are left as created.
    if (datequeries::isCode(code)) {
        m_prompt->setText(datequeries::prompt(code));
        m_month->setVisible(m_usesMonth);
        m_monthLabel->setVisible(m_usesMonth);
    }

    // The filter sits on the two boxes and not on the button, so Enter on the focused button still
    // reaches Qt's own handling and clicks it.
    m_year->installEventFilter(this);
    m_month->installEventFilter(this);
    connect(m_confirm, &QPushButton::clicked, this, &YearMonthDialog::confirm);
    m_year->setFocus();
}

int YearMonthDialog::year() const
{
    return wholeNumber(m_year);
}

int YearMonthDialog::month() const
{
    return wholeNumber(m_month);
}

bool YearMonthDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The boxes take Enter themselves, so that it moves along the boxes instead of reaching a
    // default button.
    if (!isEnter(event))
        return QDialog::eventFilter(watched, event);
    if (watched == m_year && m_usesMonth)
        m_month->setFocus();
    else
        moveToConfirm();
    return true;
}

void YearMonthDialog::moveToConfirm()
{
    // With autoDefault off, a focused push button answers Enter only while it is the default, so
    // focus alone would not be enough.
    m_confirm->setDefault(true);
    m_confirm->setFocus();
}

void YearMonthDialog::confirm()
{
    if (!datequeries::acceptYear(m_session, year())) {
        // The refused year is selected so that the next key typed replaces it.
        m_year->selectAll();
        m_year->setFocus();
        return;
    }
    accept();
}
