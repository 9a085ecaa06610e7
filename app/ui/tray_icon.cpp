/*
 * Turns a click on the tray icon into a window change and a balloon, with the choice kept apart in
 * trayStep(), which touches no window.
 */
#include "app/ui/tray_icon.h"

#include "app/ui/program_icon.h"

#include <QSystemTrayIcon>
#include <QWidget>

TrayStep trayStep(Qt::WindowStates state)
{
    // Only these three flags count, so a normal window that also carries the active flag is still
    // minimised.
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return {true, QStringLiteral("尊敬的用户您好"), QStringLiteral("--------请记住我在这儿")};
    return {false, QStringLiteral("尊敬的用户您好------温馨提示"),
            QStringLiteral("工作久了请注意休息,我会在这儿等您")};
}

TrayIcon::TrayIcon(QWidget* window) : QObject(window), m_window(window)
{
    // m_icon stays null here; activate() is reached only through the connection made below, so it
    // needs no check.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_icon = new QSystemTrayIcon(programIcon(), this);
    m_icon->setToolTip(QStringLiteral("亲爱的用户,我在这儿"));
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A double click also sends a click first; one toggle per click is enough.
                if (reason == QSystemTrayIcon::Trigger)
                    activate();
            });
    m_icon->show();
}

void TrayIcon::activate()
{
    // Read before the window changes, since the balloon's text belongs to the state it was in.
    const TrayStep step = trayStep(m_window->windowState());
    if (step.minimise) {
        m_window->showMinimized();
    } else {
        m_window->showNormal();
        m_window->activateWindow();
    }
    m_icon->showMessage(step.title, step.text, QSystemTrayIcon::Information);
}
