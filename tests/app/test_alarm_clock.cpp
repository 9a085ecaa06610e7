/*
 * Exercises the desk alarm without waiting or real dialogs: answers for its two boxes are queued
 * first, open() consumes them, the fixture's clock is moved by hand and tick() is called directly.
 * The results are read from the shown messages, the beep count, the menu caption and the stored
 * time and text. Answers have to be queued before open(), because it asks for them within that
 * call.
 */
#include "app/alarm_clock.h"
#include "app/ui/desk_commands.h"
#include "platform/scripted_prompts.h"
#include "tests/support/session_fixture.h"

#include <QAction>
#include <QTest>

namespace {

const QString kOff = QStringLiteral("&I.打开闹钟");
const QString kOn = QStringLiteral("&I.闹钟(已开)");

// The alarm of a main window: its menu item and a beep that counts.
struct AlarmFixture : SessionFixture
{
    // The alarm holds a pointer to this item and its beep callback writes to the counter, so both
    // are declared before it and destroyed after it.
    QAction menuItem{kOff};
    int beeps = 0;
    DeskAlarm alarm{session, &menuItem, [this] { ++beeps; }};

    // Answers the two boxes and opens the alarm.
    void set(const QString& minutes, const QString& text)
    {
        // Answers are used up in the order queued, so the minutes have to come before the text.
        prompts.answerText(minutes);
        prompts.answerText(text);
        alarm.open();
    }

    // Only moves the clock; a case that wants the alarm to look at the new time calls tick()
    // afterwards.
    void advanceSeconds(int seconds) { clock.set(clock.now().addSecs(seconds)); }
};

} // namespace

// QtTest runs each private slot as a case; a slot ending in _data fills the table for the slot of
// the same name.
class TestAlarmClock : public QObject
{
    Q_OBJECT

private slots:
    void zeroMinutesRingsOnTheNextTickAndGoesOff()
    {
        AlarmFixture f;
        f.set(QStringLiteral("0"), QStringLiteral("交月报"));
        QCOMPARE(f.prompts.shownTexts(),
                 (QStringList{QStringLiteral("请输入:几分钟后提醒,只填数字即可"),
                              QStringLiteral("请输入:提醒事项,(简略一点)")}));
        QCOMPARE(f.menuItem.text(), kOn);
        QVERIFY(f.alarm.isTicking());
        // Drops the two box texts, so that the checks below see only what tick() shows.
        f.prompts.clearShown();

        // A tick at the very time the alarm was set for is not yet past it.
        f.alarm.tick();
        QVERIFY(f.prompts.shown().isEmpty());

        // Zero minutes sets the alarm for the current time, so one second later is the first whole
        // second that is past it.
        f.advanceSeconds(1);
        f.alarm.tick();
        QCOMPARE(f.beeps, 1);
        QCOMPARE(f.prompts.shownTexts(),
                 QStringList{QStringLiteral("请您注意休息,或者先忙其他重要的事情:交月报")});
        QCOMPARE(f.menuItem.text(), kOff);
        QVERIFY(!f.alarm.isTicking());
        QVERIFY(!f.alarm.alarm().isSet());
        QVERIFY(f.alarm.alarm().text().isEmpty());

        // A further tick must stay silent: the count remains 1 because ringing has cleared the
        // alarm.
        f.advanceSeconds(1);
        f.alarm.tick();
        QCOMPARE(f.beeps, 1);
    }

    void settingAgainReplacesTimeAndText()
    {
        AlarmFixture f;
        f.set(QStringLiteral("5"), QStringLiteral("先开会"));
        f.set(QStringLiteral("10"), QStringLiteral("再下乡"));
        // 10 minutes are 600 seconds from now; the earlier 5 minutes are not added.
        QCOMPARE(f.alarm.alarm().time(), f.clock.now().addSecs(600));
        f.prompts.clearShown();

        // Six minutes is past the first alarm but before the second, so a leftover first alarm
        // would ring here.
        f.advanceSeconds(6 * 60);
        f.alarm.tick();
        QVERIFY(f.prompts.shown().isEmpty());
        QCOMPARE(f.menuItem.text(), kOn);

        // Together with the six minutes above this makes 601 seconds, one past the 600 that were
        // set.
        f.advanceSeconds(4 * 60 + 1);
        f.alarm.tick();
        QCOMPARE(f.prompts.shownTexts(),
                 QStringList{QStringLiteral("请您注意休息,或者先忙其他重要的事情:再下乡")});
    }

    // minutes -1 marks a refused box: the officer is told and the alarm set before stays as it
    // was, without the second box being asked.
    void minutesBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("minutes");
        QTest::newRow("zero") << QStringLiteral("0") << 0;
        // 24 × 60 = 1440 is the highest number accepted; 1441 below is the first one refused.
        QTest::newRow("a whole day") << QStringLiteral("1440") << 1440;
        QTest::newRow("spaces around") << QStringLiteral(" 15 ") << 15;
        QTest::newRow("full-width digits") << QStringLiteral("３０") << 30;
        QTest::newRow("negative") << QStringLiteral("-1") << -1;
        QTest::newRow("more than a day") << QStringLiteral("1441") << -1;
        QTest::newRow("letters") << QStringLiteral("abc") << -1;
        QTest::newRow("fraction") << QStringLiteral("1.5") << -1;
        // An empty answer is still an answer and gets the refusal message; a cancelled box is
        // std::nullopt instead.
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("plus sign") << QStringLiteral("+5") << -1;
        QTest::newRow("digits then text") << QStringLiteral("5分钟") << -1;
    }

    void minutesBox()
    {
        QFETCH(QString, typed);
        QFETCH(int, minutes);
        AlarmFixture f;
        f.set(QStringLiteral("3"), QStringLiteral("旧事"));
        // Taken before the clock moves, since the old alarm has to stay due 180 seconds after this
        // moment and not after the later one.
        const QDateTime setAt = f.clock.now();
        f.advanceSeconds(60);
        f.prompts.clearShown();

        f.prompts.answerText(typed);
        // The second answer is queued only when the text box is expected. With refused minutes
        // nothing is queued for it, and pendingAnswers() below shows that the accepted rows used
        // both answers.
        if (minutes >= 0)
            f.prompts.answerText(QStringLiteral("新事"));
        f.alarm.open();

        QCOMPARE(f.prompts.pendingAnswers(), 0);
        QCOMPARE(f.menuItem.text(), kOn);
        QVERIFY(f.alarm.isTicking());
        if (minutes >= 0) {
            QCOMPARE(f.alarm.alarm().time(), f.clock.now().addSecs(minutes * 60));
            QCOMPARE(f.alarm.alarm().text(), QStringLiteral("新事"));
        } else {
            QCOMPARE(f.prompts.shownTexts().last(),
                     QStringLiteral("几分钟后提醒只能填0到1440之间的整数,闹钟没有改动"));
            QCOMPARE(f.alarm.alarm().time(), setAt.addSecs(180));
            QCOMPARE(f.alarm.alarm().text(), QStringLiteral("旧事"));
        }
    }

    void cancellingEitherBoxChangesNothing_data()
    {
        QTest::addColumn<bool>("cancelMinutes");
        QTest::addColumn<bool>("alreadySet");
        QTest::newRow("minutes, alarm off") << true << false;
        QTest::newRow("text, alarm off") << false << false;
        QTest::newRow("minutes, alarm set") << true << true;
        QTest::newRow("text, alarm set") << false << true;
    }

    void cancellingEitherBoxChangesNothing()
    {
        QFETCH(bool, cancelMinutes);
        QFETCH(bool, alreadySet);
        AlarmFixture f;
        if (alreadySet)
            f.set(QStringLiteral("3"), QStringLiteral("旧事"));
        const QDateTime time = f.alarm.alarm().time();

        if (cancelMinutes) {
            // A single answer is queued, as cancelling the first box must end open() without
            // asking for the text.
            f.prompts.answerText(std::nullopt);
        } else {
            // 7 is a valid number, so the text box is reached; cancelling there has to discard the
            // minutes as well.
            f.prompts.answerText(QStringLiteral("7"));
            f.prompts.answerText(std::nullopt);
        }
        f.alarm.open();

        QCOMPARE(f.prompts.pendingAnswers(), 0);
        QCOMPARE(f.alarm.alarm().isSet(), alreadySet);
        QCOMPARE(f.alarm.alarm().time(), time);
        QCOMPARE(f.alarm.isTicking(), alreadySet);
        QCOMPARE(f.menuItem.text(), alreadySet ? kOn : kOff);
    }
};

QTEST_MAIN(TestAlarmClock)
#include "test_alarm_clock.moc"
