#pragma once

#include <QString>

class QComboBox;

// Selecting a text in a drop-down list: the first item that begins with the text, ignoring case.
// An empty text therefore selects the first item; a text that begins no item leaves the
// selection as it was.
void selectPrefixed(QComboBox* list, const QString& text);

// The Up key of the classification lists: the previous item when the selected index is above 0,
// otherwise the next one (from the first item the second, from no selection the first).
void selectForUpKey(QComboBox* list);

// Lets the list drop down about height pixels.
void setDropDownHeight(QComboBox* list, int height);
