/*
 * Turns one day's snapshot folder into the current ledger and journal. The command asks for the
 * day and a confirmation, the copies are looked up by folder name, and new files are staged while
 * the session's tables are still open. Only when all of them are ready are the tables closed and
 * the replacement committed. Every outcome reached after that closing leads to the ledger being
 * opened again, while the earlier ones return with the session as it was.
 */
#include "maintenance/day_restore.h"

#include "data/data_dir.h"
#include "data/file_replacement.h"
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/snapshot_folders.h"
#include "data/table_keys.h"
#include "maintenance/maintenance_commands.h"
#include "platform/backup_cipher.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/prompts.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A ledger with fewer fields is upgraded by the next start, not shown.
constexpr int kLedgerMinimumFields = 38;

// The constant false lets a caller set the reason and fail in one return statement; error may be
// null.
bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The order of paths is the order of preference; an empty string means that none exists.
QString firstExisting(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (files::exists(path))
            return path;
    }
    return QString();
}

// The first 16 bytes are enough for isEnciphered() to decide. A file that cannot be opened counts
// as not enciphered, so stageLedger() goes on to try it as a plain table and reports the failure
// from there.
bool inBackupCipherForm(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && isEnciphered(file.read(16));
}

// Copies the snapshot's ledger to target keyed with the ledger password, whether the copy is
// keyed, in the backup cipher's form or plain, and checks that the result opens.
bool stageLedger(const QString& source, const QString& target, QString* error)
{
    // The copying goes through a store of its own, so the session's open tables are not disturbed.
    const QString password = tablekeys::ledgerPassword();
    RecordStore copier;
    bool copied = false;
    if (RecordStore::isEncrypted(source)) {
        copied = copier.copyTable(source, password, target);
    } else if (inBackupCipherForm(source)) {
        // The deciphered image stays in memory and goes straight into the keyed table; no plain
        // copy is written in between.
        const std::optional<QByteArray> plain =
            readDeciphered(source, tablekeys::backupKey(), error);
        if (!plain)
            return false;
        copied = copier.writeTableFromImage(target, *plain, password);
    } else {
        copied = copier.copyTable(source, QString(), target, password);
    }
    // The open is tried only after a successful copy, so lastError() belongs to whichever of the
    // two steps failed.
    if (!copied || !copier.open(target, QStringLiteral("check"), password, Access::ReadOnly))
        return failWith(error, copier.lastError());
    return true;
}

// A host may leave a step unset, and calling an empty std::function would throw.
void call(const std::function<void()>& hostStep)
{
    if (hostStep)
        hostStep();
}

} // namespace

DaySnapshot findDaySnapshot(const DataDir& dir, const QString& dayText)
{
    // Only a folder name of the snapshots' own form: nothing typed can reach outside the data
    // directory.
    static const QRegularExpression form(
        QStringLiteral("^[1-9][0-9]*年([1-9][0-9]?)月[1-9][0-9]?日$"));
    // For "2012年3月5日" the capture is "3", so the folders searched are "2012年3月5日" and
    // "3/2012年3月5日". "2012年03月5日" does not match, because month and day must begin with 1 to 9.
    const QRegularExpressionMatch match = form.match(dayText);
    // The empty snapshot returned here reaches the officer as a missing ledger.
    if (!match.hasMatch())
        return {};
    const DataDir dayFolder(dir.path(dayText));
    const DataDir monthFolder(dir.path(match.captured(1) + u'/' + dayText));
    auto find = [&](const QString& name) {
        return firstExisting({dayFolder.path(name), monthFolder.path(name)});
    };
    // The ledger and the memo are looked for in the day folder first, the reverse of the journal's
    // order.
    return {
        find(filenames::Ledger), find(filenames::LedgerMemo),
        firstExisting({monthFolder.path(filenames::Journal), dayFolder.path(filenames::Journal)})};
}

RestoreResult restoreDay(Session& session, const QString& dayText, QString* error)
{
    const DataDir& dir = session.dataDir();
    const DaySnapshot snapshot = findDaySnapshot(dir, dayText);
    if (snapshot.ledger.isEmpty())
        return RestoreResult::LedgerMissing;
    // This program keeps its memos inside the tables; only where a memo file exists must the
    // day's snapshot have one too.
    if (snapshot.memo.isEmpty() && files::exists(dir.path(filenames::LedgerMemo)))
        return RestoreResult::MemoMissing;

    FileReplacement replacement(dir,
                                keepFolderName(QStringLiteral("恢复前"), session.clock().now()));
    // The steps run in this order and stop at the first failure: the staged ledger must exist
    // before its trail can be written to. The trail entry goes into the staged copy, so it appears
    // in the ledger only if the replacement happens, and it names the folder where the former
    // files are kept.
    if (!replacement.begin(error) ||
        !stageLedger(snapshot.ledger, replacement.stagedPath(filenames::Ledger), error) ||
        !trail::recordReplacement(replacement.stagedPath(filenames::Ledger), session.clock().now(),
                                  QStringLiteral("数据恢复"),
                                  QStringLiteral("恢复到%1开始时；恢复前的资料在%2")
                                      .arg(dayText, QFileInfo(replacement.keepPath()).fileName()),
                                  error))
        return RestoreResult::Refused;
    replacement.replace(filenames::Ledger);
    for (const auto& [name, source] : {std::pair{filenames::LedgerMemo, snapshot.memo},
                                       std::pair{filenames::Journal, snapshot.journal}}) {
        // A day without a memo or journal copy leaves the current file of that name out of the
        // replacement.
        if (source.isEmpty())
            continue;
        // These two are copied byte for byte; only the ledger is keyed anew.
        if (!files::copy(source, replacement.stagedPath(name))) {
            failWith(error, QStringLiteral("无法复制 %1").arg(source));
            return RestoreResult::Refused;
        }
        replacement.replace(name);
    }
    // The engine must not hold a file that is about to be moved away.
    session.store().closeAll();
    switch (replacement.commit(error)) {
    case ReplacementOutcome::Replaced:
        return RestoreResult::Replaced;
    case ReplacementOutcome::Unfinished:
        return RestoreResult::NotCompleted;
    case ReplacementOutcome::Unchanged:
        // Leaves the switch for the return below it.
        break;
    }
    return RestoreResult::Unchanged;
}

void runDayRestore(Session& session, const MaintenanceHost& host)
{
    Prompts& prompts = session.prompts();
    // The box proposes today's folder name, which also shows the officer the form that is
    // expected.
    const std::optional<QString> dayText = prompts.inputText(
        restore_texts::Title, restore_texts::Prompt, snapshotFolderName(session.clock().today()));
    if (!dayText)
        return;
    if (prompts.askYesNo(titles::Question, restore_texts::Question, PromptIcon::Question) !=
        YesNo::Yes)
        return;

    QString error;
    // The cases that return left the tables open, so nothing needs reopening. Those that break
    // come after closeAll() and must go on to open the ledger below, even when no file was
    // changed.
    switch (restoreDay(session, *dayText, &error)) {
    case RestoreResult::LedgerMissing:
        prompts.message(QString(), restore_texts::LedgerMissing, PromptIcon::Warning);
        return;
    case RestoreResult::MemoMissing:
        prompts.message(QString(), restore_texts::MemoMissing, PromptIcon::Warning);
        return;
    case RestoreResult::Refused:
        prompts.message(titles::Error, restore_texts::LedgerMissing + u'\n' + error,
                        PromptIcon::Error);
        return;
    case RestoreResult::NotCompleted:
        prompts.message(titles::Error, QStringLiteral("恢复没有完成：") + error, PromptIcon::Error);
        // Either every old file or every new one: whichever the replacement got to.
        finishInterruptedReplacement(session.dataDir());
        break;
    case RestoreResult::Unchanged:
        prompts.message(titles::Error, restore_texts::Unchanged + error, PromptIcon::Error);
        break;
    case RestoreResult::Replaced:
        prompts.message(QString(), restore_texts::Restored, PromptIcon::Information);
        break;
    }
    RecordStore& store = session.store();
    // Without a ledger the session has nothing to work on, so the program ends after the message.
    if (!ledger::openInAnyForm(store, session.dataDir(), &error)) {
        prompts.message(titles::Error, QStringLiteral("贷款资料打不开：") + error,
                        PromptIcon::Error);
        call(host.endProgram);
        return;
    }
    // A restored ledger of 37 fields ends the program here without a message; one of 38 goes on.
    if (store.fieldCount() < kLedgerMinimumFields) {
        call(host.endProgram);
        return;
    }
    // The session still holds the text of the replaced ledger, so it is read again before the
    // display is refreshed.
    session.blacklist = store.text(ledger::笔记);
    call(host.refreshDisplay);
}
