#pragma once

#include "platform/prompts.h"

#include <QPointer>
#include <QWidget>

// Prompts shown as the toolkit's modal boxes and dialogs, with Chinese button texts. The boxes
// are modal over the parent widget, which the program points at the window in front.
class QtPrompts : public Prompts
{
public:
    explicit QtPrompts(QWidget* parent = nullptr);

    void setParent(QWidget* parent);
    QWidget* parent() const { return m_parent; }

    void message(const QString& title, const QString& text, PromptIcon icon) override;
    YesNo askYesNo(const QString& title, const QString& text, PromptIcon icon) override;
    YesNoCancel askYesNoCancel(const QString& title, const QString& text, PromptIcon icon) override;
    std::optional<QString> inputPassword(const QString& title, const QString& prompt) override;
    std::optional<QString> inputText(const QString& title, const QString& prompt,
                                     const QString& defaultText) override;
    std::optional<int> inputInt(const QString& title, const QString& prompt, int defaultValue,
                                int minimum, int maximum) override;
    std::optional<int> chooseItem(const QString& title, const QString& prompt,
                                  const QStringList& items, int current) override;
    std::optional<QString> openFile(const QString& title, const QString& startDirectory,
                                    const QString& filter) override;
    std::optional<QString> saveFile(const QString& title, const QString& startDirectory,
                                    const QString& filter, const QString& defaultSuffix) override;
    std::unique_ptr<WorkProgress> startWork(const QString& caption) override;

private:
    // A window that closes while a box is up must not leave a dangling parent behind.
    QPointer<QWidget> m_parent;
};
