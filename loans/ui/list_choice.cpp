/*
 * Helpers that choose an item of a combo box or size its popup, working through the box's current
 * index and row height.
 */
#include "loans/ui/list_choice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <algorithm>

void selectPrefixed(QComboBox* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            list->setCurrentIndex(i);
            return;
        }
    }
}

void selectForUpKey(QComboBox* list)
{
    const int index = list->currentIndex();
    const int target = index > 0 ? index - 1 : index + 1;
    // In a list of one item the target is 1, which is out of range, so nothing changes.
    if (target < list->count())
        list->setCurrentIndex(target);
}

void setDropDownHeight(QComboBox* list, int height)
{
    // An empty list has no row to measure, so the font's height plus 4 stands in. A height of 300
    // with rows of 20 shows 15.
    const int rowHeight =
        std::max(1, list->view()->sizeHintForRow(0) > 0 ? list->view()->sizeHintForRow(0)
                                                        : list->fontMetrics().height() + 4);
    list->setMaxVisibleItems(std::max(1, height / rowHeight));
}
