// measure_list_memory DIR: the program's memory on the ledger in DIR (e.g. one made by
// make_synthetic_ledger), offscreen: the main window as the officer reaches it after the login,
// then "&1.默认" (the default list) opened over it, scrolled to its middle and end, and closed.
//
// Prints the resident set (VmRSS) once the main window is idle, the peak (VmHWM) of its start,
// then the peak while the list is built and shown (the peak is reset before the list opens), the
// resident set with the list shown, after scrolling it, and after closing it.

#include "app/ui/main_menu.h"
#include "app/ui/main_window.h"
#include "app/ui/program_font.h"
#include "data/data_dir.h"
#include "data/record_store.h"
#include "data/session.h"
#include "platform/clock.h"
#include "platform/scripted_prompts.h"
#include "platform/ui/grid_view.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <memory>

namespace {

// A line of /proc/self/status in megabytes, e.g. "VmRSS".
double statusMb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Lets the peak start again from the current resident set.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void scrollTo(GridView* grid, double fraction)
{
    QScrollBar* bar = grid->tableView()->verticalScrollBar();
    bar->setValue(int(bar->maximum() * fraction));
    settle(300);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(programFont());
    QTextStream out(stdout);
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: measure_list_memory DIR\n";
        return 2;
    }

    SystemClock clock;
    ScriptedPrompts prompts;
    RecordStore store(&clock);
    Session session(store, DataDir(args.at(1)), clock, prompts);
    MainWindow window(session, [] {});
    if (window.hasEnded()) {
        QTextStream(stderr) << "the main window did not open: " << store.lastError() << '\n';
        return 1;
    }
    window.show();
    settle(1500);
    out << QStringLiteral("main window idle:    RSS %1 MB, start-up peak %2 MB\n")
               .arg(statusMb("VmRSS"), 0, 'f', 1)
               .arg(statusMb("VmHWM"), 0, 'f', 1);

    QAction* list = window.menu().action(MenuCommand::ListDefault);
    if (!list) {
        QTextStream(stderr) << "no default list in the menu\n";
        return 1;
    }
    resetPeak();
    bool shown = false;
    // The list window is modal: it is measured from a timer inside its own event loop, once it
    // is there.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        GridView* grid = dialog ? dialog->findChild<GridView*>() : nullptr;
        if (!grid || shown)
            return;
        shown = true;
        poll.stop();
        settle(1500);
        out << QStringLiteral("default list shown:  RSS %1 MB, peak %2 MB, %3 rows\n")
                   .arg(statusMb("VmRSS"), 0, 'f', 1)
                   .arg(statusMb("VmHWM"), 0, 'f', 1)
                   .arg(grid->model()->rowCount());
        scrollTo(grid, 0.5);
        scrollTo(grid, 1.0);
        out << QStringLiteral("after scrolling:     RSS %1 MB, peak %2 MB\n")
                   .arg(statusMb("VmRSS"), 0, 'f', 1)
                   .arg(statusMb("VmHWM"), 0, 'f', 1);
        dialog->close();
    });
    poll.start(100);
    list->trigger();
    if (!shown) {
        QTextStream(stderr) << "the default list did not open\n";
        return 1;
    }
    settle(1000);
    out << QStringLiteral("after closing:       RSS %1 MB\n").arg(statusMb("VmRSS"), 0, 'f', 1);
    return 0;
}
