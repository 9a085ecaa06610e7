#include "app/ui/startup_window.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "platform/clock.h"
#include "platform/ui/qt_prompts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Taliborn"));

    SystemClock clock;
    QtPrompts prompts;
    QString directory;
    QString error;
    if (!chooseDataDir(currentDataDirSources(QApplication::arguments()), directory, error)) {
        prompts.message(titles::Error, error, PromptIcon::Error);
        return 1;
    }
    RecordStore store(&clock);
    Session session(store, DataDir(directory), clock, prompts);
    if (!ledger::openOrCreate(store, session.dataDir().root())) {
        prompts.message(titles::Error,
                        ledger::kCreateFailedMessage + QStringLiteral("\n") + store.lastError(),
                        PromptIcon::Error);
        return 1;
    }

    StartupWindow window(session);
    window.show();
    const int status = QApplication::exec();
    store.closeAll();
    return status;
}
