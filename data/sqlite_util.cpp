#include "data/sqlite_util.h"

#include "data/gbk_order.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <openssl/evp.h>

namespace sqlite_util {

bool Statement::prepare(sqlite3* db, const QByteArray& sql)
{
    finalize();
    return sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr) == SQLITE_OK;
}

void Statement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

bool Statement::run()
{
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    const bool done = rc == SQLITE_DONE;
    if (!done)
        sqlite3_reset(m_stmt); // keeps the error text on the connection
    return done;
}

void Statement::finalize()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

bool exec(sqlite3* db, const QByteArray& sql, QString* error)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error)
        *error = message ? QString::fromUtf8(message) : lastMessage(db);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

bool hasTable(sqlite3* db, const char* name)
{
    Statement find;
    if (!find.prepare(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"))
        return false;
    sqlite3_bind_text(find.get(), 1, name, -1, SQLITE_STATIC);
    return sqlite3_step(find.get()) == SQLITE_ROW;
}

QString lastMessage(sqlite3* db)
{
    // Read after the connection moved on (a reset, a later statement that succeeded), the
    // engine's text is "not an error": never a reason to give for a failure.
    const int code = db ? sqlite3_errcode(db) & 0xff : SQLITE_OK;
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE || text.isEmpty())
        return kNoReason;
    if (code == SQLITE_CORRUPT)
        return QStringLiteral("数据表已损坏（%1）").arg(text);
    return text;
}

QString columnText(sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)) : QString();
}

QByteArray columnBytes(sqlite3_stmt* stmt, int column)
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return data ? QByteArray(data, sqlite3_column_bytes(stmt, column)) : QByteArray();
}

bool bindText(sqlite3_stmt* stmt, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

namespace {

// containsNoCase(text, part): 1 when text contains part with letters compared without regard to
// case (Unicode case folding, so full-width and non-Latin letters match too), else 0. The part is
// taken literally: no character is a wildcard. The part is usually one bound value for the whole
// statement, so its conversion is kept between rows.
void containsNoCase(sqlite3_context* context, int, sqlite3_value** args)
{
    const auto* part = static_cast<const QString*>(sqlite3_get_auxdata(context, 1));
    QString fresh;
    if (!part) {
        const auto* partText = reinterpret_cast<const char*>(sqlite3_value_text(args[1]));
        fresh = QString::fromUtf8(partText, partText ? sqlite3_value_bytes(args[1]) : 0);
        part = &fresh;
        sqlite3_set_auxdata(context, 1, new QString(fresh),
                            [](void* kept) { delete static_cast<QString*>(kept); });
    }
    // A field never written is NULL and reads as an empty text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const QString haystack = QString::fromUtf8(text, text ? sqlite3_value_bytes(args[0]) : 0);
    sqlite3_result_int(context, haystack.contains(*part, Qt::CaseInsensitive) ? 1 : 0);
}

// The key a table's password derives, as the database engine derives it (PBKDF2-HMAC-SHA1 over
// the file's 16-byte salt). Derivation is deliberately slow, and the ledger is closed and opened
// again after every command that leaves it, so each (password, salt) pair is derived once per
// run and then handed to the engine as a raw key.
constexpr int kKdfIterations = 64000;
constexpr int kSaltBytes = 16;

// Empty when the derivation failed.
QByteArray rawKey(const QString& password, const QByteArray& salt)
{
    static QHash<QPair<QString, QByteArray>, QByteArray> derived;
    const auto key = qMakePair(password, salt);
    auto found = derived.find(key);
    if (found == derived.end()) {
        // The same derivation the engine makes, by the same library: twice as fast as Qt's, which
        // the start pays for each file of its own salt.
        const QByteArray utf8 = password.toUtf8();
        QByteArray bytes(32, '\0');
        if (PKCS5_PBKDF2_HMAC_SHA1(utf8.constData(), int(utf8.size()),
                                   reinterpret_cast<const unsigned char*>(salt.constData()),
                                   int(salt.size()), kKdfIterations, int(bytes.size()),
                                   reinterpret_cast<unsigned char*>(bytes.data())) != 1)
            return {};
        found = derived.insert(key, "x'" + bytes.toHex() + "'");
    }
    return *found;
}

int gbkCollation(void*, int aLength, const void* a, int bLength, const void* b)
{
    return gbkorder::compareUtf8(static_cast<const char*>(a), aLength, static_cast<const char*>(b),
                                 bLength);
}

// The page size a journal left beside path by an interrupted write records in its header, which
// is never enciphered; 0 when there is no such journal. The journal is played back by the first
// read, in pages of that size: read with any other page size, it would be damaged.
int hotJournalPageSize(const QString& path)
{
    QFile journal(path + QStringLiteral("-journal"));
    if (!journal.open(QIODevice::ReadOnly))
        return 0;
    static const QByteArray kMagic = QByteArray::fromHex("d9d505f920a163d7");
    const QByteArray header = journal.read(28);
    if (header.size() < 28 || !header.startsWith(kMagic))
        return 0;
    return int(qFromBigEndian<quint32>(header.constData() + 24));
}

// Opens the file keyed with key (none when empty) in pages of cipherPageSize bytes and checks that
// the key fits and the file is whole enough to use. keyRefused tells a key or page size that does
// not fit the file from other failures.
sqlite3* tryOpen(const QString& path, const QByteArray& key, int cipherPageSize, QString* error,
                 ImageAttach images, bool* keyRefused)
{
    *keyRefused = false;
    sqlite3* db = nullptr;
    // Even a table opened for reading gets a writable connection: copies and sorts attach their
    // new files to it, and an attached file takes the connection's flags. The file exists, so
    // CREATE only matters to those attached files; read-only access is enforced by the store.
    const char* vfs = nullptr;
    if (images == ImageAttach::Allowed) {
        if (!imageVfs()) {
            *error = QStringLiteral("数据库引擎不能在内存中写数据表");
            return nullptr;
        }
        vfs = imageVfs()->zName;
    }
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, kOpenFlags, vfs) != SQLITE_OK) {
        *error = db ? lastMessage(db) : QStringLiteral("无法打开文件");
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 3000);
    if (!key.isEmpty()) {
        sqlite3_key(db, key.constData(), int(key.size()));
        exec(db, "PRAGMA cipher_page_size = " + QByteArray::number(cipherPageSize));
    }
    // Reading the schema is the first use of the key: a wrong key or a foreign file fails here.
    // A hot journal left by an interrupted write is rolled back by this first read as well.
    sqlite3_stmt* stmt = nullptr;
    int pages = 0;
    int filePageSize = 0;
    bool readable = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt,
                                       nullptr) == SQLITE_OK &&
                    sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    if (readable) {
        readable = sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &stmt, nullptr) == SQLITE_OK &&
                   sqlite3_step(stmt) == SQLITE_ROW;
        pages = readable ? sqlite3_column_int(stmt, 0) : 0;
        sqlite3_finalize(stmt);
        filePageSize = readable ? sqlite_util::pageSize(db) : 0;
        readable = filePageSize > 0;
    }
    if (!readable) {
        const int code = sqlite3_errcode(db);
        *keyRefused = code == SQLITE_NOTADB;
        *error = code == SQLITE_NOTADB
                     ? QStringLiteral("密码不对，或者文件不是数据表")
                     : QStringLiteral("文件已损坏或无法读取（%1）").arg(lastMessage(db));
        sqlite3_close_v2(db);
        return nullptr;
    }
    if (QFileInfo(path).size() < qint64(pages) * filePageSize) {
        *error = QStringLiteral("文件不完整，可能已被截断");
        sqlite3_close_v2(db);
        return nullptr;
    }
    configureConnection(db);
    sqlite3_create_function_v2(db, "contains_nocase", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               nullptr, containsNoCase, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(db, "gbk", SQLITE_UTF8, nullptr, gbkCollation, nullptr);
    return db;
}

} // namespace

void configureConnection(sqlite3* db)
{
    // Sorts, order tables and index builds keep what they set aside in memory: the engine would
    // write it to temporary files without the key. (No slower: nothing goes to the disk.)
    exec(db, "PRAGMA temp_store = MEMORY");
    // A record whose stated sizes do not fit its page is reported as damage instead of being read
    // past the page's end. Measured free: two full reads of the 100,000-loan ledger took 0.45 s of
    // CPU with it and without it.
    exec(db, "PRAGMA cell_size_check = ON");
    // The kill-safe commit: the original of every page a change touches goes to the journal
    // beside the file, both reach the disk before the change counts, and the journal is deleted
    // after, so a kill or a power loss leaves the state before or after a change, never between.
    // These are the engine's own defaults, stated so that they hold whatever it was built with;
    // they cost what they did.
    exec(db, "PRAGMA journal_mode = DELETE");
    exec(db, "PRAGMA synchronous = FULL");
    // Every page read is deciphered and checked, which costs far more than the read. The usual
    // cache is the engine's 2 MB: it holds the upper levels of the records' tree (under 1 MB at
    // 100,000 loans), all that going to a record by its row id reads besides the record's own
    // page. Work that goes through the whole table more than once raises it for its duration
    // (RecordStore::holdWholeTable()): at 100,000 loans that took the CPU time of the carry-over
    // from 3.4 s to 2.0 s, of the batch change from 4.5 s to 2.7 s and of the summary from 2.0 s
    // to 1.4 s.
    setCacheKb(db, kUsualCacheKb);
}

qint64 wholeFileCacheKb(const QString& path)
{
    // A tenth over the file: an update builds new pages beside those it replaces.
    const qint64 kb = QFileInfo(path).size() / 1024 * 11 / 10;
    return std::clamp(kb, kUsualCacheKb, kLargestCacheKb);
}

bool setCacheKb(sqlite3* db, qint64 kb)
{
    return exec(db, "PRAGMA main.cache_size = -" + QByteArray::number(kb));
}

QByteArray newFileKey(const QString& password, sqlite3* db)
{
    const char* name = sqlite3_db_filename(db, "main");
    QFile file(QFile::decodeName(name ? name : ""));
    QByteArray salt = file.open(QIODevice::ReadOnly) ? file.read(kSaltBytes) : QByteArray();
    // A file without password begins with the engine's fixed header, which is no salt.
    if (salt.size() != kSaltBytes || salt.startsWith("SQLite format 3")) {
        quint32 words[kSaltBytes / sizeof(quint32)];
        QRandomGenerator::system()->fillRange(words);
        salt = QByteArray(reinterpret_cast<const char*>(words), kSaltBytes);
    }
    const QByteArray key = rawKey(password, salt);
    // Should the derivation fail, the engine derives the key from the password itself.
    if (key.isEmpty())
        return password.toUtf8();
    return key.left(key.size() - 1) + salt.toHex() + "'";
}

sqlite3* openConnection(const QString& path, const QString& password, QString* error,
                        ImageAttach images)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.exists()) {
        *error = QStringLiteral("文件不存在");
        return nullptr;
    }
    if (!info.isFile()) {
        *error = QStringLiteral("不是文件");
        return nullptr;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取文件：") + file.errorString();
        return nullptr;
    }
    bool keyRefused = false;
    if (password.isEmpty())
        return tryOpen(path, {}, 0, error, images, &keyRefused);
    const QByteArray salt = file.read(kSaltBytes);
    file.close();
    // A file too short to hold a salt is no keyed table; the engine says so.
    QByteArray key = salt.size() == kSaltBytes ? rawKey(password, salt) : QByteArray();
    if (key.isEmpty())
        key = password.toUtf8();
    // The page size is not written anywhere readable without the key: a read in pages of the
    // wrong size fails its checksum like a wrong key and changes nothing, so the sizes are tried
    // in turn, unless an interrupted write's journal says which it is.
    const int journalled = hotJournalPageSize(path);
    const bool known = journalled == kCipherPageSize || journalled == kLegacyCipherPageSize;
    for (const int pageSize : {kCipherPageSize, kLegacyCipherPageSize}) {
        if (known && pageSize != journalled)
            continue;
        if (sqlite3* db = tryOpen(path, key, pageSize, error, images, &keyRefused))
            return db;
        if (!keyRefused)
            break;
    }
    return nullptr;
}

bool setNewFilePageSize(sqlite3* db, const QByteArray& schema, QString* error)
{
    return exec(db,
                "PRAGMA " + schema + ".cipher_page_size = " + QByteArray::number(kCipherPageSize),
                error);
}

int pageSize(sqlite3* db)
{
    Statement read;
    return read.prepare(db, "PRAGMA main.page_size") && sqlite3_step(read.get()) == SQLITE_ROW
               ? sqlite3_column_int(read.get(), 0)
               : 0;
}

} // namespace sqlite_util
