/*
 * Turns two typed answers into a single pending alarm and tells when it has passed. askAlarm
 * collects both answers first and calls set only at the end, so every early return leaves an alarm
 * already running untouched.
 */
#include "app/alarm_clock.h"

#include "data/session.h"
#include "platform/clock.h"
#include "platform/prompts.h"

std::optional<int> parseAlarmMinutes(const QString& typed)
{
    // Compatibility normalisation turns full-width digits and spaces into ASCII ones.
    const QString text = typed.normalized(QString::NormalizationForm_KC).trimmed();
    // Four characters hold any value up to 1440 and keep toInt far from overflow; "0005" passes as
    // 5, "00005" is refused.
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int minutes = text.toInt();
    if (minutes > kAlarmMaxMinutes)
        return std::nullopt;
    return minutes;
}

void AlarmClock::set(const QDateTime& now, int minutes, const QString& text)
{
    m_set = true;
    m_time = now.addSecs(qint64(minutes) * 60);
    m_text = text;
}

void AlarmClock::clear()
{
    m_set = false;
    m_time = QDateTime();
    m_text.clear();
}

bool AlarmClock::isDue(const QDateTime& now) const
{
    return m_set && now.msecsTo(m_time) < 0;
}

bool askAlarm(Session& session, AlarmClock& alarm)
{
    Prompts& prompts = session.prompts();
    const std::optional<QString> typed =
        prompts.inputText(QString(), alarm_texts::MinutesPrompt, QString());
    if (!typed)
        return false;
    const std::optional<int> minutes = parseAlarmMinutes(*typed);
    if (!minutes) {
        prompts.message(titles::Hint, alarm_texts::MinutesRefused, PromptIcon::Warning);
        return false;
    }
    const std::optional<QString> text =
        prompts.inputText(QString(), alarm_texts::TextPrompt, QString());
    if (!text)
        return false;
    // The clock is read after both boxes close, so typing time does not shorten the wait: 10
    // minutes, confirmed at 9:02, means 9:12.
    alarm.set(session.clock().now(), *minutes, *text);
    return true;
}
