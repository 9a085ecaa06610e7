#include "data/sqlite_util.h"

#include "data/gbk_order.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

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

QByteArray rawKey(const QString& password, const QByteArray& salt)
{
    static QHash<QPair<QString, QByteArray>, QByteArray> derived;
    const auto key = qMakePair(password, salt);
    auto found = derived.find(key);
    if (found == derived.end()) {
        const QByteArray bytes = QPasswordDigestor::deriveKeyPbkdf2(
            QCryptographicHash::Sha1, password.toUtf8(), salt, kKdfIterations, 32);
        found = derived.insert(key, "x'" + bytes.toHex() + "'");
    }
    return *found;
}

int gbkCollation(void*, int aLength, const void* a, int bLength, const void* b)
{
    return gbkorder::compareUtf8(static_cast<const char*>(a), aLength, static_cast<const char*>(b),
                                 bLength);
}

sqlite3_vfs* imageVfs();

// Opens the file keyed with key (none when empty) and checks that the key fits and the file is
// whole enough to use.
sqlite3* tryOpen(const QString& path, const QByteArray& key, QString* error, ImageAttach images)
{
    sqlite3* db = nullptr;
    // Even a table opened for reading gets a writable connection: copies and sorts attach their
    // new files to it, and an attached file takes the connection's flags. The file exists, so
    // CREATE only matters to those attached files; read-only access is enforced by the store.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const char* vfs = nullptr;
    if (images == ImageAttach::Allowed) {
        if (!imageVfs()) {
            *error = QStringLiteral("数据库引擎不能在内存中写数据表");
            return nullptr;
        }
        vfs = imageVfs()->zName;
    }
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, vfs) != SQLITE_OK) {
        *error = db ? lastMessage(db) : QStringLiteral("无法打开文件");
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 3000);
    if (!key.isEmpty())
        sqlite3_key(db, key.constData(), int(key.size()));
    // Reading the schema is the first use of the key: a wrong key or a foreign file fails here.
    // A hot journal left by an interrupted write is rolled back by this first read as well.
    sqlite3_stmt* stmt = nullptr;
    int pages = 0;
    int pageSize = 0;
    bool readable = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt,
                                       nullptr) == SQLITE_OK &&
                    sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    if (readable) {
        readable = sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &stmt, nullptr) == SQLITE_OK &&
                   sqlite3_step(stmt) == SQLITE_ROW;
        pages = readable ? sqlite3_column_int(stmt, 0) : 0;
        sqlite3_finalize(stmt);
        readable = readable &&
                   sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &stmt, nullptr) == SQLITE_OK &&
                   sqlite3_step(stmt) == SQLITE_ROW;
        pageSize = readable ? sqlite3_column_int(stmt, 0) : 0;
        sqlite3_finalize(stmt);
    }
    if (!readable) {
        const int code = sqlite3_errcode(db);
        *error = code == SQLITE_NOTADB
                     ? QStringLiteral("密码不对，或者文件不是数据表")
                     : QStringLiteral("文件已损坏或无法读取（%1）").arg(lastMessage(db));
        sqlite3_close_v2(db);
        return nullptr;
    }
    if (QFileInfo(path).size() < qint64(pages) * pageSize) {
        *error = QStringLiteral("文件不完整，可能已被截断");
        sqlite3_close_v2(db);
        return nullptr;
    }
    exec(db, "PRAGMA cell_size_check = ON");
    sqlite3_create_function_v2(db, "contains_nocase", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               nullptr, containsNoCase, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(db, "gbk", SQLITE_UTF8, nullptr, gbkCollation, nullptr);
    // Sorts run inside the engine; rows it sets aside while sorting stay in memory rather than in
    // temporary files, which the engine would write without the key.
    exec(db, "PRAGMA temp_store = MEMORY");
    return db;
}

} // namespace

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
    if (password.isEmpty())
        return tryOpen(path, {}, error, images);
    const QByteArray salt = file.read(kSaltBytes);
    file.close();
    // A file too short to hold a salt is no keyed table; the engine says so.
    return tryOpen(path, salt.size() == kSaltBytes ? rawKey(password, salt) : password.toUtf8(),
                   error, images);
}

namespace {

// The images behind open ImageConnections, by the file name the connection was opened with. The
// names lie under a prefix that no real file has, so nothing under it is ever looked up on disk.
const QByteArray kImagePrefix = "/taliborn-memory-image-";

std::mutex& imagesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// An image is read-only unless it was registered with its writable bytes.
struct Image
{
    const QByteArray* bytes = nullptr;
    QByteArray* writable = nullptr;
};

QHash<QByteArray, Image>& images()
{
    static QHash<QByteArray, Image> registered;
    return registered;
}

bool isImageName(const char* name)
{
    return name && std::strncmp(name, kImagePrefix.constData(), size_t(kImagePrefix.size())) == 0;
}

struct ImageFile
{
    sqlite3_file base;
    Image image;
};

const QByteArray& imageOf(sqlite3_file* file)
{
    return *reinterpret_cast<ImageFile*>(file)->image.bytes;
}

QByteArray* writableImageOf(sqlite3_file* file)
{
    return reinterpret_cast<ImageFile*>(file)->image.writable;
}

int imageClose(sqlite3_file*)
{
    return SQLITE_OK;
}

int imageRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    const QByteArray& image = imageOf(file);
    const sqlite3_int64 available =
        std::clamp<sqlite3_int64>(sqlite3_int64(image.size()) - offset, 0, amount);
    if (available > 0)
        std::memcpy(buffer, image.constData() + offset, size_t(available));
    if (available == amount)
        return SQLITE_OK;
    // The engine relies on the unread rest being zeroed.
    std::memset(static_cast<char*>(buffer) + available, 0, size_t(amount - available));
    return SQLITE_IOERR_SHORT_READ;
}

int imageWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    QByteArray* image = writableImageOf(file);
    if (!image)
        return SQLITE_READONLY;
    const sqlite3_int64 end = offset + amount;
    if (end > image->size()) {
        const qsizetype oldSize = image->size();
        image->resize(qsizetype(end));
        // A write past the end leaves a hole that reads as zeros, as in a file.
        if (offset > oldSize)
            std::memset(image->data() + oldSize, 0, size_t(offset - oldSize));
    }
    std::memcpy(image->data() + offset, buffer, size_t(amount));
    return SQLITE_OK;
}

int imageTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    QByteArray* image = writableImageOf(file);
    if (!image)
        return SQLITE_READONLY;
    if (size < image->size())
        image->truncate(qsizetype(size));
    return SQLITE_OK;
}

int imageSync(sqlite3_file*, int)
{
    return SQLITE_OK;
}

int imageFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    *size = imageOf(file).size();
    return SQLITE_OK;
}

int imageLock(sqlite3_file*, int)
{
    return SQLITE_OK;
}

int imageCheckReservedLock(sqlite3_file*, int* reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}

int imageFileControl(sqlite3_file*, int, void*)
{
    return SQLITE_NOTFOUND;
}

int imageSectorSize(sqlite3_file*)
{
    return 4096;
}

int imageDeviceCharacteristics(sqlite3_file* file)
{
    return writableImageOf(file) ? 0 : SQLITE_IOCAP_IMMUTABLE;
}

const sqlite3_io_methods* imageMethods()
{
    static const sqlite3_io_methods methods = [] {
        sqlite3_io_methods m = {};
        m.iVersion = 1;
        m.xClose = imageClose;
        m.xRead = imageRead;
        m.xWrite = imageWrite;
        m.xTruncate = imageTruncate;
        m.xSync = imageSync;
        m.xFileSize = imageFileSize;
        m.xLock = imageLock;
        m.xUnlock = imageLock;
        m.xCheckReservedLock = imageCheckReservedLock;
        m.xFileControl = imageFileControl;
        m.xSectorSize = imageSectorSize;
        m.xDeviceCharacteristics = imageDeviceCharacteristics;
        return m;
    }();
    return &methods;
}

// A VFS that serves registered images from memory and hands every other file to the default
// VFS, so that a table attached to an image's connection is an ordinary file.
sqlite3_vfs* fallbackOf(sqlite3_vfs* vfs)
{
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    if (!isImageName(name))
        return fallbackOf(vfs)->xOpen(fallbackOf(vfs), name, file, flags, outFlags);
    std::lock_guard<std::mutex> lock(imagesMutex());
    const Image image = images().value(QByteArray(name));
    // An image's journal or any other companion file is never made.
    if (!image.bytes || !(flags & SQLITE_OPEN_MAIN_DB))
        return SQLITE_CANTOPEN;
    auto* imageFile = reinterpret_cast<ImageFile*>(file);
    imageFile->base.pMethods = imageMethods();
    imageFile->image = image;
    if (outFlags)
        *outFlags = flags;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    return isImageName(name) ? SQLITE_OK : fallbackOf(vfs)->xDelete(fallbackOf(vfs), name, syncDir);
}

int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result)
{
    if (!isImageName(name))
        return fallbackOf(vfs)->xAccess(fallbackOf(vfs), name, flags, result);
    *result = 0; // an image has no journal
    return SQLITE_OK;
}

int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    if (!isImageName(name))
        return fallbackOf(vfs)->xFullPathname(fallbackOf(vfs), name, size, out);
    sqlite3_snprintf(size, out, "%s", name);
    return SQLITE_OK;
}

void* vfsDlOpen(sqlite3_vfs* vfs, const char* name)
{
    return fallbackOf(vfs)->xDlOpen(fallbackOf(vfs), name);
}

void vfsDlError(sqlite3_vfs* vfs, int size, char* message)
{
    fallbackOf(vfs)->xDlError(fallbackOf(vfs), size, message);
}

void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
{
    return fallbackOf(vfs)->xDlSym(fallbackOf(vfs), handle, symbol);
}

void vfsDlClose(sqlite3_vfs* vfs, void* handle)
{
    fallbackOf(vfs)->xDlClose(fallbackOf(vfs), handle);
}

int vfsRandomness(sqlite3_vfs* vfs, int size, char* out)
{
    return fallbackOf(vfs)->xRandomness(fallbackOf(vfs), size, out);
}

int vfsSleep(sqlite3_vfs* vfs, int microseconds)
{
    return fallbackOf(vfs)->xSleep(fallbackOf(vfs), microseconds);
}

int vfsCurrentTime(sqlite3_vfs* vfs, double* now)
{
    return fallbackOf(vfs)->xCurrentTime(fallbackOf(vfs), now);
}

int vfsGetLastError(sqlite3_vfs* vfs, int size, char* message)
{
    return fallbackOf(vfs)->xGetLastError(fallbackOf(vfs), size, message);
}

int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now)
{
    return fallbackOf(vfs)->xCurrentTimeInt64(fallbackOf(vfs), now);
}

// Registered once, on first use; null when there is no default VFS to lean on.
sqlite3_vfs* imageVfs()
{
    static sqlite3_vfs* registered = []() -> sqlite3_vfs* {
        sqlite3_vfs* fallback = sqlite3_vfs_find(nullptr);
        if (!fallback || fallback->iVersion < 2)
            return nullptr;
        static sqlite3_vfs vfs = {};
        vfs.iVersion = 2;
        vfs.szOsFile = std::max(fallback->szOsFile, int(sizeof(ImageFile)));
        vfs.mxPathname = fallback->mxPathname;
        vfs.zName = "taliborn-memory-image";
        vfs.pAppData = fallback;
        vfs.xOpen = vfsOpen;
        vfs.xDelete = vfsDelete;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = vfsFullPathname;
        vfs.xDlOpen = vfsDlOpen;
        vfs.xDlError = vfsDlError;
        vfs.xDlSym = vfsDlSym;
        vfs.xDlClose = vfsDlClose;
        vfs.xRandomness = vfsRandomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = vfsCurrentTime;
        vfs.xGetLastError = vfsGetLastError;
        vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? &vfs : nullptr;
    }();
    return registered;
}

} // namespace

ImageConnection::ImageConnection(const QByteArray& image)
{
    static std::atomic<quint64> serial{0};
    m_name = kImagePrefix + QByteArray::number(++serial);
    sqlite3_vfs* vfs = imageVfs();
    if (!vfs) {
        m_error = QStringLiteral("数据库引擎不能从内存读数据表");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(imagesMutex());
        images().insert(m_name, Image{&image, nullptr});
    }
    // Read-write, so that files attached to it can be written; the image itself refuses writes.
    if (sqlite3_open_v2(m_name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        vfs->zName) != SQLITE_OK) {
        m_error = m_db ? lastMessage(m_db) : QStringLiteral("无法打开数据表");
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return;
    }
    // Sorts and indexes built while copying stay in memory too.
    exec(m_db, "PRAGMA temp_store = MEMORY");
}

ImageConnection::~ImageConnection()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    std::lock_guard<std::mutex> lock(imagesMutex());
    images().remove(m_name);
}

MemoryImage::MemoryImage()
{
    static std::atomic<quint64> serial{0};
    m_name = kImagePrefix + "w" + QByteArray::number(++serial);
    std::lock_guard<std::mutex> lock(imagesMutex());
    images().insert(m_name, Image{&m_bytes, &m_bytes});
}

MemoryImage::~MemoryImage()
{
    std::lock_guard<std::mutex> lock(imagesMutex());
    images().remove(m_name);
}

bool MemoryImage::attach(sqlite3* db, const QByteArray& schema, QString* error)
{
    Statement attach;
    if (!attach.prepare(db, "ATTACH DATABASE ?1 AS " + schema + " KEY ''")) {
        *error = lastMessage(db);
        return false;
    }
    sqlite3_bind_text(attach.get(), 1, m_name.constData(), int(m_name.size()), SQLITE_STATIC);
    if (!attach.run()) {
        *error = lastMessage(db);
        return false;
    }
    // The image has no journal file; a journal in memory still lets a failed write roll back.
    return exec(db, "PRAGMA " + schema + ".journal_mode = MEMORY", error);
}

} // namespace sqlite_util
