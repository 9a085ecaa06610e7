#pragma once

#include "app/alarm_clock.h"
#include "platform/calculator_launcher.h"

#include <QObject>
#include <QTimer>
#include <functional>

class MainMenu;
class QAction;
class QWidget;
class Session;

// The main window's alarm clock: the alarm, its one-second timer and the caption of its menu
// item, which reads "&I.闹钟(已开)" while the alarm is set and "&I.打开闹钟" otherwise.
class DeskAlarm : public QObject
{
    Q_OBJECT

public:
    // beep sounds the alarm; the program's is QApplication::beep.
    DeskAlarm(Session& session, QAction* menuItem, std::function<void()> beep,
              QObject* parent = nullptr);

    // "&I.打开闹钟": asks for the minutes and the text and, when the alarm was set, starts the
    // timer and changes the caption.
    void open();

    // The timer's tick: once the alarm time has passed, beeps, stops the timer and shows the
    // reminder; when the officer has confirmed it, the alarm is off again.
    void tick();

    const AlarmClock& alarm() const { return m_alarm; }
    bool isTicking() const { return m_timer.isActive(); }

private:
    Session& m_session;
    QAction* m_menuItem;
    std::function<void()> m_beep;
    AlarmClock m_alarm;
    QTimer m_timer;
};

// "&X.计算器" (F9): starts the desktop's calculator; when none starts, nothing is said.
void runCalculator(const ProgramStarter& start = startDetachedProgram);

// "&W.软件说明": the about window over the owner, open without blocking it; it goes away when
// closed.
void openAboutWindow(Session& session, const MainMenu& menu, QWidget* owner);

// "&Z.软件作者": the program's makers.
void showProgramMakers(Session& session);
