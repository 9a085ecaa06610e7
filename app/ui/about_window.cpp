/*
 * Shows a dialog with a fixed description of the program, its version, the data folder and a table
 * of shortcut keys. The table is gathered afresh from the menu's actions for each dialog:
 * shortcuts() keeps those with a key, sorts them and strips their captions, and the constructor
 * lays the result out as grid rows. The menu is only read here, and it must be complete before the
 * dialog is built, because later changes to it do not reach an open one.
 */
#include "app/ui/about_window.h"

#include "app/ui/main_menu.h"

#include <QAction>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kProgramDescription =
    QStringLiteral("Taliborn 是农村信用社信贷员管理贷款台帐的程序。\n\n"
                   "登记、修改、查找和删除贷款，按村名归类；归还本金、结付利息、登记催收，"
                   "并自动计算贷款的应收利息；按揭贷款的还款计划和分期还款；"
                   "列出清单、排序和查询，打印催收通知和还款证明；新年结转，"
                   "每日自动留底，U盘备份和按日恢复。\n\n"
                   "全部资料都保存在程序的资料文件夹里，请经常做好U盘备份。");

// A menu caption without its access key: "&X.计算器" reads "计算器".
QString plainCaption(const QString& caption)
{
    // The lazy match ends at the first dot, so later dots in a caption stay, and a caption that
    // does not begin with an access key comes back unchanged.
    static const QRegularExpression accessKey(QStringLiteral("^&.+?\\."));
    return QString(caption).remove(accessKey);
}

QLabel* selectableLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

QString programVersion()
{
    return QStringLiteral(TALIBORN_VERSION);
}

QList<QPair<QString, QString>> AboutWindow::shortcuts(const MainMenu& menu)
{
    std::vector<std::pair<QKeySequence, QString>> keys;
    for (MenuCommand command : menu.commands()) {
        const QAction* action = menu.action(command);
        if (!action->shortcut().isEmpty())
            keys.emplace_back(action->shortcut(), plainCaption(action->text()));
    }
    // Key codes put F2 before F10, where sorting by text would put F10 first. Only the first key
    // of each sequence counts, without its modifiers; the check above guarantees that there is
    // one.
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return a.first[0].key() < b.first[0].key(); });
    QList<QPair<QString, QString>> shown;
    for (const auto& [key, caption] : keys)
        shown.append({key.toString(QKeySequence::NativeText), caption});
    return shown;
}

AboutWindow::AboutWindow(const QString& dataDir, const MainMenu& menu, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("软件说明"));

    auto* details = new QFormLayout;
    details->addRow(QStringLiteral("版本:"), selectableLabel(programVersion()));
    details->addRow(QStringLiteral("资料文件夹:"),
                    selectableLabel(QDir::toNativeSeparators(dataDir)));
    auto* keys = new QGridLayout;
    keys->setHorizontalSpacing(16);
    keys->setVerticalSpacing(2);
    keys->setColumnStretch(1, 1);
    int row = 0;
    for (const auto& [key, caption] : shortcuts(menu)) {
        keys->addWidget(new QLabel(key), row, 0);
        // The row advances only here, after both cells are placed, so it ends on the first free
        // row, which the line about Alt then fills across both columns.
        keys->addWidget(new QLabel(caption), row++, 1);
    }
    keys->addWidget(new QLabel(QStringLiteral("Alt 加菜单上的字母: 打开该菜单")), row, 0, 1, 2);
    details->addRow(QStringLiteral("快捷键:"), keys);

    auto* closeButton = new QPushButton(QStringLiteral("关 闭"));
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    auto* description = selectableLabel(kProgramDescription);
    description->setMinimumWidth(420);
    layout->addWidget(description);
    layout->addSpacing(8);
    layout->addLayout(details);
    layout->addLayout(buttons);
}
