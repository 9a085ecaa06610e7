#include "platform/scripted_prompts.h"

#include <QTest>

class TestScriptedPrompts : public QObject
{
    Q_OBJECT

private slots:
    void answersInOrderAndRecordsEveryPrompt();
    void reportsUnexpectedPrompts_data();
    void reportsUnexpectedPrompts();
};

void TestScriptedPrompts::answersInOrderAndRecordsEveryPrompt()
{
    // Answers are queued before the first question and in the order of the questions below, since
    // each question takes the next one and its kind has to match.
    ScriptedPrompts prompts;
    prompts.answerYesNo(YesNo::Yes);
    prompts.answerText(QStringLiteral("青山"));
    // nullopt plays a user who closes the prompt without giving a value.
    prompts.answerInt(std::nullopt);
    prompts.answerYesNoCancel(YesNoCancel::Cancel);
    prompts.answerOpenFile(QStringLiteral("/tmp/黑名单.txt"));
    prompts.answerSaveFile(std::nullopt);
    prompts.answerChoice(1);

    QCOMPARE(prompts.askYesNo(titles::Warning, QStringLiteral("真的要删?"), PromptIcon::Question),
             YesNo::Yes);
    // A message needs no answer, so none was queued for it, yet it is recorded like the questions.
    prompts.message(titles::Notice, QStringLiteral("已删除!"), PromptIcon::Information);
    QCOMPARE(prompts.inputText(QStringLiteral("请输入村名"), QStringLiteral("村名"), QString()),
             std::optional<QString>(QStringLiteral("青山")));
    QCOMPARE(prompts.inputInt(QString(), QStringLiteral("分钟"), 5, 1, 60), std::nullopt);
    QCOMPARE(prompts.askYesNoCancel(QStringLiteral("询问"), QStringLiteral("保存？"),
                                    PromptIcon::Question),
             YesNoCancel::Cancel);
    QCOMPARE(prompts.openFile(QStringLiteral("请先将黑名单写入文本文档"), QStringLiteral("/tmp"),
                              QStringLiteral("文本文件 (*.txt)")),
             std::optional<QString>(QStringLiteral("/tmp/黑名单.txt")));
    QCOMPARE(prompts.saveFile(QString(), QString(), QString(), QStringLiteral("grd")),
             std::nullopt);

    const QStringList postings{QStringLiteral("3月5日 付息"), QStringLiteral("3月4日 还本")};
    QCOMPARE(prompts.chooseItem(QStringLiteral("撤销记帐"), QStringLiteral("请选择"), postings, 0),
             std::optional<int>(1));

    // Seven answers were queued and seven questions asked, so none is left; the message makes the
    // record eight entries long, numbered 0 to 7 in the order shown.
    QCOMPARE(prompts.pendingAnswers(), 0);
    QCOMPARE(prompts.shown().size(), 8);
    QCOMPARE(prompts.shown().at(7).items, postings);
    // What detail holds depends on the kind of prompt: here the preselected index 0, further down
    // the initial number 5 of inputInt and the starting folder /tmp of openFile.
    QCOMPARE(prompts.shown().at(7).detail, QStringLiteral("0"));
    const ScriptedPrompts::Shown& question = prompts.shown().at(0);
    QCOMPARE(question.kind, ScriptedPrompts::Kind::YesNo);
    QCOMPARE(question.title, QStringLiteral("警告："));
    QCOMPARE(question.icon, PromptIcon::Question);
    const ScriptedPrompts::Shown& message = prompts.shown().at(1);
    QCOMPARE(message.kind, ScriptedPrompts::Kind::Message);
    QCOMPARE(message.title, QStringLiteral("告知："));
    QCOMPARE(message.icon, PromptIcon::Information);
    QCOMPARE(prompts.shown().at(3).detail, QStringLiteral("5"));
    QCOMPARE(prompts.shown().at(5).detail, QStringLiteral("/tmp"));
    QCOMPARE(prompts.shown().at(6).defaultSuffix, QStringLiteral("grd"));
    // For the text input the recorded text is the label 村名, not the title 请输入村名.
    QCOMPARE(prompts.shownTexts().mid(0, 3),
             (QStringList{QStringLiteral("真的要删?"), QStringLiteral("已删除!"),
                          QStringLiteral("村名")}));
}

void TestScriptedPrompts::reportsUnexpectedPrompts_data()
{
    QTest::addColumn<bool>("queueYesNo");
    // Part of the report that tells the two failures apart.
    QTest::addColumn<QString>("faultNames");

    QTest::newRow("empty queue") << false << QStringLiteral("no answer queued");
    QTest::newRow("answer of another kind") << true << QStringLiteral("yes/no question queued");
}

// A prompt the script did not expect must be reported with the prompt's text and must not be
// taken as consent.
void TestScriptedPrompts::reportsUnexpectedPrompts()
{
    QFETCH(bool, queueYesNo);
    QFETCH(QString, faultNames);

    ScriptedPrompts prompts;
    QStringList faults;
    // Gathers the reports in a local list, so that their number and wording can be checked.
    prompts.setFailureHandler([&](const QString& fault) { faults.append(fault); });
    if (queueYesNo)
        prompts.answerYesNo(YesNo::Yes);

    // Cancel must come back in both rows: with nothing queued, and with a queued Yes that belongs
    // to another kind of question and must not be passed on.
    QCOMPARE(
        prompts.askYesNoCancel(titles::Question, QStringLiteral("要结转吗?"), PromptIcon::Question),
        YesNoCancel::Cancel);
    QCOMPARE(faults.size(), 1);
    QVERIFY2(faults.first().contains(faultNames), qPrintable(faults.first()));
    QVERIFY2(faults.first().contains(QStringLiteral("要结转吗?")), qPrintable(faults.first()));
}

QTEST_GUILESS_MAIN(TestScriptedPrompts)
#include "test_scripted_prompts.moc"
