#include "app/command_line.h"
#include "app/ui/login_window.h"
#include "app/ui/main_window.h"
#include "app/ui/program_font.h"
#include "app/ui/program_icon.h"
#include "data/data_dir.h"
#include "data/record_store.h"
#include "data/session.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/ui/qt_prompts.h"
#include "synthetic/synthetic_ledger.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <memory>

namespace {

// "--demo" starts on a folder of its own filled with a synthetic ledger, so a newcomer sees
// real-looking loans without touching real data.
constexpr int kDemoLoans = 2000;

QString demoDataDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("demo"));
}

} // namespace

int main(int argc, char** argv)
{
    // Read before the application object exists: it needs a display, and --help, --version or a
    // mistyped option must answer in a terminal without one.
    const CommandLine commandLine = parseCommandLine(argumentList(argc, argv));
    switch (commandLine.outcome) {
    case CommandLine::Outcome::Run:
        break;
    case CommandLine::Outcome::Help:
    case CommandLine::Outcome::Version:
        std::fputs(commandLine.text.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Outcome::Error:
        std::fputs(commandLine.text.toLocal8Bit().constData(), stderr);
        return 2;
    }

    // Every file and folder the program makes holds borrowers' data or leads to it.
    files::makeNewFilesPrivate();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Taliborn"));
    // The desktop entry's name, so that the desktop matches the windows to their menu entry.
    QApplication::setDesktopFileName(QStringLiteral("org.taliborn.Taliborn"));
    QApplication::setWindowIcon(programIcon());
    QApplication::setFont(programFont());

    QtPrompts prompts;
    const bool demo = commandLine.demo;
    DataDirSources sources = currentDataDirSources(commandLine.dataDir);
    if (demo && !sources.option)
        sources.option = demoDataDir();
    QString directory;
    QString error;
    if (!chooseDataDir(sources, directory, error)) {
        prompts.message(titles::Error, error, PromptIcon::Error);
        return 1;
    }
    const DataDir dataDir(directory);
    if (demo && !QFileInfo::exists(dataDir.path(filenames::Ledger)) &&
        !writeSyntheticLedger(directory, kDemoLoans, 1, &error)) {
        prompts.message(titles::Error, error, PromptIcon::Error);
        return 1;
    }

    SystemClock clock;
    RecordStore store(&clock);
    Session session(store, dataDir, clock, prompts);

    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<LoginWindow> login;
    login = std::make_unique<LoginWindow>(session, [&] {
        mainWindow = std::make_unique<MainWindow>(session, [&] { login->close(); });
        if (mainWindow->hasEnded())
            return;
        prompts.setParent(mainWindow.get());
        mainWindow->show();
    });
    prompts.setParent(login.get());
    login->show();
    return QApplication::exec();
}
