/*
 * Operates the loan notes window as a user would and checks the effect on the ledger, the prompts
 * and the main window's refresh. openLoanNotes does not return while its modal window is open, so
 * most tests first hand their clicks and checks to onModal, then call it, and look at the stored
 * result after it returns. The step sees the live window and the code after the call sees the
 * ledger. The check box test builds the window itself and needs no modal loop.
 */
#include "app/main_window_lifecycle.h"
#include "data/ledger.h"
#include "maintenance/loan_notes.h"
#include "maintenance/ui/loan_notes_window.h"
#include "tests/support/empty_ledger.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

const QString kOldNotes = QStringLiteral("借款人外出务工   2008年3月1日\r\n");

// A ledger of two loans on 8 August 2008, the second (张三, record 3) the main window's current
// loan, with a host whose refresh does the ledger side of the main window's and keeps the caption.
struct NotesWindowFixture : EmptyLedger
{
    NotesWindowFixture()
    {
        clock.set(naiveTime(2008, 8, 8, 10, 30));
        QVERIFY(ledger::stampHeader(store, naiveTime(2008, 8, 1, 16)));
        addLoan({{ledger::名, QStringLiteral("李四")}});
        addLoan({{ledger::名, QStringLiteral("张三")}, {ledger::笔记, kOldNotes}});
        // The header is record 1, so the two loans are records 2 and 3.
        session.currentRecord = 3;
        // Counts the refresh, keeps the new caption, or an empty one if refreshLedger gives none,
        // and then puts the store on the current loan again. The displaced-ledger test relies on
        // this to have the ledger back before the reading window opens.
        host.refreshDisplay = [this] {
            ++refreshes;
            caption = refreshLedger(session).value_or(QString());
            store.goTo(session.currentRecord);
        };
    }

    // Leaves the store on the record it read. Later checks of the follow-up date count on that and
    // read the field without moving first.
    QString notesOf(int record)
    {
        store.goTo(record);
        return store.text(ledger::笔记);
    }

    MaintenanceHost host;
    int refreshes = 0;
    QString caption;
};

// Runs step on the modal window the command opens, once its event loop runs; when the command
// opens none, opened stays false.
void onModal(bool* opened, const std::function<void(LoanNotesWindow*)>& step)
{
    // The zero timer fires once an event loop runs, normally the modal window's own, so this must
    // be called before openLoanNotes. The step is copied into the timer, but opened is a bare
    // pointer: the caller's variable has to live until the timer has fired.
    QTimer::singleShot(0, [opened, step] {
        auto* window = qobject_cast<LoanNotesWindow*>(QApplication::activeModalWidget());
        *opened = window != nullptr;
        if (!window)
            return;
        // A failed check inside the step returns from the step alone, not from the test, so
        // control comes back here with the window possibly still open.
        step(window);
        // A step that failed half-way leaves the window open; the command must still return.
        if (window->isVisible())
            window->reject();
    });
}

// Whether control is as high as designed, the window's design being 337 pixels high; the
// proportional layout truncates to whole pixels.
bool hasDesignHeight(const LoanNotesWindow* window, const QWidget* control, int designed)
{
    // Converts the real height back to design pixels: in a window 674 high, a control of 208 gives
    // 208 * 337 / 674 = 104. One design pixel either way is allowed.
    return qAbs(control->height() * 337.0 / window->height() - designed) <= 1.0;
}

} // namespace

class TestLoanNotesWindow : public QObject
{
    Q_OBJECT

private slots:
    void writtenEntryIsStoredAndShownInTheCaption();
    void readModeShowsTheNotesOnly();
    void closingWithAnEntry_data();
    void closingWithAnEntry();
    void unreadableDateKeepsTheWindowOpen();
    void checkBoxCounter();
    void displacedLedger_data();
    void displacedLedger();
    void noCurrentLoanOpensNothing();
};

void TestLoanNotesWindow::writtenEntryIsStoredAndShownInTheCaption()
{
    NotesWindowFixture f;
    bool opened = false;
    onModal(&opened, [](LoanNotesWindow* window) {
        QCOMPARE(window->windowTitle(), QStringLiteral("你写的是关于贷户“张三”的调查资料"));
        // The ledger stores "\r\n", while the text box gives its lines back with "\n" alone.
        QCOMPARE(window->earlierNotesBox()->toPlainText(),
                 QStringLiteral("借款人外出务工   2008年3月1日\n"));
        QVERIFY(window->earlierNotesBox()->isReadOnly());
        // The earlier notes are 104 design pixels high when writing and 198 when reading, where
        // the entry controls are hidden.
        QVERIFY(hasDesignHeight(window, window->earlierNotesBox(), 104));
        // focusWidget() names the child that has the focus within this window, even if the window
        // itself is not the active one on the desktop.
        QVERIFY(window->focusWidget() == window->entryBox());
        QCOMPARE(window->remindLabel()->text(), QStringLiteral("是否要提醒"));
        QCOMPARE(window->doneButton()->text(), QStringLiteral("写好了"));
        window->entryBox()->setPlainText(QStringLiteral("已走访"));
        // Finishes the step: the click stores the entry and closes the window, which lets
        // openLoanNotes return.
        window->doneButton()->click();
    });

    openLoanNotes(f.session, f.host, NotesMode::Write);

    QVERIFY(opened);
    QCOMPARE(f.notesOf(3), kOldNotes + QStringLiteral("已走访   2008年8月8日\r\n"));
    QCOMPARE(f.refreshes, 1);
    // The fixture stamped the ledger on 1 August at 16:00, so a caption showing 8 August, 10:30
    // has to carry the time of this write.
    QCOMPARE(f.caption, mainCaption(QString(), f.clock.now()));
    QVERIFY(f.caption.endsWith(QStringLiteral("2008年8月8日10时30分")));
    QCOMPARE(f.store.recordNumber(), 3);
}

void TestLoanNotesWindow::readModeShowsTheNotesOnly()
{
    NotesWindowFixture f;
    bool opened = false;
    onModal(&opened, [](LoanNotesWindow* window) {
        QCOMPARE(window->windowTitle(), QStringLiteral("你看的是关于贷户“张三”的调查资料"));
        QVERIFY(hasDesignHeight(window, window->earlierNotesBox(), 198));
        // A child of a hidden window counts as invisible too. These two checks show that the
        // window is up, which gives the invisible controls below their meaning.
        QVERIFY(window->earlierNotesBox()->isVisible());
        QVERIFY(window->earlierNotesLabel()->isVisible());
        for (QWidget* hidden : std::initializer_list<QWidget*>{
                 window->entryBox(), window->entryLabel(), window->remindLabel(),
                 window->remindBox(), window->followUpBox()})
            QVERIFY(!hidden->isVisible());
        QCOMPARE(window->doneButton()->text(), QStringLiteral("不看了"));
        window->doneButton()->click();
    });

    openLoanNotes(f.session, f.host, NotesMode::Read);

    QVERIFY(opened);
    // Reading changes nothing in the ledger, so the main window is not refreshed.
    QCOMPARE(f.refreshes, 0);
    QCOMPARE(f.notesOf(3), kOldNotes);
}

// Escape and the close box ask before a typed entry is thrown away: Yes stores it as "写好了"
// does, No closes storing nothing, Cancel keeps the window with its boxes.
void TestLoanNotesWindow::closingWithAnEntry_data()
{
    QTest::addColumn<bool>("escape"); // else the close box
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("asked");
    // Used only where asked is true. In the two unasked rows Cancel is a filler, and the
    // expectation for stillOpen has to take asked into account.
    QTest::addColumn<YesNoCancel>("answer");
    QTest::addColumn<bool>("stored");

    const QString entry = QStringLiteral("已走访，借款人答应秋收后还款");
    QTest::newRow("close box, yes") << false << entry << true << YesNoCancel::Yes << true;
    QTest::newRow("escape, yes") << true << entry << true << YesNoCancel::Yes << true;
    QTest::newRow("close box, no") << false << entry << true << YesNoCancel::No << false;
    QTest::newRow("escape, cancel") << true << entry << true << YesNoCancel::Cancel << false;
    QTest::newRow("close box, no entry")
        << false << QString() << false << YesNoCancel::Cancel << false;
    QTest::newRow("escape, blanks only")
        << true << QStringLiteral("  \n ") << false << YesNoCancel::Cancel << false;
}

void TestLoanNotesWindow::closingWithAnEntry()
{
    QFETCH(bool, escape);
    QFETCH(QString, entry);
    QFETCH(bool, asked);
    QFETCH(YesNoCancel, answer);
    QFETCH(bool, stored);
    NotesWindowFixture f;
    f.store.goTo(3);
    // The date field's value before anything is written, kept for the rows that must leave it as
    // it was.
    const QDateTime noFollowUp = f.store.dateTime(ledger::约);
    // Scripted only when the question is expected; the last check, that no answer is pending, then
    // proves that it was really asked for.
    if (asked)
        f.prompts.answerYesNoCancel(answer);
    bool opened = false;
    bool stillOpen = false;
    QString keptEntry;
    onModal(&opened, [&](LoanNotesWindow* window) {
        window->entryBox()->setPlainText(entry);
        // Filled in for every row. With no entry, or a blank one, the date alone raises no
        // question and is dropped when the window closes.
        window->followUpBox()->setText(QStringLiteral("20080901"));
        // Escape is sent to the entry box, where the user would be typing, so it must take effect
        // from there and not only from the window.
        if (escape)
            QTest::keyClick(window->entryBox(), Qt::Key_Escape);
        else
            window->close();
        // The question is answered at once from the script, so when the key press or close()
        // returns the outcome is settled and can be read here.
        stillOpen = window->isVisible();
        keptEntry = window->entryBox()->toPlainText();
        window->entryBox()->clear(); // so that the window now closes unasked
    });

    openLoanNotes(f.session, f.host, NotesMode::Write);

    QVERIFY(opened);
    // value(0) gives an empty Shown when no prompt came up, so the unasked rows can pass this line
    // too.
    const ScriptedPrompts::Shown question = f.prompts.shown().value(0);
    QCOMPARE(f.prompts.shownTexts(),
             asked ? QStringList{QStringLiteral("备忘录尚未保存，是否保存？")} : QStringList());
    if (asked) {
        QCOMPARE(question.kind, ScriptedPrompts::Kind::YesNoCancel);
        QCOMPARE(question.title, titles::Question);
    }
    QCOMPARE(stillOpen, answer == YesNoCancel::Cancel && asked);
    if (stillOpen)
        QCOMPARE(keptEntry, entry);
    QCOMPARE(f.notesOf(3),
             stored ? kOldNotes + entry + QStringLiteral("   2008年8月8日\r\n") : kOldNotes);
    // Relies on notesOf(3) just above having left the store on the loan.
    QCOMPARE(f.store.dateTime(ledger::约), stored ? naiveTime(2008, 9, 1) : noFollowUp);
    QCOMPARE(f.refreshes, stored ? 1 : 0);
    QCOMPARE(f.prompts.pendingAnswers(), 0);
}

void TestLoanNotesWindow::unreadableDateKeepsTheWindowOpen()
{
    NotesWindowFixture f;
    bool opened = false;
    bool stillOpen = false;
    // Both attempts happen in one step: the first click is refused, with the focus moved to the
    // date box, and the second one, after the date is corrected, closes the window.
    onModal(&opened, [&stillOpen](LoanNotesWindow* window) {
        window->entryBox()->setPlainText(QStringLiteral("已走访"));
        window->followUpBox()->setText(QStringLiteral("2008年13月1日"));
        window->doneButton()->click();
        stillOpen = window->isVisible();
        QVERIFY(window->focusWidget() == window->followUpBox());
        window->followUpBox()->setText(QStringLiteral("2008年9月1日"));
        window->doneButton()->click();
    });

    openLoanNotes(f.session, f.host, NotesMode::Write);

    QVERIFY(opened);
    QVERIFY(stillOpen);
    QCOMPARE(f.prompts.shownTexts(), QStringList{loannotes::kBadDate});
    // The entry appears once: the refused attempt stored nothing, and the entry box kept its text
    // for the second.
    QCOMPARE(f.notesOf(3), kOldNotes + QStringLiteral("已走访   2008年8月8日\r\n"));
    QCOMPARE(f.store.dateTime(ledger::约), naiveTime(2008, 9, 1));
    QCOMPARE(f.refreshes, 1);
}

void TestLoanNotesWindow::checkBoxCounter()
{
    NotesWindowFixture f;
    // Without openLoanNotes the test places the store on the loan itself before the window is
    // built.
    f.store.goTo(3);
    LoanNotesWindow window(f.session, NotesMode::Write);
    window.show();
    // The label texts after the first, second and third click. The second is not quite the opening
    // text, since it ends in a question mark.
    const QStringList expected = {QStringLiteral("请按20080808格式输入提醒日期"),
                                  QStringLiteral("是否要提醒?"),
                                  QStringLiteral("请按20080808格式输入提醒日期")};
    for (const QString& label : expected) {
        // Puts the focus back before each click, so the check below shows what that click did and
        // not what an earlier one left.
        window.entryBox()->setFocus();
        window.remindBox()->click();
        QCOMPARE(window.remindLabel()->text(), label);
        // The first and third labels are equal, so the focus must be in the date box after those
        // clicks and not after the second.
        QCOMPARE(window.focusWidget() == window.followUpBox(), label == expected.first());
    }
}

void TestLoanNotesWindow::displacedLedger_data()
{
    QTest::addColumn<bool>("writing");
    QTest::newRow("write: the refresh only") << true;
    QTest::newRow("read: the refresh, then the window") << false;
}

void TestLoanNotesWindow::displacedLedger()
{
    QFETCH(bool, writing);
    NotesWindowFixture f;
    f.session.ListMode = 2;
    // With the tables closed, the current loan cannot be read until the host's refresh has brought
    // the ledger back.
    f.store.closeAll();
    bool opened = false;
    QString title;
    onModal(&opened, [&title](LoanNotesWindow* window) {
        title = window->windowTitle();
        window->doneButton()->click();
    });

    openLoanNotes(f.session, f.host, writing ? NotesMode::Write : NotesMode::Read);
    // When no window opened, the timer from onModal may still be waiting. It has to fire now,
    // while opened exists.
    QCoreApplication::processEvents();

    QCOMPARE(f.refreshes, 1);
    // Writing stops after the refresh, so the user must ask again; reading goes on to the window,
    // whose title shows that the right loan was found.
    QCOMPARE(opened, !writing);
    if (!writing)
        QCOMPARE(title, QStringLiteral("你看的是关于贷户“张三”的调查资料"));
}

void TestLoanNotesWindow::noCurrentLoanOpensNothing()
{
    NotesWindowFixture f;
    // The ledger has 3 records, so there is no record 169 to stand on.
    f.session.currentRecord = 169; // beyond the last loan
    bool opened = false;
    onModal(&opened, [](LoanNotesWindow* window) { window->close(); });

    openLoanNotes(f.session, f.host, NotesMode::Write);
    QCoreApplication::processEvents();

    QVERIFY(!opened);
    QCOMPARE(f.prompts.shownTexts(), QStringList{loannotes::kNoLoan});
    // The header record must not have taken a note in place of the loan that was not found.
    QCOMPARE(f.notesOf(ledger::kHeaderRecord), QString());
}

// Widgets need a full QApplication, which this macro sets up; the guiless variant would not do.
QTEST_MAIN(TestLoanNotesWindow)
#include "test_loan_notes_window.moc"
