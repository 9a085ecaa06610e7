#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class DataDir;
class RecordStore;
class Session;

// The login window's work apart from its widgets: the daily snapshot and the settings table at
// creation, the automatic-printing toggle, and what "确定" does in each of the three modes.

enum class LoginMode
{
    Login,          // at start: the password box holds the login password
    ChangePassword, // after "操作密码": old password, new password and its repetition
    UnitName,       // after "单位名称": the password box holds the unit name
};

// What the window does after "确定".
enum class LoginOutcome
{
    Stay,           // a message said what was wrong; the officer may try again
    OpenMainWindow, // the login passed; the main window closes the login window once it is set up
    EndProgram,     // close the login window, which ends the program
};

// What the officer typed into the three boxes.
struct LoginEntry
{
    QString oldPassword;
    QString password;
    QString repeat;
};

// Captions of the menu item that switches automatic printing.
namespace autoprintcaption {
inline const QString SwitchOn = QStringLiteral("自动打印");
inline const QString IsOn = QStringLiteral("无需打印"); // at creation, when printing is on
inline const QString JustSwitchedOn = QStringLiteral("不需打印"); // right after switching it on
} // namespace autoprintcaption

// Shown when the day's snapshot could not be made, followed by the reason.
inline const QString SnapshotNotMade = QStringLiteral(
    "今天的数据恢复点没有建成，“数据恢复”暂时恢复不到今天，下次启动时会再试。原因：");

class Login
{
public:
    // The window-creation steps: the day's snapshot when a ledger exists (SnapshotNotMade when it
    // cannot be made), then the settings table opened and left current, and the caption of the
    // automatic-printing item read from it.
    explicit Login(Session& session);

    LoginMode mode() const { return m_mode; }
    void setMode(LoginMode mode) { m_mode = mode; }

    QString autoPrintCaption() const { return m_autoPrintCaption; }

    // Menu "自动打印": switches field 打印 between 3 (on) and 1 (off), says so, and sets the
    // caption. A settings table that does not exist yet (first start) is created first, so the
    // setting can be chosen before the first login. Nothing is shown when the write fails.
    void toggleAutoPrint();

    // Button "确定". Reads the unit name and automatic printing into the session, then acts by
    // mode: stores the unit name; changes the password; or checks the login password against
    // the settings table and, when a ledger exists, the ledger against the settings table
    // (settings guard) and the password against the ledger's header check text.
    LoginOutcome confirm(const LoginEntry& entry);

private:
    LoginOutcome changeUnitName(const QString& name);
    LoginOutcome changePassword(const LoginEntry& entry, const QByteArray& stored);
    LoginOutcome logIn(const QString& typed, const QByteArray& stored,
                       const QDateTime& settingsCreated);
    bool storeNewPassword(const QString& password, QString* error);

    Session& m_session;
    LoginMode m_mode = LoginMode::Login;
    QString m_autoPrintCaption = autoprintcaption::SwitchOn;
};
