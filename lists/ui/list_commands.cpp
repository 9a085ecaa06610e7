/*
 * Prepares the main display, fills a list and shows it, for the standard, custom and sorted lists.
 * The commands meet in showList, which either opens the modal result window or reports the
 * failure. Session.ListMode carries the state between commands: 2 means the next one must bring
 * the ledger back before it reads it.
 */
#include "lists/ui/list_commands.h"

#include "data/long_work.h"
#include "data/session.h"
#include "lists/ui/custom_list_dialog.h"
#include "lists/ui/list_host.h"
#include "lists/ui/result_list_window.h"
#include "platform/prompts.h"

#include <QPlainTextEdit>

namespace {

void hideDisplay(ListHost& host)
{
    host.clearDisplay();
    host.setLargeTextVisible(false);
}

void runCustomList(Session& session, ListHost& host)
{
    refreshWhenDisplaced(session, host);
    CustomListDialog dialog(session, host.owner);
    // The captured locals outlive the connection because exec() below blocks until the dialog
    // closes. showList also blocks, so accept() runs once the officer has closed the list or the
    // error message.
    QObject::connect(&dialog, &CustomListDialog::confirmed, &dialog, [&] {
        QString error;
        const bool filled = standardlists::fillCustomList(session, dialog.choice(), &error);
        showList(session, host, filled, error);
        dialog.accept();
    });
    dialog.exec();
}

} // namespace

void refreshWhenDisplaced(Session& session, ListHost& host)
{
    if (session.ListMode == 2)
        host.refreshDisplay();
}

void showTextBoxInPlaceOfDisplay(ListHost& host)
{
    host.textBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    host.clearDisplay();
    host.textBox->show();
}

void showList(Session& session, ListHost& host, bool filled, const QString& error, LongWork* work)
{
    if (!filled) {
        if (work)
            work->end();
        // No result window opens on this path, so the mark is set here; without it
        // refreshWhenDisplaced would skip the refresh before the next command.
        session.ListMode = 2;
        session.prompts().message(titles::Error, QStringLiteral("列表生成失败：") + error,
                                  PromptIcon::Error);
        return;
    }
    ResultListWindow window(session, host, host.owner);
    // Must come before exec(), which returns only when the window closes; the progress would
    // otherwise last as long as the list is open.
    if (work)
        work->finish();
    window.exec();
}

void runStandardList(Session& session, ListHost& host, StandardList list)
{
    switch (list) {
    case StandardList::Custom:
        // Returns before the long work below, since the officer must choose the columns first.
        runCustomList(session, host);
        return;
    case StandardList::Default:
        refreshWhenDisplaced(session, host);
        hideDisplay(host);
        break;
    case StandardList::BadByTerm:
    case StandardList::BadByRisk:
    case StandardList::Good:
        host.refreshDisplay();
        break;
    }
    QString error;
    LongWork work(session, standardlists::kCaption, standardlists::kSteps);
    const bool filled = standardlists::fillList(session, list, &error);
    if (work.cancelled())
        return work.tellCancelled();
    showList(session, host, filled, error, &work);
}

void runSort(Session& session, ListHost& host, SortItem item)
{
    host.refreshDisplay();
    hideDisplay(host);
    QString error;
    LongWork work(session, sorting::kCaption, sorting::kSteps);
    const bool filled = sorting::fillSortedList(session, item, &error);
    // The display was hidden above and no list will cover it, so a cancelled sort brings the
    // ledger and the current loan back.
    if (work.cancelled()) {
        work.tellCancelled();
        host.refreshDisplay();
        return;
    }
    showList(session, host, filled, error, &work);
    // Runs after the result window has closed, and after a failed fill too, but not after a
    // cancelled one.
    sorting::finishSortedList(session);
}
