/*
 * Builds one window whose boxes serve three tasks and sends what was typed to m_login. The
 * constructor creates the controls once; after that setMode only moves, shows, hides and empties
 * them. The current mode is kept in m_login alone, and passwordEntered and confirm ask for it
 * there. Enter or the button ends in confirm, which passes on the texts and acts on the outcome:
 * try again, call the main-window callback or close.
 */
#include "app/ui/login_window.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

// The label shows this text and the constructor measures it to size the old-password box, so
// changing the spaces or the words also moves the boxes.
const QString& headingText()
{
    static const QString text = QStringLiteral("  旧密码            新密码");
    return text;
}

} // namespace

LoginWindow::LoginWindow(Session& session, std::function<void()> openMainWindow, QWidget* parent)
    : QMainWindow(parent), m_login(session), m_openMainWindow(std::move(openMainWindow))
{
    setWindowTitle(QStringLiteral("Taliborn2012"));

    QMenu* menu = menuBar()->addMenu(QStringLiteral("&F.设置"));
    m_changePassword = menu->addAction(QStringLiteral("操作密码"));
    m_unitName = menu->addAction(QStringLiteral("单位名称"));
    m_autoPrint = menu->addAction(m_login.autoPrintCaption());

    auto* central = new QWidget(this);
    m_grid = new QGridLayout(central);
    m_prompt = new QLabel(central);
    m_heading = new QLabel(headingText(), central);
    // Rich text would fold the run of spaces that holds the two words apart.
    m_heading->setTextFormat(Qt::PlainText);
    m_oldPassword = new QLineEdit(central);
    m_password = new QLineEdit(central);
    m_repeat = new QLineEdit(central);
    m_confirm = new QPushButton(QStringLiteral("确定"), central);
    m_confirm->setDefault(true);
    m_oldPassword->setEchoMode(QLineEdit::Password);
    m_repeat->setEchoMode(QLineEdit::Password);
    // In password-change mode the old password sits under "旧密码" and the new ones under
    // "新密码" of the heading.
    const QString oldColumn = headingText().left(headingText().indexOf(QStringLiteral("新")));
    // The gap between the columns is taken off so that column 1 starts right under "新": if the
    // text before it measures 120 and the gap is 6, the box is 114 wide and the next one starts at
    // 120.
    m_oldPassword->setFixedWidth(m_heading->fontMetrics().horizontalAdvance(oldColumn) -
                                 m_grid->horizontalSpacing());

    // The labels sit right above the boxes they speak of.
    m_grid->setRowStretch(0, 1);
    // The prompt and the heading share one cell; setMode keeps exactly one of them visible.
    m_grid->addWidget(m_prompt, 1, 0, 1, 2);
    m_grid->addWidget(m_heading, 1, 0, 1, 2);
    m_grid->addWidget(m_oldPassword, 2, 0);
    m_grid->addWidget(m_repeat, 3, 1);
    m_grid->addWidget(m_confirm, 4, 0, 1, 2, Qt::AlignRight);
    m_grid->setColumnStretch(1, 1);
    setCentralWidget(central);

    connect(m_oldPassword, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, this, &LoginWindow::passwordEntered);
    connect(m_repeat, &QLineEdit::returnPressed, this, &LoginWindow::confirm);
    connect(m_confirm, &QPushButton::clicked, this, &LoginWindow::confirm);
    connect(m_changePassword, &QAction::triggered, this,
            [this] { setMode(LoginMode::ChangePassword); });
    connect(m_unitName, &QAction::triggered, this, [this] { setMode(LoginMode::UnitName); });
    connect(m_autoPrint, &QAction::triggered, this, [this] {
        m_login.toggleAutoPrint();
        m_autoPrint->setText(m_login.autoPrintCaption());
    });

    // Must come after the controls and the layout exist: this call also gives m_password its first
    // place in the grid.
    setMode(LoginMode::Login);
    setFixedSize(300, 200);
}

void LoginWindow::setMode(LoginMode mode)
{
    // Set first, because passwordEntered and confirm choose their path by the mode stored here.
    m_login.setMode(mode);
    const bool change = mode == LoginMode::ChangePassword;
    // The box changes between the right column and the full width, so it leaves its old cell
    // first. On the constructor's call there is nothing to remove yet.
    m_grid->removeWidget(m_password);
    if (change)
        m_grid->addWidget(m_password, 2, 1);
    else
        m_grid->addWidget(m_password, 2, 0, 1, 2);
    m_oldPassword->setVisible(change);
    m_repeat->setVisible(change);
    m_heading->setVisible(change);
    m_prompt->setVisible(!change);
    m_prompt->setText(mode == LoginMode::UnitName ? QStringLiteral("请输入单位名称")
                                                  : QStringLiteral("请输入密码(初始密码为空)"));
    // The unit name is no secret; passwords stay masked. Whatever was typed before goes, so a
    // password never shows in the clear.
    m_password->setEchoMode(mode == LoginMode::UnitName ? QLineEdit::Normal : QLineEdit::Password);
    m_oldPassword->clear();
    m_password->clear();
    m_repeat->clear();
    (change ? m_oldPassword : m_password)->setFocus();
}

void LoginWindow::passwordEntered()
{
    if (m_login.mode() == LoginMode::ChangePassword)
        m_repeat->setFocus();
    else
        confirm();
}

void LoginWindow::confirm()
{
    // All three texts go along in every mode, in the order old, new, repeat. Boxes hidden by the
    // mode are empty, since setMode cleared them.
    switch (m_login.confirm({m_oldPassword->text(), m_password->text(), m_repeat->text()})) {
    case LoginOutcome::Stay: {
        // The retry starts at the mode's first box, with its text selected so that typing replaces
        // it.
        QLineEdit* retry = m_login.mode() == LoginMode::ChangePassword ? m_oldPassword : m_password;
        retry->selectAll();
        retry->setFocus();
        break;
    }
    case LoginOutcome::OpenMainWindow:
        // Calling an empty std::function would throw, so a window built without a callback does
        // nothing here.
        if (m_openMainWindow)
            m_openMainWindow();
        break;
    case LoginOutcome::EndProgram:
        close();
        break;
    }
}
