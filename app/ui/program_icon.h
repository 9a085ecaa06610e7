#pragma once

#include <QIcon>

// The program's icon: the installed theme's "taliborn" when there is one, else the same drawings
// built into the program, so windows and the tray icon look alike installed or not.
QIcon programIcon();
