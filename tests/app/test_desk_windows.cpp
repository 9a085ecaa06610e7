/*
 * Checks the tray step chosen for a window state, the tray icon and the about window. trayStep()
 * is tested as a plain function of the state flags, while the other two cases build real widgets
 * and read back what they hold. The tray case depends on the desktop it runs on and is skipped
 * where there is no notification area.
 */
#include "app/ui/about_window.h"
#include "app/ui/main_menu.h"
#include "app/ui/tray_icon.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

// Collects labels at any depth below the window. Joining with a newline keeps a one-line search
// text from matching across two labels.
QString labelTexts(const QWidget& window)
{
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts << label->text();
    return texts.join(u'\n');
}

} // namespace

class TestDeskWindows : public QObject
{
    Q_OBJECT

private slots:
    void trayStepByWindowState_data()
    {
        QTest::addColumn<Qt::WindowStates>("state");
        // True only for a window that is neither minimised nor maximised; the other two states
        // share the second title and text.
        QTest::addColumn<bool>("minimise");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString hello = QStringLiteral("尊敬的用户您好");
        const QString here = QStringLiteral("--------请记住我在这儿");
        const QString helloRest = QStringLiteral("尊敬的用户您好------温馨提示");
        const QString rest = QStringLiteral("工作久了请注意休息,我会在这儿等您");
        QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState) << true << hello << here;
        // The state is a set of flags, so an active window with no other flag must still count as
        // normal.
        QTest::newRow("normal and active")
            << Qt::WindowStates(Qt::WindowActive) << true << hello << here;
        QTest::newRow("minimised")
            << Qt::WindowStates(Qt::WindowMinimized) << false << helloRest << rest;
        QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized | Qt::WindowActive)
                                   << false << helloRest << rest;
    }

    void trayStepByWindowState()
    {
        QFETCH(Qt::WindowStates, state);
        QFETCH(bool, minimise);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const TrayStep step = trayStep(state);
        QCOMPARE(step.minimise, minimise);
        QCOMPARE(step.title, title);
        QCOMPARE(step.text, text);
    }

    void trayIconOnlyWhereTheDesktopHasOne()
    {
        QWidget window;
        TrayIcon tray(&window);
        // Without a notification area the icon has to be null, so the checks after this block,
        // which dereference it, cannot run there.
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            QVERIFY(!tray.icon());
            QSKIP("this desktop has no notification area");
        }
        QVERIFY(tray.icon());
        QCOMPARE(tray.icon()->toolTip(), QStringLiteral("亲爱的用户,我在这儿"));
        QVERIFY(!tray.icon()->icon().isNull());
    }

    void aboutWindowShowsVersionDataDirectoryAndShortcuts()
    {
        // Only the start is fixed, as number, dot, number; anything may follow, such as a patch
        // number.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d+\\.\\d+")).match(programVersion()).hasMatch(),
            qPrintable(programVersion()));
        QMainWindow owner;
        // The menu and the about window are built on objects declared above them, so they are
        // destroyed before those.
        MainMenu menu(owner.menuBar(), &owner);
        const QString dataDir = QStringLiteral("/srv/taliborn/资料");
        AboutWindow about(dataDir, menu);

        const QList<QPair<QString, QString>> keys = AboutWindow::shortcuts(menu);
        // The list is compared as a whole, so order counts as well, and a shortcut added to or
        // removed from the menu, such as F7 or F10, has to be changed here.
        const QStringList expected = {
            QStringLiteral("F1"),  QStringLiteral("F2"), QStringLiteral("F3"), QStringLiteral("F4"),
            QStringLiteral("F5"),  QStringLiteral("F6"), QStringLiteral("F8"), QStringLiteral("F9"),
            QStringLiteral("F11"), QStringLiteral("F12")};
        QStringList shown;
        for (const auto& key : keys)
            shown << key.first;
        QCOMPARE(shown, expected);
        QVERIFY(keys.contains({QStringLiteral("F9"), QStringLiteral("计算器")}));
        QVERIFY(keys.contains({QStringLiteral("F3"), QStringLiteral("单笔修改")}));
        QVERIFY(keys.contains({QStringLiteral("F12"), QStringLiteral("按揭计算")}));

        const QString text = labelTexts(about);
        QVERIFY(text.contains(programVersion()));
        QVERIFY(text.contains(dataDir));
        // Ties the window to the list: every key and caption that shortcuts() returns must also
        // appear in a label.
        for (const auto& [key, caption] : keys) {
            QVERIFY(text.contains(key));
            QVERIFY(text.contains(caption));
        }
        QVERIFY(text.contains(QStringLiteral("信贷员")));
    }
};

// Widgets need a QApplication, which this main creates; the guiless variant would not provide one.
QTEST_MAIN(TestDeskWindows)
#include "test_desk_windows.moc"
