#pragma once

#include "platform/prompts.h"
#include "platform/scripted_work.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

// Prompts for tests: answers come from a queue the test fills beforehand, and every prompt
// shown is recorded so that the test can assert the exact texts in order.
//
// A prompt that finds the queue empty, or an answer of another kind at its head, is a fault of
// the test or of the command under test. It is reported through the failure handler with a text
// that names the prompt; the default handler aborts with qFatal. A handler that returns lets the
// prompt answer as the officer would by cancelling (No, Cancel, std::nullopt).
class ScriptedPrompts : public Prompts
{
public:
    enum class Kind
    {
        Message,
        YesNo,
        YesNoCancel,
        InputText,
        InputPassword,
        InputInt,
        ChooseItem,
        OpenFile,
        SaveFile,
    };

    // One prompt as it was shown. For input boxes text is the prompt and detail the default
    // value; for a choice text is the prompt, detail the number of the item it starts at and
    // items what it offered; for file dialogs text is the filter and detail the start directory,
    // and a save dialog's default suffix is kept in defaultSuffix.
    struct Shown
    {
        Kind kind;
        QString title;
        QString text;
        PromptIcon icon;
        QString detail;
        QString defaultSuffix = {};
        QStringList items = {};
    };

    ScriptedPrompts();

    void answerYesNo(YesNo answer);
    void answerYesNoCancel(YesNoCancel answer);
    void answerText(std::optional<QString> answer);
    void answerPassword(std::optional<QString> answer);
    void answerInt(std::optional<int> answer);
    // The number (from 0) of the item chosen; std::nullopt cancels.
    void answerChoice(std::optional<int> answer);
    void answerOpenFile(std::optional<QString> path);
    void answerSaveFile(std::optional<QString> path);

    const QList<Shown>& shown() const { return m_shown; }
    // The texts of all prompts shown, in order: the usual thing a test compares.
    QStringList shownTexts() const;
    int pendingAnswers() const { return int(m_answers.size()); }
    void clearShown() { m_shown.clear(); }

    void setFailureHandler(std::function<void(const QString&)> handler);

    // The next long work started is cancelled at the given point.
    void cancelWork(CancelPoint at) { m_cancelAt = at; }
    // Every long work started, in order.
    const std::deque<WorkRecord>& works() const { return m_works; }

    void message(const QString& title, const QString& text, PromptIcon icon) override;
    YesNo askYesNo(const QString& title, const QString& text, PromptIcon icon) override;
    YesNoCancel askYesNoCancel(const QString& title, const QString& text, PromptIcon icon) override;
    std::optional<QString> inputText(const QString& title, const QString& prompt,
                                     const QString& defaultText) override;
    std::optional<QString> inputPassword(const QString& title, const QString& prompt) override;
    std::optional<int> inputInt(const QString& title, const QString& prompt, int defaultValue,
                                int minimum, int maximum) override;
    std::optional<int> chooseItem(const QString& title, const QString& prompt,
                                  const QStringList& items, int current) override;
    std::optional<QString> openFile(const QString& title, const QString& startDirectory,
                                    const QString& filter) override;
    std::optional<QString> saveFile(const QString& title, const QString& startDirectory,
                                    const QString& filter, const QString& defaultSuffix) override;
    std::unique_ptr<WorkProgress> startWork(const QString& caption) override;

    static QString kindName(Kind kind);

private:
    // The fields that matter are those of its kind.
    struct Answer
    {
        Kind kind = Kind::Message;
        YesNo yesNo = YesNo::No;
        YesNoCancel yesNoCancel = YesNoCancel::Cancel;
        std::optional<QString> text;
        std::optional<int> number;
    };

    // Records the prompt and takes the next answer when it is of the prompt's kind; otherwise
    // reports the fault and returns false.
    bool take(const Shown& prompt, Answer& answer);

    QList<Shown> m_shown;
    std::deque<Answer> m_answers;
    std::function<void(const QString&)> m_onFailure;
    std::deque<WorkRecord> m_works; // a deque, so that a record stays put while its work runs
    CancelPoint m_cancelAt;
};
