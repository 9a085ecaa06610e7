#pragma once

#include "platform/work_progress.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The titles the program gives its message boxes. Each ends in a full-width colon.
namespace titles {
inline const QString Question = QStringLiteral("提醒询问：");    // Yes/No questions
inline const QString Warning = QStringLiteral("警告：");         // warnings, destructive questions
inline const QString Notice = QStringLiteral("告知：");          // information
inline const QString Hint = QStringLiteral("提示：");            // information
inline const QString Congratulations = QStringLiteral("恭喜："); // success
inline const QString Reassurance = QStringLiteral("请放心：");   // nothing was done
inline const QString Sorry = QStringLiteral("抱歉：");
inline const QString Error = QStringLiteral("错误："); // goes with the error icon
inline const QString GoodNews = QStringLiteral("好消息：");
} // namespace titles

enum class PromptIcon
{
    None,
    Information,
    Warning,
    Error,
    Question,
};

enum class YesNo
{
    Yes,
    No,
};

enum class YesNoCancel
{
    Yes,
    No,
    Cancel,
};

// Everything a command says to the officer or asks of them goes through this interface, so that
// commands hold no widgets and tests can answer in their place. An empty title leaves the box
// with the program's default caption. Every call blocks until the officer has answered.
class Prompts
{
public:
    virtual ~Prompts() = default;

    virtual void message(const QString& title, const QString& text, PromptIcon icon) = 0;
    // Closing the box without choosing counts as No.
    virtual YesNo askYesNo(const QString& title, const QString& text, PromptIcon icon) = 0;
    // Closing the box without choosing counts as Cancel.
    virtual YesNoCancel askYesNoCancel(const QString& title, const QString& text,
                                       PromptIcon icon) = 0;

    // std::nullopt when the officer cancels.
    virtual std::optional<QString> inputText(const QString& title, const QString& prompt,
                                             const QString& defaultText) = 0;
    // A secret: what is typed shows as dots and the box starts empty. std::nullopt when the
    // officer cancels.
    virtual std::optional<QString> inputPassword(const QString& title, const QString& prompt) = 0;
    // A whole number within [minimum, maximum]; std::nullopt when the officer cancels.
    virtual std::optional<int> inputInt(const QString& title, const QString& prompt,
                                        int defaultValue, int minimum, int maximum) = 0;

    // One of items, chosen with the arrow keys and Enter, starting at the item numbered current
    // (from 0). The number of the chosen item, or std::nullopt when the officer cancels (Esc).
    virtual std::optional<int> chooseItem(const QString& title, const QString& prompt,
                                          const QStringList& items, int current) = 0;

    // filter is in the toolkit's form, e.g. "文本文件 (*.txt)"; several are joined by ";;".
    // The chosen path, or std::nullopt when the dialog is cancelled.
    virtual std::optional<QString> openFile(const QString& title, const QString& startDirectory,
                                            const QString& filter) = 0;
    // defaultSuffix (without the dot, e.g. "grd"; empty for none) ends the chosen name: one that
    // does not end in it gets it. The question whether to replace an existing file is asked
    // about that name, the file that will be written.
    virtual std::optional<QString> saveFile(const QString& title, const QString& startDirectory,
                                            const QString& filter,
                                            const QString& defaultSuffix) = 0;

    // The progress of long work that starts now, shown under caption (the command's name) for as
    // long as the returned object lives. Without a window to show it in, the work reports to no
    // one and is never cancelled.
    virtual std::unique_ptr<WorkProgress> startWork(const QString& caption)
    {
        Q_UNUSED(caption);
        return std::make_unique<WorkProgress>();
    }
};
