#pragma once

#include <QString>
#include <QVariant>

// A ledger field's value in the form the main window shows it to the officer, for every window
// that shows a loan's values outside the display itself (the trail of its changes): amounts of
// money with thousands separators ("12,345.5"), a rate as a 32-bit real ("5.1"), an account
// number or other whole number in decimal, a date as its day ("2012年3月5日") and a date never set
// as the empty text, texts as stored. A photograph has no text.
namespace ledgerdisplay {

QString valueText(int field, const QVariant& value);

} // namespace ledgerdisplay
