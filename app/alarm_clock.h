#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class Session;

namespace alarm_texts {
inline const QString MinutesPrompt = QStringLiteral("请输入:几分钟后提醒,只填数字即可");
inline const QString TextPrompt = QStringLiteral("请输入:提醒事项,(简略一点)");
inline const QString MinutesRefused =
    QStringLiteral("几分钟后提醒只能填0到1440之间的整数,闹钟没有改动");
// The reminder text follows it directly.
inline const QString Ringing = QStringLiteral("请您注意休息,或者先忙其他重要的事情:");
inline const QString CaptionOff = QStringLiteral("&I.打开闹钟");
inline const QString CaptionOn = QStringLiteral("&I.闹钟(已开)");
} // namespace alarm_texts

// The longest wait the alarm takes: one day, in minutes.
inline constexpr int kAlarmMaxMinutes = 1440;

// The minutes typed into the alarm's first box: a whole number from 0 to kAlarmMaxMinutes,
// spaces around it ignored and full-width digits read like ASCII ones (as a Chinese input method
// may type them). std::nullopt for anything else: signs, fractions, letters, an empty box.
std::optional<int> parseAlarmMinutes(const QString& typed);

// The alarm: off, or set to a time with the officer's reminder text. Nothing of it is kept when
// the program ends.
class AlarmClock
{
public:
    bool isSet() const { return m_set; }
    const QDateTime& time() const { return m_time; }
    const QString& text() const { return m_text; }

    // Setting it again before it rings replaces time and text.
    void set(const QDateTime& now, int minutes, const QString& text);
    void clear();

    // True once the alarm time has passed: the alarm time less now is below -1e-7 seconds, which
    // at the clock's millisecond resolution means now is later than the alarm time.
    bool isDue(const QDateTime& now) const;

private:
    bool m_set = false;
    QDateTime m_time;
    QString m_text;
};

// "&I.打开闹钟": asks for the minutes and then for the reminder text and sets the alarm from
// now. Cancelling either box, or minutes that parseAlarmMinutes refuses (the officer is told),
// leave the alarm as it was. True when the alarm was set.
bool askAlarm(Session& session, AlarmClock& alarm);
