/*
 * Leads the officer from choosing a file to the import window. The file's sheets are listed first,
 * then the ledger is made the store's current table, and only then is the window built, because it
 * reads the loans' names as it opens. A failure on the way is shown and ends the command.
 */
#include "loans/ui/book_import_commands.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "loans/book_import.h"
#include "loans/ui/book_import_window.h"
#include "platform/prompts.h"
#include "platform/sheet.h"

#include <QFileInfo>

void runBookImport(Session& session, const BookImportHost& host)
{
    Prompts& prompts = session.prompts();
    const std::optional<QString> path =
        prompts.openFile(bookimport::Caption, session.dataDir().root(),
                         QStringLiteral("电子表格 (*.xlsx *.xls *.csv *.txt);;所有文件 (*)"));
    // No path means the officer cancelled, so nothing is said.
    if (!path)
        return;
    sheet::Workbook workbook;
    QString error;
    if (!sheet::listSheets(*path, &workbook, &error)) {
        prompts.message(titles::Error, error, PromptIcon::Error);
        return;
    }
    // The names and the blacklist are checked against the ledger, which a list may have displaced.
    RecordStore& store = session.store();
    if ((session.ListMode != 0 || store.current() != ledger::kAlias) &&
        !ledger::open(store, session.dataDir().root())) {
        prompts.message(titles::Error, bookimport::Failed + store.lastError(), PromptIcon::Error);
        return;
    }
    BookImportSource source;
    source.fileName = QFileInfo(*path).fileName();
    source.sheetNames = workbook.sheetNames;
    // The path is copied into the function, which the window keeps and calls whenever a sheet is
    // chosen.
    source.read = [file = *path](int index, sheet::Sheet* sheet, QString* readError) {
        return sheet::readSheet(file, index, sheet, readError);
    };
    BookImportWindow window(session, std::move(source), host.owner);
    window.exec();
    // A window closed without an import leaves the display as it is.
    if (window.imported() && host.refreshDisplay)
        host.refreshDisplay();
}
