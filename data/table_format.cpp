#include "data/table_format.h"

#include "data/statement_progress.h"
#include "platform/backup_cipher.h"
#include "platform/file_ops.h"
#include "platform/gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstdio>

using namespace sqlite_util;

namespace {

const QByteArray kFormatName = "taliborn-table";
const int kFormatVersion = 2;
const int kFirstOrderedVersion = 2; // version 1 ordered the records by their row id

QByteArray sqlType(FieldType type)
{
    switch (type) {
    case FieldType::Float:
    case FieldType::Double:
        return "REAL";
    case FieldType::Text:
    case FieldType::Memo:
        return "TEXT";
    case FieldType::Bytes:
        return "BLOB";
    default:
        return "INTEGER";
    }
}

// Physical order of the columns in a row: small fixed-size values first, then short texts,
// then memos and pictures, so that reading a record's numbers never walks over a picture.
int storageClass(FieldType type)
{
    switch (type) {
    case FieldType::Text:
        return 1;
    case FieldType::Memo:
    case FieldType::Bytes:
        return 2;
    default:
        return 0;
    }
}

bool isKnownType(int code)
{
    return (code >= 1 && code <= 8) || (code >= 10 && code <= 12);
}

} // namespace

bool TableLayout::validate(const QVector<FieldDef>& fields, QString* error)
{
    if (fields.isEmpty()) {
        *error = QStringLiteral("数据表至少要有一个字段");
        return false;
    }
    QSet<QString> seen;
    for (const FieldDef& field : fields) {
        const QString name = field.name.trimmed();
        if (name.isEmpty() || name != field.name || gbk::byteLength(name) > 16) {
            *error =
                QStringLiteral("字段名“%1”不合规定（1至16字节，不含首尾空格）").arg(field.name);
            return false;
        }
        if (seen.contains(name.toLower())) {
            *error = QStringLiteral("字段名“%1”重复").arg(name);
            return false;
        }
        seen.insert(name.toLower());
        if (!isKnownType(int(field.type))) {
            *error = QStringLiteral("字段“%1”的类型代码 %2 不存在").arg(name).arg(int(field.type));
            return false;
        }
        if (field.type == FieldType::Text && (field.maxLength < 0 || field.maxLength > 1024)) {
            *error = QStringLiteral("字段“%1”的长度应在1至1024字节之间").arg(name);
            return false;
        }
    }
    return true;
}

TableLayout TableLayout::forFields(const QVector<FieldDef>& fields)
{
    TableLayout layout;
    layout.version = kFormatVersion;
    for (int i = 0; i < fields.size(); ++i) {
        FieldDef field = fields.at(i);
        if (field.type == FieldType::Text && field.maxLength == 0)
            field.maxLength = 20;
        if (field.type != FieldType::Text)
            field.maxLength = 0;
        layout.fields.push_back(field);
        layout.columns.push_back("c" + QByteArray::number(i + 1));
        layout.numbers.insert(field.name.toLower(), i + 1);
    }
    return layout;
}

bool TableLayout::load(sqlite3* db, QString* error)
{
    fields.clear();
    columns.clear();
    numbers.clear();
    Statement meta;
    if (!meta.prepare(db, "SELECT key, value FROM tb_meta")) {
        *error = QStringLiteral("文件不是本程序的数据表");
        return false;
    }
    QByteArray format;
    QByteArray versionText;
    int rc;
    while ((rc = sqlite3_step(meta.get())) == SQLITE_ROW) {
        const QByteArray key = columnBytes(meta.get(), 0);
        if (key == "format")
            format = columnBytes(meta.get(), 1);
        else if (key == "version")
            versionText = columnBytes(meta.get(), 1);
        else if (key == "created")
            created = QDateTime::fromString(columnText(meta.get(), 1), Qt::ISODate);
    }
    if (rc != SQLITE_DONE || format != kFormatName) {
        *error = QStringLiteral("文件不是本程序的数据表");
        return false;
    }
    bool numeric = false;
    version = versionText.toInt(&numeric);
    if (!numeric || version < 1 || version > kFormatVersion) {
        *error =
            QStringLiteral("数据表的格式版本 %1 无法识别").arg(QString::fromLatin1(versionText));
        return false;
    }
    created.setTimeSpec(Qt::UTC);

    Statement list;
    if (!list.prepare(db, "SELECT num, name, type, maxlen, col FROM tb_fields ORDER BY num")) {
        *error = lastMessage(db);
        return false;
    }
    while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
        const int code = sqlite3_column_int(list.get(), 2);
        const QByteArray column = columnBytes(list.get(), 4);
        const bool wellFormed = sqlite3_column_int(list.get(), 0) == fields.size() + 1 &&
                                isKnownType(code) && column.size() > 1 && column.at(0) == 'c' &&
                                column.mid(1).toInt() > 0;
        if (!wellFormed) {
            *error = QStringLiteral("数据表的字段定义已损坏");
            return false;
        }
        FieldDef field{columnText(list.get(), 1), FieldType(code),
                       sqlite3_column_int(list.get(), 3)};
        numbers.insert(field.name.toLower(), fields.size() + 1);
        fields.push_back(field);
        columns.push_back(column);
    }
    if (rc != SQLITE_DONE || fields.isEmpty()) {
        *error = QStringLiteral("数据表的字段定义已损坏");
        return false;
    }
    return true;
}

QByteArray TableLayout::columnList() const
{
    return columns.toList().join(", ");
}

bool TableLayout::isCurrentVersion() const
{
    return version == kFormatVersion;
}

QByteArray TableLayout::orderColumn() const
{
    return version >= kFirstOrderedVersion ? QByteArray("ord") : QByteArray("rowid");
}

void TableLayout::rename(int field, const QString& name)
{
    numbers.remove(fields[field - 1].name.toLower());
    fields[field - 1].name = name;
    numbers.insert(name.toLower(), field);
}

bool TableLayout::writeSchema(sqlite3* db, const QByteArray& schema, const QDateTime& createdAt,
                              QString* error) const
{
    QVector<int> order;
    for (int cls = 0; cls < 3; ++cls) {
        for (int i = 0; i < fields.size(); ++i) {
            if (storageClass(fields.at(i).type) == cls)
                order.push_back(i);
        }
    }
    QByteArray records = "CREATE TABLE " + schema +
                         ".tb_records (id INTEGER PRIMARY KEY, ord INTEGER NOT NULL, del INTEGER "
                         "NOT NULL DEFAULT 0";
    for (int i : order)
        records += ", " + columns.at(i) + " " + sqlType(fields.at(i).type);
    records += ")";
    if (!exec(db, "CREATE TABLE " + schema + ".tb_meta (key TEXT PRIMARY KEY, value TEXT)",
              error) ||
        !exec(db,
              "CREATE TABLE " + schema +
                  ".tb_fields (num INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER NOT "
                  "NULL, maxlen INTEGER NOT NULL, col TEXT NOT NULL)",
              error) ||
        !exec(db, records, error) ||
        !exec(db, "CREATE UNIQUE INDEX " + schema + ".tb_records_ord ON tb_records (ord)", error))
        return false;

    Statement meta;
    if (!meta.prepare(db, "INSERT INTO " + schema + ".tb_meta (key, value) VALUES (?1, ?2)")) {
        *error = lastMessage(db);
        return false;
    }
    const QString stamp = createdAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const QList<QPair<QString, QString>> entries = {
        {QStringLiteral("format"), QString::fromLatin1(kFormatName)},
        {QStringLiteral("version"), QString::number(kFormatVersion)},
        {QStringLiteral("created"), stamp}};
    for (const auto& entry : entries) {
        meta.reset();
        bindText(meta.get(), 1, entry.first);
        bindText(meta.get(), 2, entry.second);
        if (!meta.run()) {
            *error = lastMessage(db);
            return false;
        }
    }
    Statement add;
    if (!add.prepare(db,
                     "INSERT INTO " + schema +
                         ".tb_fields (num, name, type, maxlen, col) VALUES (?1, ?2, ?3, ?4, ?5)")) {
        *error = lastMessage(db);
        return false;
    }
    for (int i = 0; i < fields.size(); ++i) {
        add.reset();
        sqlite3_bind_int(add.get(), 1, i + 1);
        bindText(add.get(), 2, fields.at(i).name);
        sqlite3_bind_int(add.get(), 3, int(fields.at(i).type));
        sqlite3_bind_int(add.get(), 4, fields.at(i).maxLength);
        bindText(add.get(), 5, QString::fromLatin1(columns.at(i)));
        if (!add.run()) {
            *error = lastMessage(db);
            return false;
        }
    }
    return true;
}

QString temporaryPath(const QString& target)
{
    return target + QStringLiteral(".tmp");
}

bool replaceFile(const QString& source, const QString& target, QString* error)
{
    // rename(2) replaces the target in one step: a reader sees the old file or the new one.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) !=
        0) {
        *error = QStringLiteral("无法写入 %1").arg(target);
        QFile::remove(source);
        return false;
    }
    return true;
}

bool createTableFile(const QString& path, const QVector<FieldDef>& fields, const QString& password,
                     const QDateTime& created, QString* error)
{
    const QString temporary = temporaryPath(path);
    QFile::remove(temporary + QStringLiteral("-journal"));
    if (!files::createPrivateFile(temporary)) {
        *error = QStringLiteral("无法创建数据表 %1").arg(path);
        return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(temporary).constData(), &db, kOpenFlags, nullptr) !=
        SQLITE_OK) {
        *error = QStringLiteral("无法创建数据表 %1").arg(path);
        sqlite3_close_v2(db);
        return false;
    }
    bool ok = true;
    if (!password.isEmpty()) {
        const QByteArray key = password.toUtf8();
        sqlite3_key(db, key.constData(), int(key.size()));
        ok = setNewFilePageSize(db, "main", error);
    }
    configureConnection(db);
    const TableLayout layout = TableLayout::forFields(fields);
    ok = ok && exec(db, "BEGIN", error) && layout.writeSchema(db, "main", created, error) &&
         exec(db, "COMMIT", error);
    sqlite3_close_v2(db);
    if (!ok) {
        QFile::remove(temporary);
        if (error->isEmpty())
            *error = QStringLiteral("无法创建数据表 %1").arg(path);
        return false;
    }
    return replaceFile(temporary, path, error);
}

bool copyRowsInto(sqlite3* db, const QString& target, const QString& password,
                  const TableLayout& layout, const QDateTime& created,
                  const std::function<bool(sqlite3*, QString*)>& fill, QString* error)
{
    const QString temporary = temporaryPath(target);
    QFile::remove(temporary + QStringLiteral("-journal"));
    if (!files::createPrivateFile(temporary)) {
        *error = QStringLiteral("无法创建数据表 %1").arg(target);
        return false;
    }
    Statement attach;
    if (!attach.prepare(db, "ATTACH DATABASE ?1 AS copy_target KEY ?2")) {
        *error = lastMessage(db);
        return false;
    }
    bindText(attach.get(), 1, temporary);
    const QByteArray key = password.isEmpty() ? QByteArray() : newFileKey(password, db);
    sqlite3_bind_text(attach.get(), 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    if (!attach.run()) {
        *error = QStringLiteral("无法创建数据表 %1：%2").arg(target, lastMessage(db));
        QFile::remove(temporary);
        return false;
    }
    attach.finalize();
    bool ok = (key.isEmpty() || setNewFilePageSize(db, "copy_target", error)) &&
              exec(db, "BEGIN", error) && layout.writeSchema(db, "copy_target", created, error) &&
              fill(db, error) && exec(db, "COMMIT", error);
    if (!ok)
        exec(db, "ROLLBACK");
    exec(db, "DETACH DATABASE copy_target");
    if (!ok) {
        QFile::remove(temporary);
        if (error->isEmpty())
            *error = lastMessage(db);
        return false;
    }
    return replaceFile(temporary, target, error);
}

bool upgradeTableFile(sqlite3* db, const QString& path, const QString& password,
                      const TableLayout& layout, QString* error)
{
    TableLayout upgraded = layout;
    upgraded.version = kFormatVersion;
    const QByteArray columns = layout.columnList();
    return copyRowsInto(
        db, path, password, upgraded, layout.created,
        [&](sqlite3* source, QString* why) {
            // The record numbers become the row ids, and their order the keys.
            if (!exec(source,
                      "INSERT INTO copy_target.tb_records (id, ord, del, " + columns +
                          ") SELECT pos, pos * " + QByteArray::number(kOrderGap) + ", del, " +
                          columns + " FROM main.tb_records ORDER BY pos",
                      why))
                return false;
            Statement side;
            if (!side.prepare(source, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' "
                                      "AND name = 'tb_side'")) {
                *why = lastMessage(source);
                return false;
            }
            const bool hasSide = sqlite3_step(side.get()) == SQLITE_ROW;
            side.finalize();
            if (!hasSide)
                return true;
            return exec(source,
                        "CREATE TABLE copy_target.tb_side (key TEXT PRIMARY KEY, value BLOB NOT "
                        "NULL)",
                        why) &&
                   exec(source,
                        "INSERT INTO copy_target.tb_side SELECT key, value FROM main.tb_side", why);
        },
        error);
}

bool exportTableFile(sqlite3* db, const QString& target, const QString& password, QString* error)
{
    QFile::remove(target + QStringLiteral("-journal"));
    if (!files::createPrivateFile(target)) {
        *error = QStringLiteral("无法写入 %1").arg(target);
        return false;
    }
    Statement attach;
    if (!attach.prepare(db, "ATTACH DATABASE ?1 AS rekeyed KEY ?2")) {
        *error = lastMessage(db);
        return false;
    }
    bindText(attach.get(), 1, target);
    // Keyed as a copy is, so that opening the new file derives no key again.
    const QByteArray key = password.isEmpty() ? QByteArray() : newFileKey(password, db);
    sqlite3_bind_text(attach.get(), 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    if (!attach.run()) {
        *error = lastMessage(db);
        QFile::remove(target);
        return false;
    }
    attach.finalize();
    const bool ok = (password.isEmpty() || setNewFilePageSize(db, "rekeyed", error)) &&
                    exec(db, "SELECT sqlcipher_export('rekeyed')", error);
    exec(db, "DETACH DATABASE rekeyed");
    if (!ok)
        QFile::remove(target);
    return ok;
}

bool writeKeyedImage(const QByteArray& image, const QString& target, const QString& password,
                     QString* error, StatementProgress* progress)
{
    const ImageConnection source(image);
    if (!source.db()) {
        *error = source.error();
        return false;
    }
    if (progress)
        progress->attach(source.db());
    // Only a whole table replaces what lies at target.
    Statement check;
    const bool stepped =
        check.prepare(source.db(), "PRAGMA quick_check") && sqlite3_step(check.get()) == SQLITE_ROW;
    const QString verdict = stepped ? columnText(check.get(), 0) : lastMessage(source.db());
    check.finalize();
    if (verdict != u"ok") {
        *error = QStringLiteral("不是完好的数据表（%1）").arg(verdict);
        return false;
    }
    return writeTableCopy(source.db(), target, password, error);
}

bool writeTableCopy(sqlite3* db, const QString& target, const QString& password, QString* error)
{
    const QString temporary = temporaryPath(target);
    return exportTableFile(db, temporary, password, error) && replaceFile(temporary, target, error);
}

bool fileIsEncryptedTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(16);
    if (head.size() < 16)
        return false;
    return head != QByteArray("SQLite format 3\0", 16) && !isEnciphered(head);
}
