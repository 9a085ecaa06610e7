/*
 * Creates the main window's widgets in one pass and hands them back as plain pointers. Each
 * position is given in design coordinates and goes through a Placer, which fits the vertical ones
 * to the background's present height and leaves the horizontal ones alone. The background is the
 * Qt parent of the widgets and owns them, so the pointers are good only as long as it lives.
 * Creation order matters, because a later sibling lies in front of an earlier one.
 */
#include "app/ui/main_controls.h"

#include "app/ui/lookup_combo.h"
#include "app/ui/name_box.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

namespace {

// The controls are drawn on a background of this size; a background of another height (the menu
// bar's height depends on the font) stretches the drawing vertically.
constexpr int kDesignWidth = 858;
constexpr int kDesignHeight = 565;

constexpr int kMargin = 8;
constexpr int kLookupTop = 6;
constexpr int kRowHeight = 24;
constexpr int kNameTop = 38;
constexpr int kNameHeight = 28;
constexpr int kDisplayTop = 76;
constexpr int kRowPitch = 24;
// Twenty rows make two columns of ten. The row count must stay even: with 21 the half would still
// be 10, and row 20 would land on the right column's first row, since 20 % 10 is 0.
constexpr int kRowsPerColumn = kDisplayRowCount / 2;
constexpr int kCaptionWidth = 76;
constexpr int kLeftValueWidth = 336;
// 8 + 76 + 336 + 14 = 434, which is 14 pixels past the end of the left values.
constexpr int kRightColumnLeft = kMargin + kCaptionWidth + kLeftValueWidth + 14;
constexpr int kRightValueWidth = 140;
// 434 + 76 + 140 + 10 = 660, which leaves 858 - 8 - 660 = 190 pixels for the pictures.
constexpr int kPicturesLeft = kRightColumnLeft + kCaptionWidth + kRightValueWidth + 10;
// 76 + 10 * 24 + 10 = 326. The text box keeps its bottom edge at 557, so taller or additional rows
// make it shorter.
constexpr int kTextBoxTop = kDisplayTop + kRowsPerColumn * kRowPitch + 10;

class Placer
{
public:
    // The height is read once, so the background must have its size before the Placer is made. A
    // height of 0 falls back to the design height, which means no stretching.
    explicit Placer(QWidget* background)
        : m_background(background),
          m_height(background->height() > 0 ? background->height() : kDesignHeight)
    {
    }

    // Scales the top and bottom edges instead of the height, so that edges which meet in the
    // design still meet after integer division. On a background 600 high, top 76 and height 21
    // give y = 45600 / 565 = 80 and bottom = 58200 / 565 = 103, so the widget is 23 high.
    template <typename W> W* make(int left, int top, int width, int height)
    {
        auto* widget = new W(m_background);
        const int y = top * m_height / kDesignHeight;
        const int bottom = (top + height) * m_height / kDesignHeight;
        widget->setGeometry(left, y, width, bottom - y);
        return widget;
    }

private:
    QWidget* m_background;
    int m_height;
};

QLabel* makeLabel(Placer& placer, const QString& text, int left, int top, int width, int height)
{
    auto* label = placer.make<QLabel>(left, top, width, height);
    label->setText(text);
    return label;
}

// A value of the display: a sunken white field, so that an empty one still shows where it is.
QLabel* makeValue(Placer& placer, int left, int top, int width, int height)
{
    auto* label = placer.make<QLabel>(left, top, width, height);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The role only picks the colour; without the automatic fill below the label would not paint
    // it.
    label->setBackgroundRole(QPalette::Base);
    label->setAutoFillBackground(true);
    label->setIndent(3);
    return label;
}

// Each button made here gets the same place, from 858 - 8 - 104 = 746 on, just past the last
// lookup, which ends at 742. Only one can be seen at a time.
QPushButton* makeReminderButton(Placer& placer, const QString& text)
{
    constexpr int width = 104;
    auto* button = placer.make<QPushButton>(kDesignWidth - kMargin - width, 4, width, 28);
    button->setText(text);
    button->hide();
    return button;
}

// Used for the village tree and for the list view. Uniform row heights let the view measure one
// row and apply it to the rest, so the rows of the model must be equally high. The explicit hide()
// holds even when the window is shown; the view appears only after its own show().
QTreeView* makeTree(Placer& placer, int left, int top, int width, int height)
{
    auto* tree = placer.make<QTreeView>(left, top, width, height);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setUniformRowHeights(true);
    tree->hide();
    return tree;
}

} // namespace

QString displayCaption(DisplayRow row)
{
    // Listed in the order of DisplayRow, which is the index: DisplayRow::Method is 10 and gives "贷
    // 款 方 式". A new row needs its caption at the same position; one left out at the end would be
    // an empty string.
    static const QString captions[kDisplayRowCount] = {
        QStringLiteral("客 户 地 址 "), QStringLiteral("科 目 帐 号"),
        QStringLiteral("贷 款 余 额"),  QStringLiteral("贷 款 日 期"),
        QStringLiteral("到 期 日 期"),  QStringLiteral("诉 讼 时 效"),
        QStringLiteral("累 计 结 息"),  QStringLiteral("息 结 止 日"),
        QStringLiteral("贷 款 形 态"),  QStringLiteral("附 加 备 注"),
        QStringLiteral("贷 款 方 式"),  QStringLiteral("担 保 时 效"),
        QStringLiteral("客 户 经 理"),  QStringLiteral("贷 款 用 途"),
        QStringLiteral("展 期 日 期"),  QStringLiteral("所 属 行 业"),
        QStringLiteral("贷 款 种 类"),  QStringLiteral("客 户 性 质"),
        QStringLiteral("抵 债 资 产"),  QStringLiteral("逾 期 天 数"),
    };
    return captions[int(row)];
}

// Call it before the background is shown: Qt does not show a child added to a visible parent until
// the child is told to show.
MainControls buildMainControls(QWidget* background)
{
    MainControls c;
    Placer placer(background);

    // The lookups along the top, each after its caption.
    struct Lookup
    {
        LookupCombo** combo;
        QString caption;
        int captionWidth;
        int width;
    };
    // Each entry points at the field of c to fill in. The order must match lookupCaptions, and
    // there may be no more entries than that array holds.
    const Lookup lookups[] = {
        {&c.nameLookup, QStringLiteral("客户名称"), 56, 118},
        {&c.accountLookup, QStringLiteral("帐号"), 30, 150},
        {&c.phoneLookup, QStringLiteral("电话"), 30, 112},
        {&c.idLookup, QStringLiteral("证件号"), 42, 166},
    };
    // Runs from left to right: the first caption is at 8, its box at 64, and the next caption at
    // 64 + 118 + 10 = 192. Widening one lookup shifts those after it towards the reminder buttons.
    int x = kMargin;
    for (std::size_t i = 0; i < std::size(lookups); ++i) {
        const Lookup& lookup = lookups[i];
        c.lookupCaptions[i] =
            makeLabel(placer, lookup.caption, x, kLookupTop, lookup.captionWidth, kRowHeight);
        x += lookup.captionWidth;
        *lookup.combo = placer.make<LookupCombo>(x, kLookupTop, lookup.width, kRowHeight);
        x += lookup.width + 10;
    }

    c.firstReminderButton = makeReminderButton(placer, QStringLiteral("知 道 了"));
    c.secondReminderButton = makeReminderButton(placer, QStringLiteral("知道了"));
    c.thirdReminderButton = makeReminderButton(placer, QStringLiteral("好 烦 耶"));
    c.lastReminderButton = makeReminderButton(placer, QStringLiteral("我知道啦"));
    c.nextPageButton = makeReminderButton(placer, QStringLiteral("下 一 页"));

    // The name box with its spinner, the tree's closing button, and the rate line at the right.
    constexpr int nameWidth = kCaptionWidth + 170;
    c.nameBox = placer.make<NameBox>(kMargin, kNameTop, nameWidth, kNameHeight);
    QFont nameFont = c.nameBox->edit()->font();
    nameFont.setPointSize(nameFont.pointSize() + 3);
    nameFont.setBold(true);
    c.nameBox->edit()->setFont(nameFont);
    c.closeTreeButton =
        placer.make<QToolButton>(kMargin + nameWidth + 4, kNameTop + 2, 24, kNameHeight - 4);
    c.closeTreeButton->setText(QStringLiteral("＾"));
    // Clicking the button leaves the keyboard focus where it was.
    c.closeTreeButton->setFocusPolicy(Qt::NoFocus);
    c.rateLine = makeLabel(placer, QString(), kRightColumnLeft, kNameTop + 2,
                           kDesignWidth - kMargin - kRightColumnLeft, kNameHeight - 4);
    c.rateLine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Behind the right column, so that its labels stay in front when it is shown.
    constexpr int rightColumnWidth = kCaptionWidth + kRightValueWidth;
    c.rightTextBox =
        placer.make<QPlainTextEdit>(kRightColumnLeft - 4, kDisplayTop - 4, rightColumnWidth + 8,
                                    kRowsPerColumn * kRowPitch + 4);
    c.rightTextBox->setReadOnly(true);
    c.rightTextBox->setFocusPolicy(Qt::NoFocus);
    c.rightTextBox->hide();

    // The display: two columns of captions and values.
    for (int i = 0; i < kDisplayRowCount; ++i) {
        const bool left = i < kRowsPerColumn;
        const int columnLeft = left ? kMargin : kRightColumnLeft;
        const int valueWidth = left ? kLeftValueWidth : kRightValueWidth;
        // Row 13, for example, is in the right column at 76 + (13 % 10) * 24 = 148.
        const int top = kDisplayTop + (i % kRowsPerColumn) * kRowPitch;
        c.captions[std::size_t(i)] = makeLabel(placer, displayCaption(DisplayRow(i)), columnLeft,
                                               top, kCaptionWidth, kRowPitch - 3);
        c.values[std::size_t(i)] =
            makeValue(placer, columnLeft + kCaptionWidth, top, valueWidth, kRowPitch - 3);
    }

    // The two photographs at the right, side by side under their common caption.
    constexpr int picturesWidth = kDesignWidth - kMargin - kPicturesLeft;
    // (190 - 6) / 2 = 92, so the second picture starts at 660 + 92 + 6 = 758 and ends at 850,
    // right at the margin.
    constexpr int pictureWidth = (picturesWidth - 6) / 2;
    c.picturesCaption = makeLabel(placer, QStringLiteral("借款人相片           担保人相片"),
                                  kPicturesLeft, kDisplayTop, picturesWidth, kRowPitch - 3);
    c.picturesCaption->setAlignment(Qt::AlignCenter);
    const int pictureTop = kDisplayTop + kRowPitch;
    const int pictureHeight = (kRowsPerColumn - 1) * kRowPitch - 3;
    for (QLabel** picture : {&c.borrowerPicture, &c.guarantorPicture}) {
        const int left =
            picture == &c.borrowerPicture ? kPicturesLeft : kPicturesLeft + pictureWidth + 6;
        *picture = placer.make<QLabel>(left, pictureTop, pictureWidth, pictureHeight);
        (*picture)->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        (*picture)->setAlignment(Qt::AlignCenter);
    }

    c.textBox = placer.make<QPlainTextEdit>(kMargin, kTextBoxTop, kDesignWidth - 2 * kMargin,
                                            kDesignHeight - kMargin - kTextBoxTop);

    // Hidden until needed: the tree drops down under the name box over the display; the list
    // view stands at the right (its size follows the window).
    c.villageTree = makeTree(placer, kMargin, kNameTop + kNameHeight, nameWidth + 28, 400);
    c.villageTree->setHeaderHidden(true);
    c.listView = makeTree(placer, kDesignWidth - kMargin - 352, kNameTop, 352, 453);
    c.listView->setRootIsDecorated(false);
    c.listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    return c;
}
