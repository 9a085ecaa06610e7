#include "platform/ui/qt_prompts.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Acts on the modal box once it is up: clicks the button with the given text, or presses
// Escape when the text is empty. Records the box's title and button texts.
void answerBox(const QString& buttonText, QString* title, QStringList* buttons)
{
    QTimer::singleShot(0, [=] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            answerBox(buttonText, title, buttons);
            return;
        }
        *title = box->windowTitle();
        buttons->clear();
        QPushButton* target = nullptr;
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (!button->isVisible())
                continue;
            buttons->append(button->text());
            if (button->text() == buttonText)
                target = button;
        }
        if (target)
            target->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
}

} // namespace

class TestQtPrompts : public QObject
{
    Q_OBJECT

private slots:
    void yesNoCancel_data();
    void yesNoCancel();
    void inputBoxes();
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
    buttons.sort();
    QStringList all{QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消")};
    all.sort();
    QCOMPARE(buttons, all);

    // A Yes/No question closed without a choice is a No.
    const YesNo yesNoExpected = expected == int(YesNoCancel::Yes) ? YesNo::Yes : YesNo::No;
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
    QCOMPARE(prompts.inputInt(QString(), QStringLiteral("分钟"), 99, 1, 60),
             std::optional<int>(60));

    answerBox(QStringLiteral("取消"), &title, &buttons);
    QCOMPARE(prompts.inputInt(QString(), QStringLiteral("分钟"), 5, 1, 60), std::nullopt);
}

QTEST_MAIN(TestQtPrompts)
#include "test_qt_prompts.moc"
