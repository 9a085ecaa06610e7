#include "maintenance/data_import.h"

#include "data/data_dir.h"
#include "data/file_replacement.h"
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/long_work.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/settings_table.h"
#include "data/table_keys.h"
#include "maintenance/backup_seal.h"
#include "maintenance/maintenance_commands.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/prompts.h"
#include "platform/removable_drives.h"

#include <QFileInfo>
#include <QSet>

namespace {

// The only files a backup may bring into the data directory.
const QStringList& backupFileNames()
{
    static const QStringList names = {filenames::Settings, filenames::SettingsMemo,
                                      filenames::Ledger,   filenames::LedgerMemo,
                                      filenames::Villages, filenames::WindowGeometry};
    return names;
}

// A ledger with fewer fields is upgraded by the next start, not shown.
constexpr int kLedgerMinimumFields = 38;

bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Writes the table image to path under password and checks that it opens as a table with every
// field named in required.
bool stageTable(const QString& path, const QByteArray& image, const QString& password,
                const QStringList& required, WorkProgress& progress, QString* error)
{
    RecordStore check;
    check.watchProgress(&progress);
    if (!check.writeTableFromImage(path, image, password) ||
        !check.open(path, QStringLiteral("check"), password, Access::ReadOnly))
        return failWith(error,
                        QFileInfo(path).fileName() + QStringLiteral("：") + check.lastError());
    bool known = true;
    for (const QString& name : required)
        known = known && check.fieldNumber(name) != 0;
    return known ||
           failWith(error, QStringLiteral("%1 不是本程序的数据表").arg(QFileInfo(path).fileName()));
}

bool stagePart(const FileReplacement& replacement, const BackupPart& part, WorkProgress& progress,
               QString* error)
{
    const QString path = replacement.stagedPath(part.name);
    if (part.name == filenames::Ledger)
        return stageTable(
            path, *part.content, tablekeys::ledgerPassword(),
            {ledger::fieldDefs()[ledger::名 - 1].name, ledger::fieldDefs()[ledger::金 - 1].name},
            progress, error);
    if (part.name == filenames::Settings) {
        QStringList names;
        for (const FieldDef& field : settings::fieldDefs())
            names << field.name;
        return stageTable(path, *part.content, QString(), names, progress, error);
    }
    return files::writeAll(path, *part.content, error);
}

void call(const std::function<void()>& hostStep)
{
    if (hostStep)
        hostStep();
}

// A ledger that fails its check is named before it is kept aside as the state before the import:
// the officer may rather go back to the last sound day than to the backup, or may want the backup
// all the more. True when the import goes on.
bool importOverDamagedLedgerConfirmed(Session& session)
{
    RecordStore check;
    WorkProgress& progress = session.store().progress();
    check.watchProgress(&progress);
    // A ledger that does not open at all is what an import mends; there is nothing to name.
    if (!check.open(session.dataDir().path(filenames::Ledger), QStringLiteral("check"),
                    tablekeys::ledgerPassword(), Access::ReadOnly))
        return true;
    QString damaged;
    // A check the officer cancelled found nothing; the import stops before anything changes.
    if (ledger::checkBeforeRewrite(check, &damaged) || progress.cancelled())
        return true;
    Prompts& prompts = session.prompts();
    if (prompts.askYesNo(titles::Warning, damaged + import_texts::OverDamagedLedger,
                         PromptIcon::Warning) == YesNo::Yes)
        return true;
    prompts.message(QString(), import_texts::Refused + damaged, PromptIcon::Information);
    return false;
}

} // namespace

std::optional<QVector<BackupPart>> openBackup(const QByteArray& container, const QString& key,
                                              QString* error)
{
    std::optional<QVector<BackupPart>> parts = readBackupContainer(container, key, error);
    if (!parts)
        return std::nullopt;
    QSet<QString> seen;
    bool hasLedger = false;
    for (const BackupPart& part : std::as_const(*parts)) {
        // Only the data directory's own names: nothing from a container may land elsewhere.
        if (!backupFileNames().contains(part.name) || seen.contains(part.name)) {
            failWith(error, QStringLiteral("备份文件里有不应有的文件 %1").arg(part.name));
            return std::nullopt;
        }
        seen.insert(part.name);
        hasLedger = hasLedger || (part.name == filenames::Ledger && part.content);
    }
    if (!hasLedger) {
        failWith(error, QStringLiteral("备份文件里没有贷款资料"));
        return std::nullopt;
    }
    return parts;
}

ImportResult replaceWithBackup(Session& session, const QVector<BackupPart>& parts, QString* error)
{
    FileReplacement replacement(session.dataDir(),
                                keepFolderName(QStringLiteral("导入前"), session.clock().now()));
    if (!replacement.begin(error))
        return ImportResult::Refused;
    // Until the plan is written, a cancel throws the staged files away and changes nothing; from
    // then on the files are moved into place, which must not stop halfway.
    WorkProgress& progress = session.store().progress();
    progress.beginStep(QStringLiteral("正在准备新资料"), 0, WorkProgress::Cancel::Offered);
    for (const BackupPart& part : parts) {
        if (!part.content) {
            replacement.remove(part.name);
            continue;
        }
        if (progress.cancelled() || !stagePart(replacement, part, progress, error) ||
            (part.name == filenames::Ledger &&
             !trail::recordReplacement(replacement.stagedPath(part.name), session.clock().now(),
                                       QStringLiteral("U盘导入"),
                                       QStringLiteral("导入前的资料在") +
                                           QFileInfo(replacement.keepPath()).fileName(),
                                       error)) ||
            progress.cancelled())
            return ImportResult::Refused;
        replacement.replace(part.name);
    }
    progress.beginStep(QStringLiteral("正在替换资料"), 0, WorkProgress::Cancel::NotOffered);
    // The engine must not hold a file that is about to be moved away.
    session.store().closeAll();
    switch (replacement.commit(error)) {
    case ReplacementOutcome::Replaced:
        return ImportResult::Replaced;
    case ReplacementOutcome::Unfinished:
        return ImportResult::NotCompleted;
    case ReplacementOutcome::Unchanged:
        break;
    }
    return ImportResult::Unchanged;
}

bool reopenAfterImport(Session& session, QString* error)
{
    RecordStore& store = session.store();
    const DataDir& dir = session.dataDir();
    session.unitName.clear();
    session.autoPrint = false;
    if (settings::exists(dir) && settings::open(store, dir)) {
        session.unitName = settings::unitName(store);
        session.autoPrint = settings::autoPrint(store);
    }
    store.close(settings::kAlias);
    if (!ledger::openInAnyForm(store, dir, error))
        return false;
    session.blacklist = store.text(ledger::笔记);
    return true;
}

void runImport(Session& session, const MaintenanceHost& host)
{
    Prompts& prompts = session.prompts();
    if (prompts.askYesNo(titles::Question, import_texts::Question, PromptIcon::Question) !=
        YesNo::Yes) {
        prompts.message(QString(), import_texts::Declined, PromptIcon::Information);
        return;
    }
    // A backup made without a drive stays in the data directory.
    const QString drive = host.drives ? backupDrive(*host.drives) : QString();
    const std::optional<QString> path = prompts.openFile(
        QString(), drive.isEmpty() ? session.dataDir().root() : drive, import_texts::Filter);
    if (!path)
        return;

    QString error;
    LongWork work(session, import_texts::Caption, import_texts::Steps);
    work.progress().beginStep(QStringLiteral("正在读取备份文件"), 0, WorkProgress::Cancel::Offered);
    const std::optional<QByteArray> bytes = files::readAll(*path);
    if (!bytes)
        error = QStringLiteral("无法读取文件 %1").arg(*path);
    const std::optional<QVector<BackupPart>> parts =
        bytes ? unsealBackup(session, *bytes, &error) : std::nullopt;
    work.progress().beginStep(QStringLiteral("正在检查台帐"), 0, WorkProgress::Cancel::Offered);
    if (parts && !work.cancelled() && !importOverDamagedLedgerConfirmed(session))
        return;
    const ImportResult result = parts && !work.cancelled()
                                    ? replaceWithBackup(session, *parts, &error)
                                    : ImportResult::Refused;
    if (work.cancelled())
        return work.tellCancelled();
    if (result == ImportResult::Replaced)
        work.finish();
    work.end();
    if (result == ImportResult::Refused) {
        prompts.message(titles::Error, import_texts::Refused + error, PromptIcon::Error);
        return;
    }
    if (result == ImportResult::NotCompleted) {
        prompts.message(titles::Error, QStringLiteral("导入没有完成：") + error, PromptIcon::Error);
        // Either every old file or every new one: whichever the replacement got to.
        finishInterruptedReplacement(session.dataDir());
    }
    if (result == ImportResult::Unchanged)
        prompts.message(titles::Error, import_texts::Unchanged + error, PromptIcon::Error);
    if (!reopenAfterImport(session, &error)) {
        prompts.message(titles::Error, QStringLiteral("贷款资料打不开：") + error,
                        PromptIcon::Error);
        call(host.endProgram);
        return;
    }
    if (result == ImportResult::Replaced)
        prompts.message(QString(), import_texts::Imported, PromptIcon::Information);
    if (session.store().fieldCount() < kLedgerMinimumFields)
        call(host.endProgram);
    else
        call(host.refreshDisplay);
}
