/*
 * Carries out the main window's desk commands: alarm, calculator, about window and the makers'
 * message. The alarm passes from open(), which starts the timer once the officer has set it, to
 * tick(), which checks the session's clock each second until the time is reached and then puts
 * everything back to off.
 */
#include "app/ui/desk_commands.h"

#include "app/ui/about_window.h"
#include "data/session.h"
#include "platform/clock.h"
#include "platform/prompts.h"

#include <QAction>

DeskAlarm::DeskAlarm(Session& session, QAction* menuItem, std::function<void()> beep,
                     QObject* parent)
    : QObject(parent), m_session(session), m_menuItem(menuItem), m_beep(std::move(beep))
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &DeskAlarm::tick);
}

void DeskAlarm::open()
{
    if (!askAlarm(m_session, m_alarm))
        return;
    m_timer.start();
    m_menuItem->setText(alarm_texts::CaptionOn);
}

void DeskAlarm::tick()
{
    if (!m_alarm.isDue(m_session.clock().now()))
        return;
    m_beep();
    // The alarm stays due until clear() below, so a timer still running while the message is shown
    // could ring again.
    m_timer.stop();
    m_session.prompts().message(QString(), alarm_texts::Ringing + m_alarm.text(),
                                PromptIcon::Information);
    m_menuItem->setText(alarm_texts::CaptionOff);
    m_alarm.clear();
}

void runCalculator(const ProgramStarter& start)
{
    startCalculator(start);
}

void openAboutWindow(Session& session, const MainMenu& menu, QWidget* owner)
{
    auto* window = new AboutWindow(session.dataDir().root(), menu, owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

void showProgramMakers(Session& session)
{
    session.prompts().message(titles::Notice, QStringLiteral("Taliborn 开发组"),
                              PromptIcon::Information);
}
