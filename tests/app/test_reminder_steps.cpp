#include "app/ui/main_window.h"
#include "app/ui/name_box.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "platform/prompts.h"
#include "platform/scripted_prompts.h"
#include "tests/support/session_fixture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

const QString kDueSoonMessage = QStringLiteral("有贷款即将到期，注意清收和时效!");
const QString kFollowUpMessage = QStringLiteral("你最近发放的这几笔贷款要进行第一次跟踪调查了");

// Today is 5 March 2012. Each loan stands for one reminder text; the others remind of nothing.
struct StepsFixture : SessionFixture
{
    std::unique_ptr<MainWindow> window;

    StepsFixture(bool dueSoon, bool followUp, bool further)
    {
        ledger::openOrCreate(store, dir.path());
        const QDateTime longAgo = naiveTime(2009, 1, 10);
        const QDateTime farAhead = naiveTime(2015, 1, 10);
        addLoan(QStringLiteral("甲某"), longAgo, farAhead, QDateTime());
        if (dueSoon)
            addLoan(QStringLiteral("张三"), longAgo, naiveTime(2012, 3, 20), QDateTime());
        if (followUp)
            addLoan(QStringLiteral("李四"), naiveTime(2012, 2, 4), farAhead, QDateTime());
        if (further)
            addLoan(QStringLiteral("王五"), longAgo, farAhead, naiveTime(2012, 3, 4));
        store.closeAll();
        window = std::make_unique<MainWindow>(session, nullptr);
    }

    void addLoan(const QString& name, const QDateTime& granted, const QDateTime& due,
                 const QDateTime& reminder)
    {
        QVERIFY(store.addBlankRecord());
        QVERIFY(store.modify({{ledger::名, name},
                              {ledger::金, 1000.0},
                              {ledger::借, granted},
                              {ledger::到, due},
                              {ledger::约, reminder.isValid() ? reminder : neverSetDate()}}));
    }

    const MainControls& c() const { return window->controls(); }

    // The one reminder button shown, default and with the focus; the others hidden.
    void verifyOffered(QPushButton* button, const QString& caption) const
    {
        for (QPushButton* other : {c().firstReminderButton, c().secondReminderButton,
                                   c().thirdReminderButton, c().lastReminderButton})
            QCOMPARE(other->isHidden(), other != button);
        QCOMPARE(button->text(), caption);
        QVERIFY(button->isDefault());
        QCOMPARE(window->focusWidget(), button);
    }

    // The large text box's text, or "hidden".
    QString largeText() const
    {
        return c().textBox->isHidden() ? QStringLiteral("hidden") : c().textBox->toPlainText();
    }
};

ScriptedPrompts::Shown hint(const QString& text)
{
    return {ScriptedPrompts::Kind::Message, titles::Hint, text, PromptIcon::Information, {}};
}

void verifyShown(const QList<ScriptedPrompts::Shown>& shown,
                 const QList<ScriptedPrompts::Shown>& expected)
{
    QCOMPARE(shown.size(), expected.size());
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown.at(i).title, expected.at(i).title);
        QCOMPARE(shown.at(i).text, expected.at(i).text);
        QCOMPARE(shown.at(i).icon, expected.at(i).icon);
    }
}

} // namespace

class TestReminderSteps : public QObject
{
    Q_OBJECT

private slots:
    void stepsThroughTheFilledTexts_data()
    {
        QTest::addColumn<bool>("dueSoon");
        QTest::addColumn<bool>("followUp");
        QTest::addColumn<bool>("further");
        QTest::newRow("due soon") << true << false << false;
        QTest::newRow("follow-up") << false << true << false;
        QTest::newRow("further reminders") << false << false << true;
        QTest::newRow("all three") << true << true << true;
    }

    void stepsThroughTheFilledTexts()
    {
        QFETCH(bool, dueSoon);
        QFETCH(bool, followUp);
        QFETCH(bool, further);
        StepsFixture f(dueSoon, followUp, further);
        const MainControls& c = f.c();

        // The start: the first step alone, the loan display hidden, nothing said yet.
        f.verifyOffered(c.firstReminderButton, QStringLiteral("知 道 了"));
        QVERIFY(c.nameBox->isHidden());
        QCOMPARE(c.textBox->toPlainText(), QString());
        QVERIFY(f.prompts.shown().isEmpty());

        c.firstReminderButton->click();
        f.verifyOffered(c.secondReminderButton,
                        dueSoon ? QStringLiteral("知道了") : QStringLiteral("再下一步"));
        QVERIFY(c.rightTextBox->isHidden());
        if (dueSoon) {
            verifyShown(f.prompts.shown(), {hint(kDueSoonMessage)});
            QVERIFY(f.largeText().contains(QStringLiteral("张三\t")));
            QVERIFY(!f.largeText().contains(QStringLiteral("甲某")));
        } else {
            QVERIFY(f.prompts.shown().isEmpty());
            QCOMPARE(f.largeText(), QStringLiteral("hidden"));
        }
        f.prompts.clearShown();

        c.secondReminderButton->click();
        f.verifyOffered(c.thirdReminderButton, QStringLiteral("好 烦 耶"));
        if (followUp) {
            verifyShown(f.prompts.shown(), {hint(kFollowUpMessage)});
            QVERIFY(f.largeText().contains(QStringLiteral("李四\t")));
        } else {
            QVERIFY(f.prompts.shown().isEmpty());
            QCOMPARE(f.largeText(), QStringLiteral("hidden"));
        }
        f.prompts.clearShown();

        c.thirdReminderButton->click();
        f.verifyOffered(c.lastReminderButton,
                        further ? QStringLiteral("我知道啦") : QStringLiteral("好了啦!"));
        QVERIFY(f.prompts.shown().isEmpty());
        QVERIFY(c.nameBox->isHidden());
        QCOMPARE(f.store.recordNumber(), 1);
        if (further)
            QVERIFY(f.largeText().contains(QStringLiteral("王五\t")));
        else
            QCOMPARE(f.largeText(), QStringLiteral("hidden"));

        c.lastReminderButton->click();
        QVERIFY(c.lastReminderButton->isHidden());
        QVERIFY(!c.nameBox->isHidden());
        QVERIFY(!c.textBox->isHidden());
        QVERIFY(!c.rightTextBox->isHidden());
        QCOMPARE(c.nameBox->text(), QStringLiteral("甲某"));
    }

    // Nothing to remind of: the normal display at once; the steps, walked all the same, say
    // nothing and end at "好了啦!".
    void withoutRemindersTheStepsSayNothing()
    {
        StepsFixture f(false, false, false);
        const MainControls& c = f.c();
        for (QPushButton* button : {c.firstReminderButton, c.secondReminderButton,
                                    c.thirdReminderButton, c.lastReminderButton})
            QVERIFY(button->isHidden());
        QVERIFY(!c.nameBox->isHidden());
        QCOMPARE(c.nameBox->text(), QStringLiteral("甲某"));

        c.firstReminderButton->click();
        QCOMPARE(c.secondReminderButton->text(), QStringLiteral("再下一步"));
        c.secondReminderButton->click();
        c.thirdReminderButton->click();
        f.verifyOffered(c.lastReminderButton, QStringLiteral("好了啦!"));
        QCOMPARE(f.largeText(), QStringLiteral("hidden"));
        c.lastReminderButton->click();
        QVERIFY(c.lastReminderButton->isHidden());
        QVERIFY(!c.nameBox->isHidden());
        QVERIFY(f.prompts.shown().isEmpty());
    }
};

QTEST_MAIN(TestReminderSteps)
#include "test_reminder_steps.moc"
