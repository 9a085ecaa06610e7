#pragma once

#include <QFont>
#include <QStringList>

// The program speaks Chinese: a CJK font first, at 9 points, for every window.
QFont programFont();
