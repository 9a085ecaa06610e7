/*
 * Builds the dialog for changing many loans at once and hands each request to the batch code. A
 * click on one of the three buttons turns the current box texts into a batch::Change, which
 * apply() runs against the session. Success closes the dialog as accepted, which its opener takes
 * as the sign to refresh the display.
 */
#include "maintenance/ui/batch_modify_dialog.h"

#include "platform/ui/proportional_layout.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 250;

QLabel* addLabel(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(geometry);
    return label;
}

QComboBox* addList(QWidget* parent, const QStringList& items, const QRect& geometry)
{
    auto* list = new QComboBox(parent);
    list->addItems(items);
    // Filling an empty combo box selects its first item; -1 takes that back, so currentText() is
    // empty until the officer picks a class.
    list->setCurrentIndex(-1);
    list->setGeometry(geometry);
    return list;
}

QPushButton* addButton(QWidget* parent, const QRect& geometry)
{
    auto* button = new QPushButton(QStringLiteral("确定"), parent);
    button->setGeometry(geometry);
    // Enter in a box runs nothing: each change touches many loans, so it takes a click.
    button->setAutoDefault(false);
    return button;
}

} // namespace

BatchModifyDialog::BatchModifyDialog(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setWindowTitle(QStringLiteral("多笔修改"));
    resize(kWidth, kHeight);

    // Every control is a child of the dialog itself, so that the proportional layout scales
    // them all; the group boxes are drawn behind them.
    (new QGroupBox(this))->setGeometry(8, 5, 360, 56);
    (new QGroupBox(this))->setGeometry(3, 92, 368, 88);

    addLabel(this, QStringLiteral("管户员"), QRect(20, 21, 72, 24));
    m_oldManager = new QLineEdit(this);
    m_oldManager->setGeometry(96, 21, 72, 24);
    addLabel(this, QStringLiteral("修改为"), QRect(172, 21, 56, 24));
    m_newManager = new QLineEdit(this);
    m_newManager->setGeometry(232, 21, 72, 24);
    m_managerButton = addButton(this, QRect(320, 21, 40, 24));

    addLabel(this, QStringLiteral("四级形态"), QRect(8, 128, 60, 20));
    // This one list selects the loans for both class buttons below; each button pairs it with its
    // own new-class list.
    m_fourLevel = addList(this, batch::FourLevelClasses, QRect(72, 128, 64, 20));
    addLabel(this, QStringLiteral("修改为四级形态"), QRect(140, 112, 104, 20));
    m_newFourLevel = addList(this, batch::FourLevelClasses, QRect(248, 112, 56, 20));
    m_fourLevelButton = addButton(this, QRect(320, 112, 40, 24));
    addLabel(this, QStringLiteral("修改为五级形态"), QRect(140, 144, 104, 20));
    m_newFiveLevel = addList(this, batch::FiveLevelClasses, QRect(248, 144, 56, 20));
    m_fiveLevelButton = addButton(this, QRect(320, 144, 40, 24));

    connect(m_managerButton, &QPushButton::clicked, this,
            [this] { apply(batch::managerChange(m_oldManager->text(), m_newManager->text())); });
    connect(m_fourLevelButton, &QPushButton::clicked, this, [this] {
        apply(batch::fourLevelChange(m_fourLevel->currentText(), m_newFourLevel->currentText()));
    });
    connect(m_fiveLevelButton, &QPushButton::clicked, this, [this] {
        apply(batch::fiveLevelChange(m_fourLevel->currentText(), m_newFiveLevel->currentText()));
    });

    m_layout = new ProportionalLayout(this);
    // Runs after resize() and after each control has its place, so the proportions captured are
    // those of the 380 × 250 design.
    m_layout->capture(this);
    m_oldManager->setFocus();
}

// Called by the three button handlers. When the run returns false nothing here closes the dialog
// or clears a box, so the officer can correct the texts and click again.
void BatchModifyDialog::apply(const batch::Change& change)
{
    if (batch::runBatchModification(m_session, change))
        accept();
}
