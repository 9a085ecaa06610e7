#pragma once

#include "app/login.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// The login window "Taliborn2012": the login password, and from the menu "&F.设置" the password
// change, the unit name and automatic printing. Entering a box and pressing Enter walks the
// boxes (old password, password, repeat) and the last Enter presses "确定".
//
// When the login passes, openMainWindow is called; the main window closes this window once it is
// set up. A password change, a unit-name change or a failed check closes this window, which ends
// the program when it is the last one.
class LoginWindow : public QMainWindow
{
    Q_OBJECT

public:
    LoginWindow(Session& session, std::function<void()> openMainWindow, QWidget* parent = nullptr);

    LoginMode mode() const { return m_login.mode(); }

    // The controls, for tests.
    QLineEdit* oldPasswordBox() const { return m_oldPassword; }
    QLineEdit* passwordBox() const { return m_password; }
    QLineEdit* repeatBox() const { return m_repeat; }
    QLabel* promptLabel() const { return m_prompt; }
    QLabel* headingLabel() const { return m_heading; }
    QPushButton* confirmButton() const { return m_confirm; }
    QAction* changePasswordAction() const { return m_changePassword; }
    QAction* unitNameAction() const { return m_unitName; }
    QAction* autoPrintAction() const { return m_autoPrint; }

private:
    void setMode(LoginMode mode);
    void passwordEntered();
    void confirm();

    Login m_login;
    std::function<void()> m_openMainWindow;
    QGridLayout* m_grid = nullptr;
    QLabel* m_prompt = nullptr;
    QLabel* m_heading = nullptr;
    QLineEdit* m_oldPassword = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_repeat = nullptr;
    QPushButton* m_confirm = nullptr;
    QAction* m_changePassword = nullptr;
    QAction* m_unitName = nullptr;
    QAction* m_autoPrint = nullptr;
};
