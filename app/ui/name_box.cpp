/*
 * Places a line edit beside two stacked arrow buttons, sets their geometry by hand on each resize,
 * and passes the buttons' presses on as its own signals.
 */
#include "app/ui/name_box.h"

#include <QLineEdit>
#include <QToolButton>

NameBox::NameBox(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_up(new QToolButton(this)),
      m_down(new QToolButton(this))
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {m_up, m_down}) {
        // Keeps the focus in the edit while an arrow is pressed.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(false);
    }
    connect(m_up, &QToolButton::pressed, this, &NameBox::upPressed);
    connect(m_down, &QToolButton::pressed, this, &NameBox::downPressed);
    setFocusProxy(m_edit);
}

QString NameBox::text() const
{
    return m_edit->text();
}

void NameBox::setText(const QString& text)
{
    m_edit->setText(text);
}

void NameBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The spinner keeps the shape of an up-down control: narrow, its buttons one above the other.
    const int spinnerWidth = std::max(14, height() * 3 / 5);
    // At 100 by 25 the spinner is 15 wide and the edit 85; the up button gets 12 pixels and the
    // down button the remaining 13.
    const int editWidth = std::max(0, width() - spinnerWidth);
    const int upHeight = height() / 2;
    m_edit->setGeometry(0, 0, editWidth, height());
    m_up->setGeometry(editWidth, 0, spinnerWidth, upHeight);
    m_down->setGeometry(editWidth, upHeight, spinnerWidth, height() - upHeight);
}
