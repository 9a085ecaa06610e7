#include "app/ui/lookup_combo.h"

#include <QAbstractItemView>
#include <algorithm>

LookupCombo::LookupCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void LookupCombo::setDropDownHeight(int pixels)
{
    m_dropDownHeight = pixels;
}

void LookupCombo::showPopup()
{
    // The toolkit sizes the list by a count of rows; ask for enough rows to fill the height and
    // then cut the list to it.
    const int rowHeight =
        std::max(1, count() > 0 ? view()->sizeHintForRow(0) : fontMetrics().height());
    setMaxVisibleItems(std::max(1, m_dropDownHeight / rowHeight));
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    if (popup != window() && popup->height() > m_dropDownHeight)
        popup->resize(popup->width(), m_dropDownHeight);
}
