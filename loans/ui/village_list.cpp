/*
 * Ties the box's visibility to its popup, overriding only the closing.
 */
#include "loans/ui/village_list.h"

VillageList::VillageList(QWidget* parent) : QComboBox(parent) {}

void VillageList::hidePopup()
{
    QComboBox::hidePopup();
    hide();
}
