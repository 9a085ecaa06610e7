/*
 * Creates the widgets of the loan form at fixed pixel positions and returns pointers to those the
 * form works with later. A small helper makes each widget a direct child of the form, so the form
 * owns and deletes them and the pointers are good only while it lives. Order of creation matters,
 * because a sibling made later lies above the earlier ones. No signals are connected and no loan
 * data is filled in here; text limits come from the ledger's field definitions.
 */
#include "loans/ui/loan_form_controls.h"

#include "data/ledger.h"
#include "loans/loan_form_rules.h"
#include "loans/ui/date_box.h"
#include "loans/ui/gbk_length_validator.h"
#include "loans/ui/village_list.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

// Captions stand left of their box, ending a few pixels before it.
constexpr int kCaptionGap = 4;
// Equals the usual box height, so a caption given its box's top has its text level with the box.
constexpr int kCaptionHeight = 20;

class Placer
{
public:
    explicit Placer(QWidget* form) : m_form(form) {}

    // The form goes in as the last constructor argument, after args, so W needs a constructor that
    // takes its parent last, as in DateBox(true, form).
    template <typename W, typename... Args>
    W* make(int left, int top, int width, int height, Args&&... args)
    {
        auto* widget = new W(std::forward<Args>(args)..., m_form);
        widget->setGeometry(left, top, width, height);
        return widget;
    }

    // boxLeft is the left edge of the box, not of the caption. For a box at 124 and a width of 80
    // the label starts at 124 - 4 - 80 = 40 and ends at 120. Callers may drop the returned
    // pointer, since the form keeps the label.
    QLabel* caption(const QString& text, int boxLeft, int boxTop, int width)
    {
        auto* label = make<QLabel>(boxLeft - kCaptionGap - width, boxTop, width, kCaptionHeight);
        label->setText(text);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    }

    // An edit box for a text field of the ledger, taking no more than the field holds.
    QLineEdit* textBox(int field, int left, int top, int width, int height)
    {
        auto* box = make<QLineEdit>(left, top, width, height);
        // Field numbers count from 1 and the definitions from 0, so field must be at least 1. A
        // definition without a positive length falls back to a limit of 20.
        const int maxBytes = ledger::fieldDefs()[field - 1].maxLength;
        // setValidator does not take ownership; with the box as its parent the validator is
        // deleted along with it.
        box->setValidator(new GbkLengthValidator(maxBytes > 0 ? maxBytes : 20, box));
        return box;
    }

    QComboBox* list(const QStringList& items, int left, int top, int width, int height)
    {
        auto* combo = make<QComboBox>(left, top, width, height);
        combo->addItems(items);
        // Adding items to an empty combo box selects the first one, so the selection is cleared
        // after addItems. Otherwise the form would open with a choice nobody made.
        combo->setCurrentIndex(-1);
        return combo;
    }

    QPushButton* button(const QString& text, int left, int top, int width, int height)
    {
        auto* button = make<QPushButton>(left, top, width, height);
        button->setText(text);
        // Enter in a box must never press a button the officer did not reach.
        button->setAutoDefault(false);
        return button;
    }

private:
    QWidget* m_form;
};

} // namespace

LoanFormControls buildLoanFormControls(QWidget* form)
{
    Placer p(form);
    LoanFormControls c{};

    // Made first so that it lies beneath the controls it frames.
    c.frame = p.make<QGroupBox>(6, 0, 554, 400);
    c.frame->setTitle(QStringLiteral("客户资料"));

    constexpr int leftCaption = 80;
    constexpr int rightCaption = 80;

    p.caption(QStringLiteral("客 户 名 称"), 124, 17, leftCaption);
    c.name = p.textBox(ledger::名, 124, 17, 151, 20);
    p.caption(QStringLiteral("客 户 地 址"), 384, 17, rightCaption);
    c.address = p.textBox(ledger::址, 384, 17, 151, 20);
    c.villageButton = p.button(QStringLiteral(".."), 536, 14, 26, 28);
    c.villages = p.make<VillageList>(384, 36, 152, 24);
    // A child made before the form is shown appears along with it unless it is hidden explicitly.
    c.villages->hide();

    c.accountLabel = p.caption(QStringLiteral("会 计 科 目"), 124, 37, leftCaption);
    // Account and amount are plain boxes without the ledger's length limit, as is the rate further
    // down.
    c.account = p.make<QLineEdit>(124, 37, 152, 20);
    p.caption(QStringLiteral("借 款 金 额"), 384, 37, rightCaption);
    c.amount = p.make<QLineEdit>(384, 37, 151, 20);

    p.caption(QStringLiteral("借 款 日 期"), 124, 57, leftCaption);
    c.loanDate = p.make<DateBox>(124, 57, 135, 20, true);
    p.caption(QStringLiteral("到 期 日 期"), 384, 57, rightCaption);
    c.dueDate = p.make<DateBox>(384, 57, 135, 20, true);
    c.extensionLabel = p.caption(QStringLiteral("展 期 日 期"), 124, 77, leftCaption);
    c.extensionDate = p.make<DateBox>(124, 77, 135, 20, true);
    c.settledToLabel = p.caption(QStringLiteral("息 止 日 期"), 384, 77, rightCaption);
    c.settledTo = p.make<DateBox>(384, 77, 135, 20, true);
    p.caption(QStringLiteral("贷 款 时 效"), 124, 97, leftCaption);
    c.limitationDate = p.make<DateBox>(124, 97, 135, 20, false);
    p.caption(QStringLiteral("担 保 时 效"), 384, 97, rightCaption);
    c.guaranteeDate = p.make<DateBox>(384, 97, 135, 20, true);

    // Three captioned lists share this row, so caption widths are fitted to the gaps: the next
    // caption starts at 320 - 4 - 50 = 266, clear of this list, which ends at 169 + 88 = 257.
    p.caption(QStringLiteral("贷 款 形 态  (五级)"), 169, 137, 140);
    c.fiveClass = p.list(loanform::fiveClassItems(), 169, 137, 88, 20);
    p.caption(QStringLiteral("(四级)"), 320, 137, 50);
    c.fourClass = p.list(loanform::fourClassItems(), 320, 137, 72, 20);
    p.caption(QStringLiteral("按揭"), 461, 138, 40);
    c.mortgage = p.list(loanform::mortgageItems(), 461, 138, 74, 20);

    c.rateLabel = p.caption(QStringLiteral("原 始 利 率"), 109, 183, 76);
    c.rate = p.make<QLineEdit>(109, 183, 39, 20);
    // Stands after its box, which ends at 109 + 39 = 148, so it is made directly and not through
    // caption, which places text on the left.
    c.perMilleLabel = p.make<QLabel>(150, 183, 16, 20);
    c.perMilleLabel->setText(QStringLiteral("‰"));
    p.caption(QStringLiteral("利率表"), 264, 175, 44);
    // Takes up the same rectangle as the button made after it.
    c.rateTableHolder = p.make<QLineEdit>(264, 173, 81, 24);
    c.rateTableHolder->hide();
    c.rateTableButton = p.button(QString(), 264, 173, 81, 24);
    c.repaymentLabel = p.caption(QStringLiteral("还款方式"), 427, 179, 56);
    c.repaymentLabel->hide();
    c.repaymentMethod = p.list(loanform::repaymentMethodItems(), 427, 177, 110, 24);
    c.repaymentMethod->hide();

    p.caption(QStringLiteral("借 款 用 途"), 106, 221, leftCaption);
    c.purpose = p.textBox(ledger::用途, 106, 221, 152, 20);
    p.caption(QStringLiteral("客户相片"), 392, 211, 56);
    c.customerPhotoButton = p.button(QStringLiteral(".."), 392, 207, 26, 28);
    p.caption(QStringLiteral("担保相片"), 520, 211, 56);
    c.guarantorPhotoButton = p.button(QStringLiteral("..."), 520, 207, 26, 27);

    p.caption(QStringLiteral("贷 款 方 式"), 106, 250, leftCaption);
    c.method = p.textBox(ledger::式, 106, 250, 152, 20);
    // A 24-pixel list starts 2 pixels above its caption to keep the two level: 250 + 10 and 248 +
    // 12 both centre on 260.
    p.caption(QStringLiteral("客 户 性 质"), 384, 250, rightCaption);
    c.nature = p.list(loanform::natureItems(), 384, 248, 151, 24);
    p.caption(QStringLiteral("贷 款 种 类"), 106, 282, leftCaption);
    c.kind = p.textBox(ledger::种, 106, 282, 152, 20);
    p.caption(QStringLiteral("所 属 行 业"), 384, 283, rightCaption);
    c.industry = p.textBox(ledger::行, 384, 283, 151, 20);
    p.caption(QStringLiteral("抵 债 资 产"), 106, 312, leftCaption);
    c.assets = p.textBox(ledger::产, 106, 312, 152, 20);
    p.caption(QStringLiteral("客 户 经 理"), 384, 313, rightCaption);
    c.manager = p.textBox(ledger::管, 384, 313, 152, 20);
    p.caption(QStringLiteral("其 他 备 注"), 106, 342, leftCaption);
    c.remarks = p.textBox(ledger::备2, 106, 342, 430, 20);
    c.idLabel = p.caption(QStringLiteral("身 份 证 号"), 106, 374, leftCaption);
    c.idNumber = p.textBox(ledger::身号, 106, 374, 152, 20);
    c.phoneLabel = p.caption(QStringLiteral("电 话 号 码"), 384, 373, rightCaption);
    c.phone = p.textBox(ledger::电话, 384, 373, 152, 20);

    c.help = p.make<QLabel>(108, 411, 392, 72);
    c.help->setWordWrap(true);
    c.help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    c.searchButton = p.button(QStringLiteral("查    呀"), 36, 457, 64, 32);
    c.backButton = p.button(QStringLiteral("回主窗口"), 36, 489, 64, 40);
    // The three confirm buttons share one rectangle and none is hidden here. While all are visible
    // the delete button, made last, covers the other two, so the form must leave visible just the
    // one its mode needs.
    c.addButton = p.button(QStringLiteral("确认添加"), 102, 489, 64, 40);
    c.modifyButton = p.button(QStringLiteral("确认修改"), 102, 489, 64, 40);
    c.deleteButton = p.button(QStringLiteral("确认删除"), 102, 489, 64, 40);
    c.previousButton = p.button(QStringLiteral("前一户"), 284, 492, 87, 24);
    c.nextButton = p.button(QStringLiteral("后一户"), 371, 492, 89, 24);

    // Created last so that it opens above the boxes it drops under.
    c.calendar = p.make<QCalendarWidget>(184, 392, 240, 144);
    c.calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    // Locale and header format both affect the minimum size hint, so they are set before it is
    // taken below.
    c.calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The design size is too small for six weeks in the program's font; the calendar never
    // shrinks below what shows a whole month.
    c.calendar->setMinimumSize(c.calendar->minimumSizeHint());
    c.calendar->hide();
    return c;
}
