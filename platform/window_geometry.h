#pragma once

#include <QString>

// A remembered window's place on the screen in whole pixels: left and top of the window (its
// frame), width and height of its inside, as the window's move() and resize() take them.
struct WindowGeometry
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

inline bool operator==(const WindowGeometry& a, const WindowGeometry& b)
{
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}
inline bool operator!=(const WindowGeometry& a, const WindowGeometry& b)
{
    return !(a == b);
}

// The windows whose geometry "peizi.ini" remembers. Each value lives in its own section, named by
// the window's prefix and a letter ("z" left, "d" top, "k" width, "g" height), under the key
// prefix + "." + the same letter: section "q窗口1z", key "q窗口1.z".
namespace windows {

struct Remembered
{
    QString prefix;
    WindowGeometry defaults;
};

const Remembered& main();
const Remembered& repayment();
const Remembered& loanForm();
const Remembered& resultList();
const Remembered& segmentCalculator();
const Remembered& mortgageCalculator();
const Remembered& loanNotes();
const Remembered& customList();

} // namespace windows

// Reads the window's four values. A missing key (or file) gives that value's default. A present
// value reads as its leading whole number: an optional sign and decimal digits
// ("12", "-3", "12px" → 12); anything else, including an empty value, reads as 0. A number beyond
// the range of int is clamped to it.
WindowGeometry readWindowGeometry(const QString& iniPath, const windows::Remembered& window);

// After a move: writes left and top in one save of the file.
bool writeWindowPosition(const QString& iniPath, const QString& prefix, int left, int top);

// After a resize: writes width, height, left and top in one save of the file, so the four values
// change together or not at all.
bool writeWindowGeometry(const QString& iniPath, const QString& prefix, const WindowGeometry& g);
