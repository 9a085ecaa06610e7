/*
 * Answers prompts from a queue instead of showing boxes. Each answer method appends an entry
 * tagged with the kind of prompt it is meant for; each asking method describes its prompt, hands
 * it to take and unpacks the one field its kind uses. take records the prompt before it looks at
 * the queue, so a prompt that gets no answer still counts as shown. Answers must be queued in the
 * order the prompts will come, since only the head is looked at. Long work bypasses the queue and
 * writes into records of its own.
 */
#include "platform/scripted_prompts.h"

#include <QtGlobal>
#include <utility>

// The fault goes through a %s format, so a percent sign in a prompt's text is not taken for a
// format specifier.
ScriptedPrompts::ScriptedPrompts()
    : m_onFailure([](const QString& fault) { qFatal("%s", qUtf8Printable(fault)); })
{
}

// Only the field belonging to the kind is filled in; the others keep their defaults, and take
// compares kinds before a caller reads one.
void ScriptedPrompts::answerYesNo(YesNo answer)
{
    Answer queued;
    queued.kind = Kind::YesNo;
    queued.yesNo = answer;
    m_answers.push_back(std::move(queued));
}

void ScriptedPrompts::answerYesNoCancel(YesNoCancel answer)
{
    Answer queued;
    queued.kind = Kind::YesNoCancel;
    queued.yesNoCancel = answer;
    m_answers.push_back(std::move(queued));
}

// std::nullopt is an answer in its own right: the box is cancelled without a fault, whereas an
// empty string is text that was entered.
void ScriptedPrompts::answerText(std::optional<QString> answer)
{
    Answer queued;
    queued.kind = Kind::InputText;
    queued.text = std::move(answer);
    m_answers.push_back(std::move(queued));
}

void ScriptedPrompts::answerPassword(std::optional<QString> answer)
{
    Answer queued;
    queued.kind = Kind::InputPassword;
    queued.text = std::move(answer);
    m_answers.push_back(std::move(queued));
}

void ScriptedPrompts::answerInt(std::optional<int> answer)
{
    Answer queued;
    queued.kind = Kind::InputInt;
    queued.number = answer;
    m_answers.push_back(std::move(queued));
}

// The number is stored unchecked, because the items are known only when chooseItem runs.
void ScriptedPrompts::answerChoice(std::optional<int> answer)
{
    Answer queued;
    queued.kind = Kind::ChooseItem;
    queued.number = answer;
    m_answers.push_back(std::move(queued));
}

void ScriptedPrompts::answerOpenFile(std::optional<QString> path)
{
    Answer queued;
    queued.kind = Kind::OpenFile;
    queued.text = std::move(path);
    m_answers.push_back(std::move(queued));
}

void ScriptedPrompts::answerSaveFile(std::optional<QString> path)
{
    Answer queued;
    queued.kind = Kind::SaveFile;
    queued.text = std::move(path);
    m_answers.push_back(std::move(queued));
}

QStringList ScriptedPrompts::shownTexts() const
{
    QStringList texts;
    for (const Shown& prompt : m_shown)
        texts.append(prompt.text);
    return texts;
}

void ScriptedPrompts::setFailureHandler(std::function<void(const QString&)> handler)
{
    m_onFailure = std::move(handler);
}

std::unique_ptr<WorkProgress> ScriptedPrompts::startWork(const QString& caption)
{
    // The work returned keeps a reference to this record, so this object must outlive it.
    WorkRecord& record = m_works.emplace_back();
    record.caption = caption;
    // The exchange uses up the cancel request: the default point left behind has step 0, so later
    // work runs through unless cancelWork is called again.
    return std::make_unique<ScriptedWork>(record, std::exchange(m_cancelAt, CancelPoint{}));
}

QString ScriptedPrompts::kindName(Kind kind)
{
    // There is no default label, so a compiler can warn when a Kind is added without a name; the
    // return below serves only values outside the enumeration.
    switch (kind) {
    case Kind::Message:
        return QStringLiteral("message");
    case Kind::YesNo:
        return QStringLiteral("yes/no question");
    case Kind::YesNoCancel:
        return QStringLiteral("yes/no/cancel question");
    case Kind::InputText:
        return QStringLiteral("text input box");
    case Kind::InputPassword:
        return QStringLiteral("password input box");
    case Kind::InputInt:
        return QStringLiteral("whole-number input box");
    case Kind::ChooseItem:
        return QStringLiteral("choice");
    case Kind::OpenFile:
        return QStringLiteral("open-file dialog");
    case Kind::SaveFile:
        return QStringLiteral("save-file dialog");
    }
    return {};
}

bool ScriptedPrompts::take(const Shown& prompt, Answer& answer)
{
    m_shown.append(prompt);
    // The three-argument arg fills all markers in one pass, so a title or text that itself
    // contains %1 is left as it is.
    const QString shownAs = QStringLiteral("%1 titled \"%2\" saying \"%3\"")
                                .arg(kindName(prompt.kind), prompt.title, prompt.text);
    if (m_answers.empty()) {
        m_onFailure(QStringLiteral("ScriptedPrompts: no answer queued for the %1").arg(shownAs));
        return false;
    }
    // A mismatched answer stays at the head. With a text answer queued, askYesNo fails, and an
    // inputText after it still gets that answer.
    if (m_answers.front().kind != prompt.kind) {
        m_onFailure(QStringLiteral("ScriptedPrompts: the %1 found an answer for a %2 queued")
                        .arg(shownAs, kindName(m_answers.front().kind)));
        return false;
    }
    answer = std::move(m_answers.front());
    m_answers.pop_front();
    return true;
}

// Takes nothing from the queue, so a message may come between two questions without shifting their
// answers.
void ScriptedPrompts::message(const QString& title, const QString& text, PromptIcon icon)
{
    m_shown.append({Kind::Message, title, text, icon, {}});
}

YesNo ScriptedPrompts::askYesNo(const QString& title, const QString& text, PromptIcon icon)
{
    Answer answer;
    return take({Kind::YesNo, title, text, icon, {}}, answer) ? answer.yesNo : YesNo::No;
}

YesNoCancel ScriptedPrompts::askYesNoCancel(const QString& title, const QString& text,
                                            PromptIcon icon)
{
    Answer answer;
    return take({Kind::YesNoCancel, title, text, icon, {}}, answer) ? answer.yesNoCancel
                                                                    : YesNoCancel::Cancel;
}

std::optional<QString> ScriptedPrompts::inputText(const QString& title, const QString& prompt,
                                                  const QString& defaultText)
{
    // defaultText is only recorded. A test that wants the default accepted must queue that same
    // text.
    Answer answer;
    if (!take({Kind::InputText, title, prompt, PromptIcon::None, defaultText}, answer))
        return std::nullopt;
    return answer.text;
}

std::optional<QString> ScriptedPrompts::inputPassword(const QString& title, const QString& prompt)
{
    Answer answer;
    if (!take({Kind::InputPassword, title, prompt, PromptIcon::None, QString()}, answer))
        return std::nullopt;
    return answer.text;
}

std::optional<int> ScriptedPrompts::inputInt(const QString& title, const QString& prompt,
                                             int defaultValue, int minimum, int maximum)
{
    Answer answer;
    if (!take({Kind::InputInt, title, prompt, PromptIcon::None, QString::number(defaultValue)},
              answer))
        return std::nullopt;
    // take has already removed the answer, so one out of range is used up too. Both ends are
    // allowed: for 1..12, 12 passes and 13 is reported. A cancelled box has no number and skips
    // the check.
    if (answer.number && (*answer.number < minimum || *answer.number > maximum)) {
        // The real box cannot return a number outside its range; a script that does is wrong.
        m_onFailure(QStringLiteral("ScriptedPrompts: answer %1 to the whole-number input box "
                                   "\"%2\" lies outside %3..%4")
                        .arg(*answer.number)
                        .arg(prompt)
                        .arg(minimum)
                        .arg(maximum));
        return std::nullopt;
    }
    return answer.number;
}

std::optional<int> ScriptedPrompts::chooseItem(const QString& title, const QString& prompt,
                                               const QStringList& items, int current)
{
    Answer answer;
    Shown shown{Kind::ChooseItem, title, prompt, PromptIcon::None, QString::number(current)};
    shown.items = items;
    if (!take(shown, answer))
        return std::nullopt;
    // With 3 items, 0 to 2 pass and 3 is reported; for an empty list only cancelling fits.
    if (answer.number && (*answer.number < 0 || *answer.number >= items.size())) {
        // The real list offers nothing else; a script that chooses beyond it is wrong.
        m_onFailure(QStringLiteral("ScriptedPrompts: choice %1 in \"%2\" lies beyond its %3 items")
                        .arg(*answer.number)
                        .arg(prompt)
                        .arg(items.size()));
        return std::nullopt;
    }
    return answer.number;
}

std::optional<QString> ScriptedPrompts::openFile(const QString& title,
                                                 const QString& startDirectory,
                                                 const QString& filter)
{
    Answer answer;
    if (!take({Kind::OpenFile, title, filter, PromptIcon::None, startDirectory}, answer))
        return std::nullopt;
    return answer.text;
}

std::optional<QString> ScriptedPrompts::saveFile(const QString& title,
                                                 const QString& startDirectory,
                                                 const QString& filter,
                                                 const QString& defaultSuffix)
{
    // The queued path comes back unchanged: defaultSuffix is recorded, not appended, so a script
    // that needs a suffix must include it.
    Answer answer;
    if (!take({Kind::SaveFile, title, filter, PromptIcon::None, startDirectory, defaultSuffix},
              answer))
        return std::nullopt;
    return answer.text;
}
