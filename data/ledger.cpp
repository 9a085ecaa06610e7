/*
 * Finds, opens, creates and upgrades the ledger table. openOrCreate() tries open() first; a table
 * with too few fields, or no file at all, goes to rebuild(), which fills a second file, swaps it
 * in and ends in open() again. openInAnyForm() is a separate path that rekeys a ledger in place
 * and leaves other tables open. The remaining functions work on the store's current record, so the
 * ledger has to be the current table when they are called.
 */
#include "data/ledger.h"

#include "data/table_format.h"
#include "data/table_keys.h"
#include "platform/backup_cipher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ledger {

namespace {

FieldDef text(const char* name, int length)
{
    return {QString::fromUtf8(name), FieldType::Text, length};
}

// Length 0 stands for a type that takes no declared width here, memos and photographs included.
FieldDef of(const char* name, FieldType type)
{
    return {QString::fromUtf8(name), type, 0};
}

} // namespace

const QVector<FieldDef>& fieldDefs()
{
    // The position is the field number less one and has to follow the Field enum: 科 is the ninth
    // entry, at index 8, and its enum value is 9. Inserting or reordering an entry would shift the
    // later fields away from their numbers.
    static const QVector<FieldDef> defs = {
        text("名", 20),
        text("址", 40),
        of("金", FieldType::Double),
        of("借", FieldType::DateTime),
        of("到", FieldType::DateTime),
        of("时", FieldType::DateTime),
        of("息", FieldType::Double),
        of("止", FieldType::DateTime),
        of("科", FieldType::Int64),
        text("类", 4),
        of("jl", FieldType::Int),
        of("b", FieldType::Double),
        of("备", FieldType::Memo),
        of("x", FieldType::Double),
        text("备2", 60),
        of("笔记", FieldType::Memo),
        of("约", FieldType::DateTime),
        text("式", 20),
        of("保", FieldType::DateTime),
        text("管", 20),
        of("还时", FieldType::DateTime),
        of("b2", FieldType::Double),
        of("x2", FieldType::Double),
        of("还息时", FieldType::DateTime),
        of("展期", FieldType::DateTime),
        text("行", 20),
        text("种", 20),
        text("性", 20),
        text("产", 20),
        text("身号", 20),
        text("用途", 20),
        of("本日本", FieldType::Double),
        of("本日", FieldType::DateTime),
        of("本日息", FieldType::Double),
        of("本息日", FieldType::DateTime),
        text("电话", 20),
        of("利率", FieldType::Float),
        text("旧类", 4),
        of("相片1", FieldType::Bytes),
        of("相片2", FieldType::Bytes),
        text("sjy", 20),
        text("按揭", 20),
        of("原金", FieldType::Double),
        text("还款方式", 20),
        text("第几期", 20),
        text("提前还日", 20),
    };
    return defs;
}

bool open(RecordStore& store, const QString& dataDir)
{
    store.closeAll();
    return store.open(QDir(dataDir).filePath(kFileName), kAlias, tablekeys::ledgerPassword());
}

// Builds the 46-field ledger as "lnbk2.qmv" from the open old ledger (or from nothing) and puts
// it in place of "lnbk.qmv" only once it is complete.
static bool rebuild(RecordStore& store, const QString& dataDir, bool hasOld)
{
    const QDir dir(dataDir);
    const QString upgraded = dir.filePath(kUpgradeFileName);
    const QString alias = QStringLiteral("lnbk2");
    // The old header record's blacklist travels with the upgrade: it is the officer's own list.
    QString blacklist;
    if (hasOld && store.goTo(kHeaderRecord))
        blacklist = store.text(QStringLiteral("笔记"));
    if (!store.create(upgraded, fieldDefs(), tablekeys::ledgerPassword()) ||
        !store.open(upgraded, alias, tablekeys::ledgerPassword()))
        return false;
    // The blank record is added first so that it becomes record 1, the header, and the appended
    // loans start at record 2.
    bool ok = store.begin() && store.addBlankRecord() && store.write(笔记, blacklist);
    if (ok && hasOld) {
        // A header made here has an empty 名, so this filter drops the old header along with blank
        // rows; the new table already has its own.
        ok = store.append(kAlias, [](const RecordStore& old) {
            return !old.text(QStringLiteral("名")).isEmpty();
        });
    }
    ok = ok && store.commit();
    if (!ok) {
        // rollback() names no table, so it is called only while the new one is current.
        if (store.current() == alias)
            store.rollback();
        store.closeAll();
        QFile::remove(upgraded);
        return false;
    }
    // Both files must be closed before one is renamed over the other.
    store.closeAll();
    QString error;
    if (!replaceFile(upgraded, dir.filePath(kFileName), &error))
        return false;
    // The table was built under the alias lnbk2; opening it again gives it the alias other code
    // expects.
    return open(store, dataDir);
}

bool checkBeforeRewrite(const RecordStore& store, QString* message)
{
    if (store.checkWhole())
        return true;
    *message = QStringLiteral("台帐文件已损坏（%1）。请用“程序运行”菜单中的“数据恢复”把台帐恢复到"
                              "损坏以前的一天。")
                   .arg(store.lastError());
    return false;
}

bool openOrCreate(RecordStore& store, const QString& dataDir)
{
    const QString path = QDir(dataDir).filePath(kFileName);
    if (open(store, dataDir)) {
        // A ledger with 45 fields is rebuilt, one with 46 or more is used as it stands.
        if (store.fieldCount() >= kFieldCount)
            return true;
        return rebuild(store, dataDir, true);
    }
    // A ledger that exists but cannot be opened (wrong password, damaged) is never replaced by
    // an empty one: the officer's data would be gone.
    if (QFileInfo::exists(path))
        return false;
    // Reached only when no ledger file exists, so there is nothing to carry over.
    return rebuild(store, dataDir, false);
}

namespace {

bool inBackupCipherForm(const QString& path)
{
    // The first 16 bytes are enough for the test; a file that cannot be opened counts as not
    // enciphered.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && isEnciphered(file.read(16));
}

// Returns false in every case, so a caller can set the reason and leave in one statement; error
// may be null.
bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool openInAnyForm(RecordStore& store, const DataDir& dir, QString* error)
{
    const QString path = dir.path(kFileName);
    store.close(kAlias);
    // A backup's ledger is keyed straight from memory: the file goes from the backup form to the
    // keyed table in one rename, so a kill never leaves the borrowers' data unenciphered on disk.
    if (!RecordStore::isEncrypted(path) && inBackupCipherForm(path)) {
        const std::optional<QByteArray> plain = readDeciphered(path, tablekeys::backupKey(), error);
        if (!plain)
            return false;
        if (!store.writeTableFromImage(path, *plain, tablekeys::ledgerPassword()))
            return failWith(error, store.lastError());
    }
    // The form is asked for again because the step above may just have keyed the file.
    const bool opened =
        RecordStore::isEncrypted(path)
            ? store.open(path, kAlias, tablekeys::ledgerPassword())
            : store.open(path, kAlias) && store.setPassword(tablekeys::ledgerPassword());
    if (!opened) {
        // The reason is read before close(), which also drops a table that opened plainly but
        // could not be given its password.
        failWith(error, store.lastError());
        store.close(kAlias);
        return false;
    }
    store.goTo(kHeaderRecord);
    return true;
}

bool stampHeader(RecordStore& store, const QDateTime& now)
{
    const int saved = store.recordNumber();
    const bool ok = store.goTo(kHeaderRecord) && store.write(本息日, now);
    // Moves back by the difference: from the header at 1 to a saved record 7 is a skip of 6.
    store.skip(saved - store.recordNumber());
    return ok;
}

void forEachLoan(RecordStore& store, const std::function<bool()>& visit)
{
    // The count is read anew each round, so loans that visit adds at the end are visited too. Each
    // round goes to its record by number, so visit may move around; the record current before the
    // call is not restored.
    for (int record = kFirstLoan; record <= store.recordCount(); ++record) {
        store.goTo(record);
        if (!visit())
            break;
    }
}

} // namespace ledger
