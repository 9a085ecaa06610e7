#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class MainMenu;

// The program's version, as the build gives it.
QString programVersion();

// "&W.软件说明": what the program does, its version, the data directory in use and the keyboard
// shortcuts of the main menu, read from the menu's own items so that the list follows them.
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    AboutWindow(const QString& dataDir, const MainMenu& menu, QWidget* parent = nullptr);

    // The key and the caption of each menu item that has a shortcut key, in the keys' order:
    // ("F9", "计算器"), the caption without its access key.
    static QList<QPair<QString, QString>> shortcuts(const MainMenu& menu);
};
