/*
 * Lets SQLite use byte arrays in memory as database files. ImageConnection and MemoryImage
 * register an array under a generated name, and the VFS made here recognises such names by their
 * prefix and opens them from the map. An open file carries its own pointers to the bytes, so reads
 * and writes need neither the map nor its mutex. The arrays are not copied at registration: they
 * must stay in place for as long as a connection has them open.
 */
#include "data/sqlite_util.h"

#include <QHash>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace sqlite_util {

namespace {

// The images behind open ImageConnections, by the file name the connection was opened with. The
// names lie under a prefix that no real file has, so nothing under it is ever looked up on disk.
const QByteArray kImagePrefix = "/taliborn-memory-image-";

// Guards the map of names, not the contents of the images.
std::mutex& imagesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// An image is read-only unless it was registered with its writable bytes.
struct Image
{
    // Null in a default Image, which is how vfsOpen() notices a name that is not registered.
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
    // SQLite passes a null name for temporary files; those go to the default VFS.
    return name && std::strncmp(name, kImagePrefix.constData(), size_t(kImagePrefix.size())) == 0;
}

struct ImageFile
{
    // Must stay the first member: SQLite hands back a sqlite3_file pointer, and the casts below
    // rely on both starting at the same address.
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
    // Nothing to release, as the bytes belong to whoever registered them.
    return SQLITE_OK;
}

int imageRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    const QByteArray& image = imageOf(file);
    // Reading 100 bytes at 950 of a 1000-byte image gives 50: half is copied, half zeroed. An
    // offset past the end gives a negative difference, clamped to 0.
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
    // With 4096 bytes held, writing 4096 at 8192 makes end 12288: the array grows to that, 4096 to
    // 8191 are zeroed and the data follows. A write inside the image leaves its size alone.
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
    // Cuts but does not lengthen; a larger size leaves the image as it is.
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
    // Serves as xLock and xUnlock alike. No lock state is kept, so nothing here holds two
    // connections to one writable image apart.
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
    // SQLite does no locking or change detection on an immutable file, so the bytes of a read-only
    // image must not change while it is open.
    return writableImageOf(file) ? 0 : SQLITE_IOCAP_IMMUTABLE;
}

const sqlite3_io_methods* imageMethods()
{
    static const sqlite3_io_methods methods = [] {
        sqlite3_io_methods m = {};
        // Version 1 tells SQLite not to call the later shared-memory and mapping methods, which
        // stay null.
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
    // The default VFS gets itself as first argument and sets its own methods in the file, so
    // SQLite then calls those directly.
    if (!isImageName(name))
        return fallbackOf(vfs)->xOpen(fallbackOf(vfs), name, file, flags, outFlags);
    std::lock_guard<std::mutex> lock(imagesMutex());
    // Copied while the mutex is held; later changes to the map do not reach a file already open.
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
    // The name is passed on unchanged. Resolving it as a real path could alter its beginning, and
    // then neither the prefix test nor the map would match.
    sqlite3_snprintf(size, out, "%s", name);
    return SQLITE_OK;
}

void* vfsDlOpen(sqlite3_vfs* vfs, const char* name)
{
    // From here on the calls concern no image, so they are forwarded with the default VFS in place
    // of this one.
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

} // namespace

sqlite3_vfs* imageVfs()
{
    // Set up once, at the first call, and the outcome is kept, null included. Version 2 is
    // required of the default VFS because xCurrentTimeInt64, forwarded above, came with it.
    static sqlite3_vfs* registered = []() -> sqlite3_vfs* {
        sqlite3_vfs* fallback = sqlite3_vfs_find(nullptr);
        if (!fallback || fallback->iVersion < 2)
            return nullptr;
        // Static because SQLite keeps the pointer after registration.
        static sqlite3_vfs vfs = {};
        vfs.iVersion = 2;
        // SQLite allocates this much before it is known which kind of file will be opened, so the
        // larger of the two is needed.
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
        // The 0 leaves the default VFS as it was; a connection gets this one by naming it.
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? &vfs : nullptr;
    }();
    return registered;
}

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
        // The lock ends with this block because opening the connection runs vfsOpen(), which takes
        // the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(imagesMutex());
        images().insert(m_name, Image{&image, nullptr});
    }
    // Read-write, so that files attached to it can be written; the image itself refuses writes.
    if (sqlite3_open_v2(m_name.constData(), &m_db, kOpenFlags, vfs->zName) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and has to be
        // closed; it is null when memory ran out.
        m_error = m_db ? lastMessage(m_db) : QStringLiteral("无法打开数据表");
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return;
    }
    configureConnection(m_db);
}

ImageConnection::~ImageConnection()
{
    // The connection is closed before its name is withdrawn.
    if (m_db)
        sqlite3_close_v2(m_db);
    std::lock_guard<std::mutex> lock(imagesMutex());
    images().remove(m_name);
}

MemoryImage::MemoryImage()
{
    static std::atomic<quint64> serial{0};
    // The "w" keeps these names apart from those of ImageConnection, which counts with its own
    // serial: "w1" beside "1".
    m_name = kImagePrefix + "w" + QByteArray::number(++serial);
    std::lock_guard<std::mutex> lock(imagesMutex());
    // Giving m_bytes twice is what makes this image writable.
    images().insert(m_name, Image{&m_bytes, &m_bytes});
}

MemoryImage::~MemoryImage()
{
    // Withdrawing the name stops new opens but not a file already open, which points straight at
    // m_bytes; detach the image before this object goes.
    std::lock_guard<std::mutex> lock(imagesMutex());
    images().remove(m_name);
}

bool MemoryImage::attach(sqlite3* db, const QByteArray& schema, QString* error)
{
    // ATTACH looks the name up in the VFS of db, so db must have been opened through imageVfs().
    // The schema name is an identifier and cannot be bound, so it goes into the SQL as it is and
    // must be a valid one.
    Statement attach;
    if (!attach.prepare(db, "ATTACH DATABASE ?1 AS " + schema + " KEY ''")) {
        *error = lastMessage(db);
        return false;
    }
    // SQLITE_STATIC makes no copy, which suffices as m_name outlives the statement.
    sqlite3_bind_text(attach.get(), 1, m_name.constData(), int(m_name.size()), SQLITE_STATIC);
    if (!attach.run()) {
        *error = lastMessage(db);
        return false;
    }
    // The image has no journal file; a journal in memory still lets a failed write roll back.
    return exec(db, "PRAGMA " + schema + ".journal_mode = MEMORY", error);
}

} // namespace sqlite_util
