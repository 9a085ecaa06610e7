/*
 * Shows the current loan on the main window and switches the widgets that show it on or off.
 * showLoanDisplay() copies prepared texts into the labels through a table that pairs each display
 * row with a field, then sets the rate line, the name and the two pictures. It does not alter
 * visibility, and setLoanDisplayVisible() does not alter contents, so a hidden display can be
 * filled and keeps its texts.
 */
#include "app/ui/loan_display_view.h"

#include "app/current_loan.h"
#include "app/ui/lookup_combo.h"
#include "app/ui/main_controls.h"
#include "app/ui/name_box.h"

#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <utility>

namespace {

// Scales to the area inside the label's frame: a 400 by 300 picture in a 100 by 100 area becomes
// 100 by 75. The box is cleared when there is no usable picture because it would otherwise go on
// showing the previous loan's photograph.
void showPicture(QLabel* box, const QByteArray& bytes)
{
    QPixmap picture;
    if (bytes.isEmpty() || !picture.loadFromData(bytes)) {
        box->clear();
        return;
    }
    const QSize room = box->contentsRect().size();
    box->setPixmap(picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

void showLoanDisplay(const MainControls& controls, const LoanDisplay& loan)
{
    // The table points at the loan's own strings, so no text is copied to build it, and each one
    // is named beside its row, so the order of the entries has no effect.
    const std::pair<DisplayRow, const QString*> rows[] = {
        {DisplayRow::Address, &loan.address},
        {DisplayRow::Account, &loan.account},
        {DisplayRow::Balance, &loan.balance},
        {DisplayRow::LoanDate, &loan.loanDate},
        {DisplayRow::DueDate, &loan.dueDate},
        {DisplayRow::Limitation, &loan.limitation},
        {DisplayRow::InterestPaid, &loan.interestPaid},
        {DisplayRow::SettledTo, &loan.interestLine},
        {DisplayRow::Class, &loan.loanClass},
        {DisplayRow::Remarks, &loan.remarks},
        {DisplayRow::Method, &loan.method},
        {DisplayRow::GuaranteeLimit, &loan.guaranteeLimit},
        {DisplayRow::Manager, &loan.manager},
        {DisplayRow::Purpose, &loan.purpose},
        {DisplayRow::Extension, &loan.extension},
        {DisplayRow::Industry, &loan.industry},
        {DisplayRow::Kind, &loan.kind},
        {DisplayRow::Nature, &loan.nature},
        {DisplayRow::ForeclosedAssets, &loan.foreclosedAssets},
        {DisplayRow::OverdueDays, &loan.overdueDays},
    };
    static_assert(std::size(rows) == kDisplayRowCount, "every row of the display is filled");
    for (const auto& [row, text] : rows) {
        QLabel* value = controls.value(row);
        value->setText(*text);
        // A value wider than its label is cut off; the whole text is there on hovering.
        value->setToolTip(*text);
    }
    controls.rateLine->setText(loan.rateLine);
    controls.nameBox->setText(loan.name);
    showPicture(controls.borrowerPicture, loan.borrowerPhoto);
    showPicture(controls.guarantorPicture, loan.guarantorPhoto);
}

void setLoanDisplayVisible(const MainControls& controls, bool visible)
{
    // Converting these pointers to QWidget* needs the complete widget classes, so forward
    // declarations cannot replace the includes above.
    QWidget* const single[] = {controls.nameLookup,      controls.accountLookup,
                               controls.phoneLookup,     controls.idLookup,
                               controls.nameBox,         controls.closeTreeButton,
                               controls.rateLine,        controls.picturesCaption,
                               controls.borrowerPicture, controls.guarantorPicture};
    for (QWidget* widget : single)
        widget->setVisible(visible);
    for (QLabel* caption : controls.lookupCaptions)
        caption->setVisible(visible);
    for (QLabel* caption : controls.captions)
        caption->setVisible(visible);
    for (QLabel* value : controls.values)
        value->setVisible(visible);
}
