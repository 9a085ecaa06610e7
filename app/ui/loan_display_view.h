#pragma once

struct LoanDisplay;
struct MainControls;

// Puts the loan's texts into the display's value labels, the rate line and the name box, and its
// photographs into the two picture boxes, scaled to fit with their proportions kept. A photograph
// that is missing or unreadable leaves its box empty.
void showLoanDisplay(const MainControls& controls, const LoanDisplay& loan);

// Shows or hides everything that belongs to the current loan: the static captions, the value
// labels, the name box, the four lookups and their captions, the picture boxes with their
// caption, the rate line and the tree's closing button "＾".
void setLoanDisplayVisible(const MainControls& controls, bool visible);
