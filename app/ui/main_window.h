#pragma once

#include "app/ui/main_controls.h"

#include <QMainWindow>
#include <functional>

class GeometryKeeper;
class MainBackground;
class MainMenu;
class ProportionalLayout;
class Session;
enum class MenuCommand;

// The program's home: the current loan's display, the lookups, the tree of villages and the
// menus through which every other window is reached. The constructor creates the window in
// full: controls, geometry from "peizi.ini", the ledger opened (created or upgraded), the login
// window closed and the caption set. When the ledger can be neither opened nor created, the
// officer is told and the program ends: hasEnded() is then already true.
//
// The program ends when this window closes: the closing steps run exactly once, whether the
// officer chose "&B.关闭程序" (F4) or the window's close box, and the application's event loop
// is then asked to exit.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(Session& session, std::function<void()> closeLogin, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainMenu& menu() const { return *m_menu; }
    const MainControls& controls() const { return m_controls; }
    ProportionalLayout& proportionalLayout() const { return *m_layout; }

    // True once the program is ending: after a failed creation or refresh, or the closing steps.
    bool hasEnded() const { return m_ended; }

    // "&C.刷新显示" (F1): the ledger made current again and the caption read anew; a ledger that
    // cannot be made current ends the program.
    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void runCommand(MenuCommand command);
    void popUpMenu(Qt::MouseButton button, const QPoint& globalPosition);
    void afterResize();
    // Hides the window and asks the event loop to exit with the status, once it runs.
    void endProgram(int status);

    Session& m_session;
    MainBackground* m_background;
    MainMenu* m_menu;
    MainControls m_controls;
    ProportionalLayout* m_layout;
    GeometryKeeper* m_geometry;
    bool m_ended = false;
};
