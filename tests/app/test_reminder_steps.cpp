/*
 * Walks a real main window through its four reminder buttons, which take the place of the loan
 * display while there is something to remind of. The fixture writes its loans first and builds the
 * window last, because the window decides during construction whether to offer the first step.
 * Each click hides one button, offers the next and shows the large text box only if the step has
 * loans to list; the last click brings the loan display back. The other tests leave the steps
 * early by Escape or refresh, or run menu commands in the middle of them.
 */
#include "app/ui/main_menu.h"
#include "app/ui/main_window.h"
#include "app/ui/name_box.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "platform/prompts.h"
#include "platform/scripted_prompts.h"
#include "tests/support/session_fixture.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

// Lets a MenuCommand be held in a QVariant, which is how test data columns carry their values.
Q_DECLARE_METATYPE(MenuCommand)

namespace {

// Only the first two steps announce themselves with a message; the further reminders of the third
// step appear in the text box without one.
const QString kDueSoonMessage = QStringLiteral("有贷款即将到期，注意清收和时效!");
const QString kFollowUpMessage = QStringLiteral("你最近发放的这几笔贷款要进行第一次跟踪调查了");

// Today is 5 March 2012. Each loan stands for one reminder text; the others remind of nothing.
struct StepsFixture : SessionFixture
{
    // Empty until the loans are written. Being a member of the derived struct, it is destroyed
    // before the store and the session it was given, which belong to the base.
    std::unique_ptr<MainWindow> window;

    StepsFixture(bool dueSoon, bool followUp, bool further)
    {
        ledger::openOrCreate(store, dir.path());
        const QDateTime longAgo = naiveTime(2009, 1, 10);
        const QDateTime farAhead = naiveTime(2015, 1, 10);
        // This loan is in every book and reminds of nothing. As the first loan it is the one the
        // normal display shows, so the tests look for its name there.
        addLoan(QStringLiteral("甲某"), longAgo, farAhead, QDateTime());
        // Due on 20 March, 15 days ahead of today.
        if (dueSoon)
            addLoan(QStringLiteral("张三"), longAgo, naiveTime(2012, 3, 20), QDateTime());
        // Granted on 4 February, 30 days ago, as February 2012 has 29 days; the due date is far
        // off, so only the follow-up applies.
        if (followUp)
            addLoan(QStringLiteral("李四"), naiveTime(2012, 2, 4), farAhead, QDateTime());
        // The reminder date is yesterday, so it has been reached; the other two dates give no
        // reason to remind.
        if (further)
            addLoan(QStringLiteral("王五"), longAgo, farAhead, naiveTime(2012, 3, 4));
        // The window must open the ledger by itself, as it does in a real start.
        store.closeAll();
        window = std::make_unique<MainWindow>(session, nullptr);
    }

    // Appends a loan of 1000 and fills its dates. A loan without a reminder gets neverSetDate() in
    // 约, not an invalid date. A failing QVERIFY only leaves this helper: the test is marked as
    // failed but runs on.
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
        // isHidden gives the button's own state, whereas isVisible would also be false whenever
        // the window is not on the screen.
        for (QPushButton* other : {c().firstReminderButton, c().secondReminderButton,
                                   c().thirdReminderButton, c().lastReminderButton})
            QCOMPARE(other->isHidden(), other != button);
        QCOMPARE(button->text(), caption);
        QVERIFY(button->isDefault());
        // The window remembers its focus widget even while it is not the active window, so this
        // does not depend on the desktop.
        QCOMPARE(window->focusWidget(), button);
    }

    // Steps on to the given step, 1 to 4 ("知 道 了" … "我知道啦"), clearing what was said.
    void walkTo(int step)
    {
        const std::array<QPushButton*, 3> buttons = {
            c().firstReminderButton, c().secondReminderButton, c().thirdReminderButton};
        // Clicks one button fewer than the step's number: none for step 1, two for step 3, all
        // three for step 4. The last button is not in the list because it ends the reminders.
        for (int i = 0; i + 1 < step; ++i)
            buttons.at(size_t(i))->click();
        // Later checks then see only the prompts raised after this point.
        prompts.clearShown();
    }

    // The normal display with no reminder button left over it.
    void verifyNormalDisplay() const
    {
        for (QPushButton* button : {c().firstReminderButton, c().secondReminderButton,
                                    c().thirdReminderButton, c().lastReminderButton})
            QVERIFY2(button->isHidden(), qPrintable(button->text()));
        QVERIFY(!c().nameBox->isHidden());
        QCOMPARE(c().nameBox->text(), QStringLiteral("甲某"));
        // The steps move the store to the header record, so ending them must bring the store and
        // the session back to the same loan.
        QCOMPARE(store.recordNumber(), session.currentRecord);
    }

    // The large text box's text, or "hidden".
    QString largeText() const
    {
        // The word keeps a hidden box apart from one that is shown but empty.
        return c().textBox->isHidden() ? QStringLiteral("hidden") : c().textBox->toPlainText();
    }
};

// Builds the expected entry for an information message; verifyShown compares its title, text and
// icon but not its kind.
ScriptedPrompts::Shown hint(const QString& text)
{
    return {ScriptedPrompts::Kind::Message, titles::Hint, text, PromptIcon::Information, {}};
}

void verifyShown(const QList<ScriptedPrompts::Shown>& shown,
                 const QList<ScriptedPrompts::Shown>& expected)
{
    // Comes first because a mismatch leaves the function here, which keeps the loop from reading
    // past the shorter list.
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
        // One text at a time shows that an empty step neither speaks nor opens the box; the last
        // row shows that the texts do not disturb each other.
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
        // The second button's caption depends on the first text: it acknowledges a list that was
        // shown, or merely leads on if there was none.
        f.verifyOffered(c.secondReminderButton,
                        dueSoon ? QStringLiteral("知道了") : QStringLiteral("再下一步"));
        QVERIFY(c.rightTextBox->isHidden());
        if (dueSoon) {
            verifyShown(f.prompts.shown(), {hint(kDueSoonMessage)});
            // The tab after the name ties the match to a name that fills its column, not to a
            // chance mention.
            QVERIFY(f.largeText().contains(QStringLiteral("张三\t")));
            QVERIFY(!f.largeText().contains(QStringLiteral("甲某")));
        } else {
            QVERIFY(f.prompts.shown().isEmpty());
            QCOMPARE(f.largeText(), QStringLiteral("hidden"));
        }
        f.prompts.clearShown();

        c.secondReminderButton->click();
        // Unlike its neighbours, this button has the same caption with or without a follow-up
        // list.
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
        // The third click leaves the ledger on record 1, the header, while the loan display stays
        // hidden.
        QCOMPARE(f.store.recordNumber(), 1);
        if (further)
            QVERIFY(f.largeText().contains(QStringLiteral("王五\t")));
        else
            QCOMPARE(f.largeText(), QStringLiteral("hidden"));

        // Ends the steps: the name box and both text boxes return, showing the first loan again.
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

        // click() works on a hidden button as long as it is enabled, so the steps can be walked
        // although none was offered.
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

    // Escape at any step, wherever the focus is, and F1 at any step end the reminders with the
    // normal display: no reminder button stays over it.
    void escapeOrRefreshEndsTheReminders_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("focusInText"); // the officer clicked into the large text box
        const char* const names[] = {"知 道 了", "知道了", "好 烦 耶", "我知道啦"};
        // Gives eight rows, two for each step. The names are the captions used when all three
        // texts are filled, as they are in the test.
        for (int step = 1; step <= 4; ++step) {
            QTest::addRow("Escape at %s", names[step - 1]) << step << true << false;
            QTest::addRow("F1 at %s", names[step - 1]) << step << false << false;
        }
        // Here the key reaches the text box first and not a button, so the box must not keep
        // Escape for itself.
        QTest::newRow("Escape in the text box at 好 烦 耶") << 3 << true << true;
    }

    void escapeOrRefreshEndsTheReminders()
    {
        QFETCH(int, step);
        QFETCH(bool, escape);
        QFETCH(bool, focusInText);
        StepsFixture f(true, true, true);
        f.walkTo(step);
        QWidget* focus =
            focusInText ? static_cast<QWidget*>(f.c().textBox) : f.window->focusWidget();
        QVERIFY(focus);
        // Escape is sent as a key to the chosen widget; F1 is stood in for by triggering its menu
        // action, so the focus plays no part in those rows.
        if (escape)
            QTest::keyClick(focus, Qt::Key_Escape);
        else
            f.window->menu().action(MenuCommand::Refresh)->trigger();
        f.verifyNormalDisplay();
        // A failed check inside verifyNormalDisplay returns only from that helper, so the test has
        // to stop itself here.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(f.prompts.shown().isEmpty());

        // Escape once the reminders are over changes nothing.
        QTest::keyClick(f.window->focusWidget(), Qt::Key_Escape);
        f.verifyNormalDisplay();
    }

    // At "好 烦 耶" the display is cleared and the ledger stands on the header record, whose 笔记
    // holds the blacklist: every command on one loan refuses as it does with no loan chosen,
    // opens no window and writes nothing.
    void oneLoanCommandsRefuseAtTheThirdStep_data()
    {
        QTest::addColumn<MenuCommand>("command");
        QTest::addColumn<QStringList>("messages");
        // Commands for a repayment and commands for a loan word their refusal differently; a row
        // with an empty list expects the command to do nothing without a word.
        const QStringList noRepaymentLoan{QStringLiteral("您还未选中还款客户")};
        const QStringList noLoan{QStringLiteral("未选中客户")};
        QTest::newRow("归还本金") << MenuCommand::RepayPrincipal << noRepaymentLoan;
        QTest::newRow("结付利息") << MenuCommand::PayInterest << noRepaymentLoan;
        QTest::newRow("通知催收") << MenuCommand::CollectionVisit << noRepaymentLoan;
        QTest::newRow("按揭还款") << MenuCommand::MortgageRepayment << noRepaymentLoan;
        QTest::newRow("利息计算") << MenuCommand::ComputeInterest << noRepaymentLoan;
        QTest::newRow("写备忘") << MenuCommand::NoteWrite << noLoan;
        QTest::newRow("单笔修改") << MenuCommand::ModifyLoan << noLoan;
        QTest::newRow("删除贷户") << MenuCommand::DeleteLoan << noLoan;
        QTest::newRow("还款证明") << MenuCommand::RepaymentCertificate << QStringList();
        QTest::newRow("催收通知一户") << MenuCommand::NoticeOne << QStringList();
    }

    void oneLoanCommandsRefuseAtTheThirdStep()
    {
        QFETCH(MenuCommand, command);
        StepsFixture f(false, false, true);
        // Step 4 means that the third button has been clicked, which is the click that leaves the
        // store on the header.
        f.walkTo(4);
        QCOMPARE(f.store.recordNumber(), ledger::kHeaderRecord);
        // Gives the header a recognisable 笔记, so that a command treating the header as a loan
        // would be caught changing it or showing it.
        QVERIFY(f.store.write(ledger::笔记, QStringLiteral("110101190001010000\r\n")));
        // Keeps a copy of the whole header. Fields count from 1 and the list from 0, hence field -
        // 1 in the comparison below.
        QVariantList header;
        for (int field = 1; field <= ledger::kFieldCount; ++field)
            header << f.store.read(field);
        const QString furtherText = f.c().textBox->toPlainText();

        // A window the command opens is closed again at once, and noted.
        QStringList opened;
        // A modal window would hold trigger() in an event loop of its own and hang the test. The
        // timer still fires in that loop, every 10 ms, and closes the window.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&opened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        guard.start(10);
        f.window->menu().action(command)->trigger();
        guard.stop();

        QCOMPARE(opened, QStringList());
        // Compares with the "messages" column of the current row, so an empty list also proves
        // silence.
        QTEST(f.prompts.shownTexts(), "messages");
        // The command may have moved the store, so the header is sought again before its fields
        // are compared.
        QVERIFY(f.store.goTo(ledger::kHeaderRecord));
        for (int field = 1; field <= ledger::kFieldCount; ++field)
            QCOMPARE(f.store.read(field), header.at(field - 1));
        const QString text = f.c().textBox->toPlainText();
        // The box may have been emptied or may still hold the reminders; any other text, such as
        // the header's 笔记, fails and is printed.
        QVERIFY2(text.isEmpty() || text == furtherText, qPrintable(text));
    }
};

// Needs the full QApplication, because real widgets are built.
QTEST_MAIN(TestReminderSteps)
#include "test_reminder_steps.moc"
