/*
 * Lays out the range query's input by the code in RangeMode and hands back the typed texts
 * unparsed. The constructor builds every widget at a fixed place, then hides, moves or relabels
 * some of them for the code, so RangeMode has to be set before construction. Afterwards
 * eventFilter leads Enter from box to box, m_secondPair deciding whether the path ends after two
 * boxes or four, and moveToConfirm finishes it. The caller reads boxes() once the dialog is
 * accepted.
 */
#include "lists/ui/range_dialog.h"

#include "data/session.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kWidth = 425;
constexpr int kHeight = 224;
constexpr int kFirstRowTop = 36;
constexpr int kSecondRowTop = 92;
constexpr int kRowHeight = 26;
// With a second row the bound labels stand between the rows and serve both.
constexpr int kBetweenRowsTop = 65;
constexpr int kFromLeft = 76;
constexpr int kToLeft = 216;
constexpr int kBoxWidth = 130;

bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

RangeDialog::RangeDialog(Session& session, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("区间查找"));
    setFixedSize(kWidth, kHeight);

    m_prompt = new QLabel(this);
    m_prompt->setGeometry(20, 8, 385, 24);
    m_fromLabel = new QLabel(QStringLiteral("起"), this);
    m_fromLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_fromLabel->setGeometry(4, kFirstRowTop, kFromLeft - 10, kRowHeight);
    m_toLabel = new QLabel(QStringLiteral("止(含)"), this);
    m_toLabel->setGeometry(kToLeft + kBoxWidth + 6, kFirstRowTop, 72, kRowHeight);
    m_secondRow = new QLabel(QStringLiteral("并且请输入欲查贷款金额区间数"), this);
    // 36 + 26 + 3 puts the label at 65, and its height of 24 ends it at 89, just above the second
    // row at 92.
    m_secondRow->setGeometry(kFromLeft, kFirstRowTop + kRowHeight + 3, 270, 24);
    for (int i = 0; i < 4; ++i) {
        m_boxes[i] = new QLineEdit(this);
        // Even indexes go left and odd ones right, the first two in the upper row: index 3 lands
        // at 216, 92.
        m_boxes[i]->setGeometry(i % 2 == 0 ? kFromLeft : kToLeft,
                                i < 2 ? kFirstRowTop : kSecondRowTop, kBoxWidth, kRowHeight);
        m_boxes[i]->installEventFilter(this);
    }
    m_hint = new QLabel(QStringLiteral("日期格式请按20080808"), this);
    m_hint->setGeometry(kFromLeft, 132, 270, 22);
    m_confirm = new QPushButton(QStringLiteral("确定"), this);
    m_confirm->setGeometry((kWidth - 96) / 2, 168, 96, 34);
    // Keeps QDialog from picking this as its default button before moveToConfirm makes it one.
    m_confirm->setAutoDefault(false);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);

    const int code = session.RangeMode;
    m_secondPair = rangequeries::hasSecondPair(code);
    m_prompt->setText(rangequeries::prompt(code));
    m_hint->setVisible(rangequeries::firstPairKind(code) == rangequeries::BoxKind::Date);
    m_secondRow->setVisible(m_secondPair);
    m_boxes[2]->setVisible(m_secondPair);
    m_boxes[3]->setVisible(m_secondPair);
    if (m_secondPair) {
        m_fromLabel->move(m_fromLabel->x(), kBetweenRowsTop);
        m_toLabel->move(m_toLabel->x(), kBetweenRowsTop);
    }
    if (rangequeries::firstPairKind(code) == rangequeries::BoxKind::Days) {
        // The first box is the lower bound, exclusive, and the second the upper one, inclusive,
        // as in every range.
        m_fromLabel->setText(QStringLiteral("下限天数"));
        m_toLabel->setText(QStringLiteral("上限天数(含)"));
    }
    m_boxes[0]->setFocus();
}

rangequeries::Boxes RangeDialog::boxes() const
{
    return {m_boxes[0]->text(), m_boxes[1]->text(), m_boxes[2]->text(), m_boxes[3]->text()};
}

QLineEdit* RangeDialog::box(int number) const
{
    // The number must be 1 to 4 and is not checked here; box(3) is m_boxes[2], the first of the
    // second row.
    return m_boxes[number - 1];
}

bool RangeDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The boxes take Enter themselves, so that it moves along the boxes instead of reaching a
    // default button; an empty box keeps the focus.
    if (!isEnter(event))
        return QDialog::eventFilter(watched, event);
    // The cast holds because the constructor installs this filter on the four line edits only.
    const auto* box = static_cast<QLineEdit*>(watched);
    if (box->text().isEmpty())
        return true;
    // With one pair Enter goes 1, 2, button; with two pairs 1, 2, 3, 4, button.
    if (box == m_boxes[0])
        m_boxes[1]->setFocus();
    else if (box == m_boxes[1] && m_secondPair)
        m_boxes[2]->setFocus();
    else if (box == m_boxes[2])
        m_boxes[3]->setFocus();
    else
        moveToConfirm();
    return true;
}

void RangeDialog::moveToConfirm()
{
    // With autoDefault off, a focused button answers Enter only when it is the default.
    m_confirm->setDefault(true);
    m_confirm->setFocus();
}
