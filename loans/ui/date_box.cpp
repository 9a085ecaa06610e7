/*
 * Wraps a line edit and, when asked, two arrow buttons into one widget. An event filter on the
 * line edit turns its loss of focus into a rewrite of the text and its mouse presses into signals,
 * while resizeEvent shares out the width by hand, since there is no layout.
 */
#include "loans/ui/date_box.h"

#include "loans/loan_form_rules.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>

DateBox::DateBox(bool withSpinner, QWidget* parent) : QWidget(parent), m_edit(new QLineEdit(this))
{
    if (withSpinner) {
        m_up = new QToolButton(this);
        m_down = new QToolButton(this);
        m_up->setArrowType(Qt::UpArrow);
        m_down->setArrowType(Qt::DownArrow);
        // Without a focus of their own the buttons leave it in the line edit, so pressing one does
        // not set off the rewrite on FocusOut.
        for (QToolButton* button : {m_up, m_down})
            button->setFocusPolicy(Qt::NoFocus);
        connect(m_up, &QToolButton::pressed, this, &DateBox::upPressed);
        connect(m_down, &QToolButton::pressed, this, &DateBox::downPressed);
    }
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
}

QString DateBox::text() const
{
    return m_edit->text();
}

void DateBox::setText(const QString& text)
{
    m_edit->setText(text);
}

void DateBox::clear()
{
    m_edit->clear();
}

void DateBox::normalize()
{
    const QString normal = loanform::normalizedDate(m_edit->text());
    // Setting a text moves the cursor and reports a change, so a text already in display form is
    // left alone.
    if (normal != m_edit->text())
        m_edit->setText(normal);
}

bool DateBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusOut && m_dateInput)
            normalize();
        else if (event->type() == QEvent::MouseButtonPress)
            emit mousePressed(static_cast<QMouseEvent*>(event)->button());
    }
    return QWidget::eventFilter(watched, event);
}

void DateBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_up) {
        m_edit->setGeometry(0, 0, width(), height());
        return;
    }
    // The spinner keeps the shape of an up-down control: narrow, its buttons one above the other.
    const int spinnerWidth = std::max(14, height() * 3 / 5);
    // A height of 30 gives a spinner of 18, a height of 20 the minimum of 14 instead of 12.
    const int editWidth = std::max(0, width() - spinnerWidth);
    const int upHeight = height() / 2;
    m_edit->setGeometry(0, 0, editWidth, height());
    m_up->setGeometry(editWidth, 0, spinnerWidth, upHeight);
    m_down->setGeometry(editWidth, upHeight, spinnerWidth, height() - upHeight);
}
