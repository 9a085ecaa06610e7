#include "app/main_window_lifecycle.h"

#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/snapshot_folders.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "data/villages.h"
#include "interest/pending_journal.h"
#include "lists/list_table.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/prompts.h"

QString mainCaption(const QString& unitName, const QDateTime& lastChange)
{
    return unitName + QStringLiteral("Taliborn  上次对资料库修改时间:") + shownDateText(lastChange);
}

// The header record's last change time; the current record is kept.
static QDateTime lastChange(RecordStore& store)
{
    const int saved = store.recordNumber();
    QDateTime stamp;
    if (store.goTo(ledger::kHeaderRecord))
        stamp = store.dateTime(ledger::本息日);
    store.skip(saved - store.recordNumber());
    return stamp;
}

bool prepareMainWindow(Session& session, QString* caption)
{
    RecordStore& store = session.store();
    const DataDir& dir = session.dataDir();
    session.standardListFields = listtable::standardFields();

    caption->clear();
    if (ledger::open(store, dir.root())) {
        *caption = mainCaption(session.unitName, lastChange(store));
        fileSnapshotFolders(dir, session.clock().today());
        store.closeAll();
    }

    files::setHidden(dir.path(filenames::Settings));
    const QString journal = dir.path(filenames::Journal);
    if (!files::exists(journal))
        files::writeAll(journal, QByteArray());
    files::setHidden(journal);

    if (!ledger::openOrCreate(store, dir.root())) {
        session.prompts().message(titles::Error,
                                  ledger::kCreateFailedMessage + u'\n' + store.lastError(),
                                  PromptIcon::Error);
        return false;
    }
    // A first start has no caption yet: the ledger only now exists.
    if (caption->isEmpty())
        *caption = mainCaption(session.unitName, lastChange(store));
    // A posting killed before its journal line was written left the line pending in the ledger.
    journal::appendPending(store, journal);
    session.currentRecord = 169;
    if (store.goTo(ledger::kHeaderRecord))
        session.blacklist = store.text(ledger::笔记);
    // The tree and the loan form's list stay empty without their village list: say why once.
    QString villageError;
    readVillages(dir.path(filenames::Villages), &villageError);
    if (!villageError.isEmpty())
        session.prompts().message(titles::Warning, kVillagesNotRead + villageError,
                                  PromptIcon::Warning);
    return true;
}

std::optional<QString> refreshLedger(Session& session)
{
    RecordStore& store = session.store();
    session.FormMode = 0;
    if (session.ListMode == 2 || session.RangeMode == 2)
        ledger::open(store, session.dataDir().root());
    const bool onLedger = store.current() == ledger::kAlias || store.current() == ledger::kFileName;
    if (!onLedger) {
        session.prompts().message(QString(), QStringLiteral("系统冲突请关闭后重新打开"),
                                  PromptIcon::Warning);
        store.closeAll();
        return std::nullopt;
    }
    session.ListMode = 0;
    session.InResultsSearch = false;
    session.RangeMode = 0;
    return mainCaption(session.unitName, lastChange(store));
}

void closeProgram(Session& session)
{
    RecordStore& store = session.store();
    if (!store.current().isEmpty())
        store.purge();
    store.closeAll();
    removeScratchFiles(session.dataDir());
    session.prompts().message(QString(), QStringLiteral("别忘了做好U盘备份.再见"),
                              PromptIcon::Information);
    const QString ledgerPath = session.dataDir().path(filenames::Ledger);
    if (store.open(ledgerPath, QStringLiteral("lnbk"))) {
        store.setPassword(tablekeys::ledgerPassword());
        store.closeAll();
    }
}
