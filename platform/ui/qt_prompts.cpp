/*
 * Asks the officer questions through Qt's modal dialogs and hands the answers back as plain
 * values. The message and yes/no questions all go through ask(), which reports the index of the
 * clicked button, so the order of each button list and the tests on that index belong together.
 * The input, list and file dialogs return an empty optional when the officer cancels, which keeps
 * a cancel apart from an empty text. Each call blocks until its dialog closes; startWork() instead
 * returns at once with an object that reports progress.
 */
#include "platform/ui/qt_prompts.h"

#include "platform/ui/progress_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// None, like a value outside the enum, falls out of the switch and gives a box without an icon.
QMessageBox::Icon boxIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The other button texts work the same way.
const QString& yesText()
{
    static const QString text = QStringLiteral("是");
    return text;
}

const QString& noText()
{
    static const QString text = QStringLiteral("否");
    return text;
}

const QString& cancelText()
{
    static const QString text = QStringLiteral("取消");
    return text;
}

const QString& okText()
{
    static const QString text = QStringLiteral("确定");
    return text;
}

// Shows a box with the given buttons and returns the index of the one clicked. The first button
// is the default; Escape and the close box answer with the button at escapeIndex.
int ask(QWidget* parent, const QString& title, const QString& text, PromptIcon icon,
        const QList<QPair<QString, QMessageBox::ButtonRole>>& buttons, int escapeIndex)
{
    // Starts without standard buttons, so the box holds only those added below, with their own
    // texts.
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::NoButton, parent);
    QList<QPushButton*> created;
    for (const auto& [label, role] : buttons)
        created.append(box.addButton(label, role));
    // The list must hold at least one button and escapeIndex must lie within it; first() and at()
    // do not allow for anything else.
    box.setDefaultButton(created.first());
    box.setEscapeButton(created.at(escapeIndex));
    box.exec();
    // The position in created, not the role, is the answer. When no button of the list was
    // clicked, indexOf() gives -1 and the escape answer is returned.
    const int clicked = int(created.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    return clicked < 0 ? escapeIndex : clicked;
}

void prepareInputDialog(QInputDialog& dialog, const QString& title, const QString& prompt)
{
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setOkButtonText(okText());
    dialog.setCancelButtonText(cancelText());
}

} // namespace

QtPrompts::QtPrompts(QWidget* parent) : m_parent(parent) {}

void QtPrompts::setParent(QWidget* parent)
{
    m_parent = parent;
}

void QtPrompts::message(const QString& title, const QString& text, PromptIcon icon)
{
    // The single button is both the default and the escape answer, so Enter, Escape and the close
    // box all dismiss the message.
    ask(m_parent, title, text, icon, {{okText(), QMessageBox::AcceptRole}}, 0);
}

YesNo QtPrompts::askYesNo(const QString& title, const QString& text, PromptIcon icon)
{
    // Escape index 1 makes closing the box count as No, so nothing is agreed to by dismissing it.
    const int clicked =
        ask(m_parent, title, text, icon,
            {{yesText(), QMessageBox::YesRole}, {noText(), QMessageBox::NoRole}}, 1);
    return clicked == 0 ? YesNo::Yes : YesNo::No;
}

YesNoCancel QtPrompts::askYesNoCancel(const QString& title, const QString& text, PromptIcon icon)
{
    // With three buttons the escape index is 2: closing the box means Cancel, not No. Reordering
    // the list means changing this index and the tests below.
    const int clicked = ask(m_parent, title, text, icon,
                            {{yesText(), QMessageBox::YesRole},
                             {noText(), QMessageBox::NoRole},
                             {cancelText(), QMessageBox::RejectRole}},
                            2);
    if (clicked == 0)
        return YesNoCancel::Yes;
    if (clicked == 1)
        return YesNoCancel::No;
    return YesNoCancel::Cancel;
}

std::optional<QString> QtPrompts::inputText(const QString& title, const QString& prompt,
                                            const QString& defaultText)
{
    QInputDialog dialog(m_parent);
    prepareInputDialog(dialog, title, prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(defaultText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // May be an empty string when the officer confirms an empty field; only a cancel gives
    // nullopt.
    return dialog.textValue();
}

std::optional<QString> QtPrompts::inputPassword(const QString& title, const QString& prompt)
{
    QInputDialog dialog(m_parent);
    prepareInputDialog(dialog, title, prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    // The echo mode hides what is typed on the screen only; the text returned below is the plain
    // password.
    dialog.setTextEchoMode(QLineEdit::Password);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<int> QtPrompts::inputInt(const QString& title, const QString& prompt,
                                       int defaultValue, int minimum, int maximum)
{
    QInputDialog dialog(m_parent);
    // Range and value first, as QInputDialog::getInt does: given after an explicit switch to
    // the number mode, they leave the OK button disabled until the officer edits the number.
    dialog.setIntRange(minimum, maximum);
    // A value outside the range is pulled to its nearer end: a default of 150 with a range of 1 to
    // 100 shows 100.
    dialog.setIntValue(defaultValue);
    prepareInputDialog(dialog, title, prompt);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.intValue();
}

std::optional<int> QtPrompts::chooseItem(const QString& title, const QString& prompt,
                                         const QStringList& items, int current)
{
    // With no items the upper bound for the starting row below would be -1, under its lower bound
    // 0, so the method answers as if cancelled.
    if (items.isEmpty())
        return std::nullopt;
    QDialog dialog(m_parent);
    dialog.setWindowTitle(title);
    auto* list = new QListWidget(&dialog);
    list->addItems(items);
    // An index outside the list selects the nearest row: with 5 items, 9 becomes 4 and -1 becomes
    // 0.
    list->setCurrentRow(qBound(0, current, int(items.size()) - 1));
    // The list keeps to its items' width, so a line is never cut off in the middle.
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 24);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(okText(), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(cancelText(), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Enter in the list reaches the dialog's default button; a double click chooses too.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(prompt, &dialog));
    layout->addWidget(list);
    layout->addWidget(buttons);
    // Puts the keyboard in the list from the start, so the arrow keys move the selection without a
    // click first.
    list->setFocus();
    // The row is checked too, because the dialog can be accepted while no row is current.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return std::nullopt;
    return list->currentRow();
}

std::optional<QString> QtPrompts::openFile(const QString& title, const QString& startDirectory,
                                           const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(m_parent, title, startDirectory, filter);
    // The static function reports a cancel as an empty path, which becomes nullopt here.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> QtPrompts::saveFile(const QString& title, const QString& startDirectory,
                                           const QString& filter, const QString& defaultSuffix)
{
    // The dialog's own question would look at the name as typed (a native dialog knows nothing
    // of the suffix), so the question is asked here, about the name the file gets.
    QFileDialog dialog(m_parent, title, startDirectory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QString ending = QLatin1Char('.') + defaultSuffix;
    // Runs until the officer cancels or a usable name is found. Answering No to the replace
    // question reopens the same dialog instead of giving up the save.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        QString path = dialog.selectedFiles().value(0);
        if (path.isEmpty())
            return std::nullopt;
        // With the suffix "pdf", "report" becomes "report.pdf", while "report.PDF" stays as typed
        // because case is ignored. An empty suffix adds nothing, not even the dot.
        if (!defaultSuffix.isEmpty() && !path.endsWith(ending, Qt::CaseInsensitive))
            path += ending;
        if (!QFileInfo::exists(path) ||
            askYesNo(titles::Question,
                     QStringLiteral("“%1”已经存在，是否替换？").arg(QFileInfo(path).fileName()),
                     PromptIcon::Question) == YesNo::Yes)
            return path;
        // The next round starts with the refused name, suffix included, so the officer can edit
        // it.
        dialog.selectFile(path);
    }
}

std::unique_ptr<WorkProgress> QtPrompts::startWork(const QString& caption)
{
    // The clock starts here, so the delay before the window appears counts from this call. The
    // caller owns the object, and destroying it removes the window.
    return std::make_unique<DialogWork>(m_parent, caption);
}
