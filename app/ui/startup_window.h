#pragma once

#include <QMainWindow>

class Session;

// The window the program shows until its main window exists: the data directory and the size of
// the ledger, so a start can be seen to have worked.
class StartupWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit StartupWindow(Session& session, QWidget* parent = nullptr);
};
