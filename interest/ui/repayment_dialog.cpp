/*
 * Collects the four entries of a repayment as text, hands them to postRepayment and closes if the
 * outcome calls for it. FormMode decides the heading, the pre-filled values and the first focus,
 * so the caller must set it before constructing the dialog. The session's hand-over values are
 * shared with the calculators: the mortgage amounts are cleared as the dialog opens, the segment
 * amounts at each posting.
 */
#include "interest/ui/repayment_dialog.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "platform/clock.h"
#include "platform/ui/geometry_keeper.h"
#include "platform/ui/proportional_layout.h"
#include "platform/window_geometry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The dialog is laid out at its default size; the proportional layout scales from there.
constexpr int kWidth = 585;
constexpr int kHeight = 446;
constexpr int kLabelLeft = 30;
constexpr int kLabelWidth = 198;
constexpr int kBoxLeft = 240;
constexpr int kBoxWidth = 300;
constexpr int kRowTop = 92;
constexpr int kRowStep = 46;
constexpr int kRowHeight = 30;

// Modes other than 88 and 77, the hand-over modes 9991 and 9291 among them, get the repayment
// heading.
QString headingText(int formMode, const QString& name)
{
    switch (formMode) {
    case 88:
        return name + QStringLiteral("开始结息喽");
    case 77:
        return QStringLiteral("你真的去催过") + name + QStringLiteral("吗?");
    default:
        return name + QStringLiteral("开始还款喽");
    }
}

// An amount no greater than the tolerance, negative ones included, gives an empty text, so its box
// looks unfilled instead of holding a zero.
QString amountText(double amount)
{
    return amount > kTolerance ? numberText(amount) : QString();
}

} // namespace

RepaymentDialog::RepaymentDialog(Session& session, ReceiptPrinter* printer, QWidget* parent)
    : QDialog(parent), m_session(session), m_printer(printer)
{
    setWindowTitle(QString());
    setModal(true);
    buildControls();

    m_limitationFlag = limitationFlag(session.store(), session.clock().now());
    // Needs the boxes from buildControls and the FormMode the dialog was opened with.
    takeHandOver();

    // The box that takes the focus is also the connection's context object, so the lambda cannot
    // run once that box is gone.
    connect(m_principal, &QLineEdit::returnPressed, m_interest, [this] { m_interest->setFocus(); });
    connect(m_interest, &QLineEdit::returnPressed, m_collection,
            [this] { m_collection->setFocus(); });
    connect(m_collection, &QLineEdit::returnPressed, m_settledTo,
            [this] { m_settledTo->setFocus(); });
    connect(m_settledTo, &QLineEdit::returnPressed, this, &RepaymentDialog::post);
    connect(m_confirm, &QPushButton::clicked, this, &RepaymentDialog::post);

    // The hand-over modes fall under default: the officer starts at the pre-filled principal and
    // can go through the values with Enter.
    switch (session.FormMode) {
    case 88:
        m_interest->setFocus();
        break;
    case 77:
        m_collection->setFocus();
        break;
    default:
        m_principal->setFocus();
        break;
    }

    auto* layout = new ProportionalLayout(this);
    // The capture must find every control at its default place. Restoring the remembered size
    // comes after it, so that this size already scales the controls.
    layout->capture(this);
    auto* keeper = new GeometryKeeper(this, session.dataDir().path(filenames::WindowGeometry),
                                      windows::repayment(), /*skipWhenMinimised=*/false, this);
    keeper->restore();
}

void RepaymentDialog::buildControls()
{
    resize(kWidth, kHeight);

    m_heading =
        new QLabel(headingText(m_session.FormMode, m_session.store().text(ledger::名)), this);
    // The name comes from the ledger; with QLabel's automatic detection, a name containing markup
    // characters could be shown as rich text.
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = m_heading->font();
    headingFont.setPointSize(headingFont.pointSize() + 7);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_heading->setGeometry(kLabelLeft, 22, kWidth - 2 * kLabelLeft, 46);

    const QString labels[] = {QStringLiteral("还本"), QStringLiteral("结息"),
                              QStringLiteral("催收日或协议最后还款日期"),
                              QStringLiteral("利息结止日期")};
    // Addresses of the members, so that the loop can create each box and store it in its member.
    // The order must match the labels. Row 2, the collection date, is placed at 92 + 2 × 46 = 184.
    QLineEdit** boxes[] = {&m_principal, &m_interest, &m_collection, &m_settledTo};
    for (int row = 0; row < 4; ++row) {
        const int top = kRowTop + row * kRowStep;
        auto* label = new QLabel(labels[row], this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(kLabelLeft, top, kLabelWidth, kRowHeight);
        *boxes[row] = new QLineEdit(this);
        (*boxes[row])->setGeometry(kBoxLeft, top, kBoxWidth, kRowHeight);
        label->setBuddy(*boxes[row]);
    }

    // Stands under the two date boxes it speaks of.
    auto* limitationNote =
        new QLabel(QStringLiteral("还本、结息、催收时系统自动将时效增加两年"), this);
    limitationNote->setTextFormat(Qt::PlainText);
    limitationNote->setStyleSheet(QStringLiteral("color: #a00000;"));
    // The last row of boxes ends at 92 + 3 × 46 + 30 = 260 and the note starts at 92 + 4 × 46 − 8
    // = 268, leaving 8 pixels between them.
    limitationNote->setGeometry(kBoxLeft, kRowTop + 4 * kRowStep - 8, kWidth - kBoxLeft - 20, 24);

    auto* help = new QLabel(QStringLiteral("  日期请按\"20080808\"格式填写。一路回车记账结束."
                                           "如果贷款还清请不要急于删除此户,"
                                           "待新年结转时系统会自动清除"),
                            this);
    help->setTextFormat(Qt::PlainText);
    help->setWordWrap(true);
    help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    help->setGeometry(kLabelLeft, 300, kWidth - 2 * kLabelLeft, 56);

    m_confirm = new QPushButton(QStringLiteral("确定"), this);
    // Enter in a box belongs to the chain of boxes, not to a default button.
    m_confirm->setAutoDefault(false);
    m_confirm->setDefault(false);
    m_confirm->setGeometry((kWidth - 120) / 2, 374, 120, 38);
}

void RepaymentDialog::takeHandOver()
{
    HandOver& handOver = m_session.handOver;
    if (m_session.FormMode == 9991) {
        m_principal->setText(numberText(handOver.segmentPrincipal));
        // The handed-over interest is cut to two decimals here: 12.3456 becomes 12.35.
        m_interest->setText(numberText(roundTo(handOver.segmentInterest, 2)));
        m_settledTo->setText(dateOnlyText(handOver.segmentSettledTo));
    } else if (m_session.FormMode == 9291) {
        m_principal->setText(amountText(handOver.mortgagePrincipal));
        m_interest->setText(amountText(handOver.mortgageInterest));
        m_settledTo->setText(handOver.mortgageDateText);
    }
    // Cleared in every mode, after the boxes have taken them, so that a later opening does not
    // fill in the amounts of an earlier loan.
    handOver.mortgagePrincipal = 0.0;
    handOver.mortgageInterest = 0.0;
}

void RepaymentDialog::post()
{
    // Cleared whatever the outcome will be. Nothing is lost by a refusal, because the amounts are
    // in the boxes by now and a second attempt reads them from there.
    m_session.handOver.segmentPrincipal = 0.0;
    m_session.handOver.segmentInterest = 0.0;
    m_outcome = postRepayment(
        m_session,
        {m_principal->text(), m_interest->text(), m_collection->text(), m_settledTo->text()},
        m_limitationFlag, m_printer);
    // The outcome is stored before closing, so the caller can still ask for it after exec() has
    // returned.
    if (closesDialog(*m_outcome))
        accept();
}
