#pragma once

#include <QObject>
#include <QString>

class QSystemTrayIcon;
class QWidget;

// What activating the tray icon does to the main window in a given state: a window in its
// normal state is minimised, any other (minimised, maximised) is restored to the normal state;
// either way a balloon with this title and text follows.
struct TrayStep
{
    bool minimise = false;
    QString title;
    QString text;
};
TrayStep trayStep(Qt::WindowStates state);

// The icon in the desktop's notification area with the tip "亲爱的用户,我在这儿"; activating it
// minimises or restores the window. Where the desktop has no notification area there is no icon
// and nothing is said.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit TrayIcon(QWidget* window);

    // Null when the desktop has no notification area.
    QSystemTrayIcon* icon() const { return m_icon; }

private:
    void activate();

    QWidget* m_window;
    QSystemTrayIcon* m_icon = nullptr;
};
