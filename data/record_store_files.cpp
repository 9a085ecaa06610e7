// A table's file as a whole: copies of the file, its password, images of it in memory, and the
// engine's checks that it is whole.

#include "data/record_store.h"
#include "data/record_store_internal.h"
#include "data/statement_progress.h"
#include "platform/file_ops.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

using namespace record_store_detail;
using namespace sqlite_util;

bool RecordStore::copyTable(const QString& source, const QString& password, const QString& target,
                            const std::optional<QString>& targetPassword)
{
    QString error;
    // Opening reads the file, which rolls back a hot journal left beside it.
    sqlite3* db = openConnection(source, password, &error);
    if (!db)
        return fail(QStringLiteral("无法打开数据表 %1：%2").arg(source, error));
    // A journal left beside an earlier target belongs to that file and would be played back into
    // the new one.
    QFile::remove(target + QStringLiteral("-journal"));
    bool copied = false;
    if (!targetPassword || *targetPassword == password) {
        // The file is whole now; a read transaction keeps writers out while its bytes are copied,
        // which is many times faster than writing the table anew.
        copied =
            exec(db, "BEGIN", &error) && exec(db, "SELECT count(*) FROM sqlite_master", &error);
        if (copied && !files::copyOver(source, target)) {
            copied = false;
            error = QStringLiteral("无法写入 %1").arg(target);
        }
        exec(db, "COMMIT");
    } else {
        copied = writeTableCopy(db, target, *targetPassword, &error);
    }
    sqlite3_close_v2(db);
    return copied || fail(error);
}

bool RecordStore::setPassword(const QString& password)
{
    Table* table = currentTable();
    if (!table)
        return false;
    if (table->depth > 0)
        return fail(QStringLiteral("事务进行中不能修改密码"));
    if (!writableTable(table, &m_error))
        return false;
    table->invalidateCursor();
    table->writeStatements.clear();
    // The table is written anew under the new key beside the old file, then put in its place.
    const QString rekeyed = table->path + QStringLiteral(".rekey");
    QString error;
    if (!exportTableFile(table->db, rekeyed, password, &error))
        return fail(error);
    const int saved = table->position;
    table->closeConnection();
    const bool replaced = replaceFile(rekeyed, table->path, &error);
    if (replaced)
        table->password = password;
    QString reopenError;
    table->db = openConnection(table->path, table->password, &reopenError);
    if (!table->db || !table->reloadState(&reopenError))
        return fail(QStringLiteral("无法重新打开数据表 %1：%2").arg(table->path, reopenError));
    if (!replaced)
        return fail(error);
    table->position = std::min(saved, table->count + 1);
    return true;
}

bool RecordStore::writeTableFromImage(const QString& path, const QByteArray& plainImage,
                                      const QString& password)
{
    for (const auto& table : m_tables) {
        if (QFileInfo(table->path) == QFileInfo(path))
            return fail(QStringLiteral("数据表 %1 正在使用，不能覆盖").arg(path));
    }
    QString error;
    return writeKeyedImage(plainImage, path, password, &error, m_progress.get()) || fail(error);
}

std::optional<QByteArray> RecordStore::tableImage(const QString& path, const QString& password)
{
    QString error;
    sqlite3* db = openConnection(path, password, &error, ImageAttach::Allowed);
    if (!db) {
        fail(QStringLiteral("无法打开数据表 %1：%2").arg(path, error));
        return std::nullopt;
    }
    if (m_progress)
        m_progress->attach(db);
    bool copied = false;
    MemoryImage image;
    if (image.attach(db, "plain", &error)) {
        copied = exec(db, "SELECT sqlcipher_export('plain')", &error);
        exec(db, "DETACH DATABASE plain");
    }
    sqlite3_close_v2(db);
    if (!copied) {
        fail(QStringLiteral("无法复制数据表 %1：%2").arg(path, error));
        return std::nullopt;
    }
    return image.bytes();
}

bool RecordStore::isEncrypted(const QString& path)
{
    return fileIsEncryptedTable(path);
}
QString RecordStore::integrityReport() const
{
    Table* table = currentTable();
    if (!table)
        return {};
    Statement check;
    if (!check.prepare(table->db, "PRAGMA integrity_check")) {
        fail(lastMessage(table->db));
        return {};
    }
    QStringList faults;
    int rc;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW)
        faults << columnText(check.get(), 0);
    if (rc != SQLITE_DONE) {
        fail(lastMessage(table->db));
        return {};
    }
    return faults.join(QLatin1Char('\n'));
}

bool RecordStore::checkWhole() const
{
    Table* table = currentTable();
    if (!table)
        return false;
    Statement check;
    if (!check.prepare(table->db, "PRAGMA quick_check"))
        return fail(lastMessage(table->db));
    QStringList faults;
    int rc;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW)
        faults << columnText(check.get(), 0);
    // A page the engine cannot read or decipher stops the check itself.
    if (rc != SQLITE_DONE)
        return fail(QStringLiteral("有数据页无法读出：") + lastMessage(table->db));
    if (faults == QStringList{QStringLiteral("ok")})
        return true;
    // The engine lists every fault, a hundred lines for one torn page; the first few say enough.
    constexpr int kShown = 3;
    QStringList lines;
    for (const QString& line : faults.join(u'\n').split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("***"))) // "*** in database main ***"
            lines << line;
    }
    QString shown = lines.mid(0, kShown).join(QStringLiteral("；"));
    if (lines.size() > kShown)
        shown += QStringLiteral("……");
    return fail(shown);
}
