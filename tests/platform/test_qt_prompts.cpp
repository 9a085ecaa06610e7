/*
 * Drives the modal prompts of QtPrompts the way a user would and checks what they return. Each
 * prompt blocks until it is closed, so the answer has to be scheduled before the call: a timer
 * fires inside the prompt's own event loop, finds the active modal widget and clicks or types. The
 * helpers write what they saw through pointers to the test's local variables, which stay valid
 * because the test is waiting in the prompt call. Return values, titles and button texts are
 * compared once the prompt has returned.
 */
#include "platform/ui/qt_prompts.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Acts on the modal box once it is up: clicks the button with the given text, or presses
// Escape when the text is empty. Records the box's title and button texts.
void answerBox(const QString& buttonText, QString* title, QStringList* buttons)
{
    // The lambda copies the text and the pointers, as answerBox() has returned long before it
    // runs. When no box is up yet it schedules itself again, so it does not matter how long the
    // box takes to open.
    QTimer::singleShot(0, [=] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            answerBox(buttonText, title, buttons);
            return;
        }
        *title = box->windowTitle();
        // Callers reuse one list for several boxes; without clearing, the buttons of the previous
        // box would still be in it.
        buttons->clear();
        QPushButton* target = nullptr;
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            // A box may own buttons that it does not show, and the list is meant to hold only what
            // the user can see.
            if (!button->isVisible())
                continue;
            buttons->append(button->text());
            if (button->text() == buttonText)
                target = button;
        }
        // Clicked after the loop, because the click closes the box while the remaining buttons
        // still have to be recorded. A text that matches no button ends in Escape too, just like
        // an empty one.
        if (target)
            target->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
}

// Acts on the save dialog once it is up: types the name and accepts, or cancels when the name is
// empty. Counts the dialogs shown.
void answerSaveDialog(const QString& name, int* shown)
{
    QTimer::singleShot(0, [=] {
        // Any other modal widget counts as "not up yet". An answer meant for a second save dialog
        // therefore waits while the question about replacing a file is open.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            answerSaveDialog(name, shown);
            return;
        }
        ++*shown;
        if (name.isEmpty()) {
            dialog->reject();
            return;
        }
        // This is the name of the input line in Qt's own file dialog; a native dialog of the
        // platform has no such child widget.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object,
        // which works because it is a slot.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// Clicks the button of the question about replacing a file once it is up; records its text.
void answerReplaceQuestion(const QString& buttonText, QString* text)
{
    QTimer::singleShot(0, [=] {
        // The save dialog may still be open below the question; the cast lets the helper act on
        // the message box only.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            answerReplaceQuestion(buttonText, text);
            return;
        }
        *text = box->text();
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->text() == buttonText)
                button->click();
        }
    });
}

} // namespace

// Lets the type be stored in a QVariant, which the test data columns and QFETCH are based on.
Q_DECLARE_METATYPE(std::optional<int>)

class TestQtPrompts : public QObject
{
    Q_OBJECT

private slots:
    void yesNoCancel_data();
    void yesNoCancel();
    void inputBoxes();
    void choiceMovesWithArrowsAndTakesEnter_data();
    void choiceMovesWithArrowsAndTakesEnter();
    void saveDialogAsksAboutTheFileWritten_data();
    void saveDialogAsksAboutTheFileWritten();
};

void TestQtPrompts::yesNoCancel_data()
{
    QTest::addColumn<QString>("click"); // empty: Escape
    QTest::addColumn<int>("expected");

    QTest::newRow("是") << QStringLiteral("是") << int(YesNoCancel::Yes);
    QTest::newRow("否") << QStringLiteral("否") << int(YesNoCancel::No);
    QTest::newRow("取消") << QStringLiteral("取消") << int(YesNoCancel::Cancel);
    QTest::newRow("Escape") << QString() << int(YesNoCancel::Cancel);
}

void TestQtPrompts::yesNoCancel()
{
    QFETCH(QString, click);
    QFETCH(int, expected);

    QtPrompts prompts;
    QString title;
    QStringList buttons;
    answerBox(click, &title, &buttons);
    QCOMPARE(int(prompts.askYesNoCancel(QStringLiteral("询问"), QStringLiteral("保存？"),
                                        PromptIcon::Question)),
             expected);
    QCOMPARE(title, QStringLiteral("询问"));
    // The order of the buttons depends on the platform style, so both lists are sorted and only
    // the set of texts is compared.
    buttons.sort();
    QStringList all{QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消")};
    all.sort();
    QCOMPARE(buttons, all);

    // A Yes/No question closed without a choice is a No.
    const YesNo yesNoExpected = expected == int(YesNoCancel::Yes) ? YesNo::Yes : YesNo::No;
    // The row for 取消 ends here. The Escape row goes on and expects No, since everything except Yes
    // is mapped to No above.
    if (click != QStringLiteral("取消")) {
        answerBox(click, &title, &buttons);
        QCOMPARE(
            prompts.askYesNo(titles::Warning, QStringLiteral("真的要删?"), PromptIcon::Question),
            yesNoExpected);
    }
}

void TestQtPrompts::inputBoxes()
{
    QtPrompts prompts;
    QString title;
    QStringList buttons;

    answerBox(QStringLiteral("确定"), &title, &buttons);
    QCOMPARE(prompts.inputText(QStringLiteral("请输入村名"), QStringLiteral("村名"),
                               QStringLiteral("青山")),
             std::optional<QString>(QStringLiteral("青山")));
    QCOMPARE(title, QStringLiteral("请输入村名"));
    QVERIFY(buttons.contains(QStringLiteral("取消")));

    // The box must accept its own default at once, and keeps a default beyond its range inside.
    answerBox(QStringLiteral("确定"), &title, &buttons);
    QCOMPARE(prompts.inputInt(QString(), QStringLiteral("分钟"), 7, 1, 60), std::optional<int>(7));
    answerBox(QStringLiteral("确定"), &title, &buttons);
    // The default of 99 lies above the range 1 to 60, so the box starts at 60 and confirming it
    // returns that.
    QCOMPARE(prompts.inputInt(QString(), QStringLiteral("分钟"), 99, 1, 60),
             std::optional<int>(60));

    answerBox(QStringLiteral("取消"), &title, &buttons);
    // Cancelling gives no value at all, not the default of 5, so a caller can tell it from a
    // confirmed 5.
    QCOMPARE(prompts.inputInt(QString(), QStringLiteral("分钟"), 5, 1, 60), std::nullopt);

    // A password box shows dots, not what is typed.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    // Capturing by reference works here because inputPassword() does not return before the box is
    // closed, so the locals are still there. The Return at the end is what closes it.
    QTimer::singleShot(0, [&] {
        auto* line = QApplication::activeModalWidget()->findChild<QLineEdit*>();
        echo = line->echoMode();
        QTest::keyClicks(line, QStringLiteral("old-pass7"));
        QTest::keyClick(line, Qt::Key_Return);
    });
    QCOMPARE(prompts.inputPassword(QString(), QStringLiteral("请输入备份时的登录密码：")),
             std::optional<QString>(QStringLiteral("old-pass7")));
    QCOMPARE(echo, QLineEdit::Password);
}

void TestQtPrompts::choiceMovesWithArrowsAndTakesEnter_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<std::optional<int>>("chosen");

    QTest::newRow("Enter takes the item offered first")
        << 1 << QList<int>{Qt::Key_Return} << std::optional<int>(1);
    // The selection goes 0, 1, 2 and back to 1. The last key is the one on the number pad, which
    // has to work like Return.
    QTest::newRow("down twice, up once")
        << 0 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Enter}
        << std::optional<int>(1);
    // From 1 the first Down reaches the last item, 2; the second must neither wrap round to 0 nor
    // leave the list without a selection.
    QTest::newRow("down past the last item stays on it")
        << 1 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << std::optional<int>(2);
    // The selection has already moved when Escape comes, yet the result is empty and not the item
    // reached.
    QTest::newRow("Esc cancels") << 0 << QList<int>{Qt::Key_Down, Qt::Key_Escape}
                                 << std::optional<int>();
}

// The officer moves through the list with the keyboard alone: it has the focus when the box
// opens.
void TestQtPrompts::choiceMovesWithArrowsAndTakesEnter()
{
    QFETCH(int, current);
    QFETCH(QList<int>, keys);
    QFETCH(std::optional<int>, chosen);

    QtPrompts prompts;
    QString title;
    bool listHasFocus = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        title = box->windowTitle();
        auto* list = box->findChild<QListWidget*>();
        // Asks for the focus inside the box, so the result does not depend on the window system
        // making the box the active window.
        listHasFocus = list && box->focusWidget() == list;
        // The keys go to the list itself, which would work without focus too; that is why the
        // focus is checked separately.
        for (int key : keys)
            QTest::keyClick(list, Qt::Key(key));
    });
    const QStringList items{QStringLiteral("2012年3月5日 09:00  付息记帐  付息150元"),
                            QStringLiteral("2012年3月4日 10:00  还本记帐  还本2,000元"),
                            QStringLiteral("2012年3月1日 08:00  通知催收")};
    QCOMPARE(prompts.chooseItem(QStringLiteral("撤销记帐"), QStringLiteral("请选择要撤销的记帐："),
                                items, current),
             chosen);
    QCOMPARE(title, QStringLiteral("撤销记帐"));
    QVERIFY(listHasFocus);
}

// The name is typed without its suffix; the question about replacing a file is asked about the
// name with it. No shows the dialog again (cancelled here).
void TestQtPrompts::saveDialogAsksAboutTheFileWritten_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer"); // to the question; empty: none is expected
    QTest::addColumn<QString>("chosen"); // empty: cancelled

    QTest::newRow("existing table, replace")
        << QStringLiteral("月报") << QStringLiteral("是") << QStringLiteral("月报.grd");
    QTest::newRow("existing table, keep")
        << QStringLiteral("月报") << QStringLiteral("否") << QString();
    QTest::newRow("typed with the suffix")
        << QStringLiteral("月报.grd") << QStringLiteral("是") << QStringLiteral("月报.grd");
    QTest::newRow("new table") << QStringLiteral("新表") << QString() << QStringLiteral("新表.grd");
    // 月报.txt exists as well, but the file that would be written is 月报.txt.grd, which does not, so
    // no question may appear.
    QTest::newRow("another suffix gets the table's")
        << QStringLiteral("月报.txt") << QString() << QStringLiteral("月报.txt.grd");
}

void TestQtPrompts::saveDialogAsksAboutTheFileWritten()
{
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    // Both files are created empty just by opening them for writing; only their existence matters
    // to the dialog.
    for (const QString& name : {QStringLiteral("月报.grd"), QStringLiteral("月报.txt")}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QtPrompts prompts;
    int dialogs = 0;
    QString question;
    answerSaveDialog(typed, &dialogs);
    if (!answer.isEmpty())
        answerReplaceQuestion(answer, &question);
    // Scheduled after the first answer, so it meets the dialog that comes back after a No and
    // cancels it. Without it saveFile() would wait forever.
    if (answer == QStringLiteral("否"))
        answerSaveDialog(QString(), &dialogs);

    const std::optional<QString> path =
        prompts.saveFile(QStringLiteral("请输入欲保存到的表格文件名："), dir.path(),
                         QStringLiteral("表格文件(*.grd)"), QStringLiteral("grd"));

    QCOMPARE(path, chosen.isEmpty() ? std::nullopt : std::optional<QString>(dir.filePath(chosen)));
    // The question names 月报.grd even when only 月报 was typed, which shows that the suffix is added
    // before the file is looked for. With no question expected, the text must have stayed empty.
    QCOMPARE(question,
             answer.isEmpty() ? QString() : QStringLiteral("“月报.grd”已经存在，是否替换？"));
    // A No brings the dialog up a second time; in all other rows it is shown once.
    QCOMPARE(dialogs, answer == QStringLiteral("否") ? 2 : 1);
}

QTEST_MAIN(TestQtPrompts)
#include "test_qt_prompts.moc"
