/*
 * Lays out the numbered check boxes and the button at fixed places on a small form, then lets a
 * proportional layout and a geometry keeper fit that form to the remembered window size. The boxes
 * are kept by number, so choice() can report them in caption order wherever they stand on the
 * form. The dialog lists nothing itself: the button emits confirmed() and leaves the dialog open
 * for whoever is connected to it.
 */
#include "lists/ui/custom_list_dialog.h"

#include "data/data_dir.h"
#include "data/session.h"
#include "platform/ui/geometry_keeper.h"
#include "platform/ui/proportional_layout.h"
#include "platform/window_geometry.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

// The form the controls are placed in; the proportional layout scales them to the remembered
// window size.
constexpr int kFormWidth = 438;
constexpr int kFormHeight = 240;
constexpr int kLeft = 16;
constexpr int kTop = 14;
constexpr int kColumnStep = 106;
constexpr int kRowStep = 36;
constexpr int kBoxWidth = 100;
constexpr int kBoxHeight = 24;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 30;

// Box numbers down each of the four columns, top to bottom; the button ends the fourth.
constexpr int kColumns[4][6] = {
    {1, 21, 11, 4, 5, 6},
    {2, 7, 8, 9, 19, 12},
    {3, 20, 15, 16, 17, 18},
    {13, 14, 10, 22, 0, 0},
};

} // namespace

CustomListDialog::CustomListDialog(Session& session, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("自选清单"));
    resize(kFormWidth, kFormHeight);

    const QStringList& captions = standardlists::customColumnCaptions();
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 6; ++row) {
            // Numbers count from 1 and 0 marks an empty place. Box 21, in column 0 and row 1,
            // stands at x 16 and y 14 + 36 = 50, and takes caption 20 and slot 20 of m_boxes.
            const int number = kColumns[column][row];
            if (number == 0)
                continue;
            auto* checkBox = new QCheckBox(captions.at(number - 1), this);
            checkBox->setGeometry(kLeft + column * kColumnStep, kTop + row * kRowStep, kBoxWidth,
                                  kBoxHeight);
            checkBox->setChecked(true);
            if (number <= standardlists::kAlwaysListedColumns)
                checkBox->setEnabled(false);
            m_boxes[size_t(number - 1)] = checkBox;
        }
    }

    m_confirm = new QPushButton(QStringLiteral("确定"), this);
    // Centred on the last two rows of boxes, under the fourth column.
    m_confirm->setGeometry(kLeft + 3 * kColumnStep,
                           kTop + 4 * kRowStep + (kRowStep + kBoxHeight - kButtonHeight) / 2,
                           kButtonWidth, kButtonHeight);
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &CustomListDialog::confirmed);

    // The order matters: capture() needs the controls in their places on the unscaled form, and
    // restore() may resize the window, so it comes last.
    m_layout = new ProportionalLayout(this);
    m_layout->capture(this);
    m_geometry = new GeometryKeeper(this, session.dataDir().path(filenames::WindowGeometry),
                                    windows::customList(), false, this);
    m_geometry->restore();
}

CustomListDialog::~CustomListDialog() = default;

standardlists::CustomChoice CustomListDialog::choice() const
{
    // Slot i answers for box i + 1. Disabled boxes stay checked, so the columns that are always
    // listed are in every choice.
    standardlists::CustomChoice checked{};
    for (size_t i = 0; i < m_boxes.size(); ++i)
        checked[i] = m_boxes[i]->isChecked();
    return checked;
}
