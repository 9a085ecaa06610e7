#pragma once

#define SQLITE_HAS_CODEC 1
#include <QByteArray>
#include <QString>
#include <sqlcipher/sqlite3.h>

// Thin helpers over the SQLCipher C interface, used only inside the record store.
namespace sqlite_util {

class Statement
{
public:
    Statement() = default;
    ~Statement() { finalize(); }
    Statement(Statement&& other) noexcept : m_stmt(other.m_stmt) { other.m_stmt = nullptr; }
    Statement& operator=(Statement&& other) noexcept
    {
        if (this != &other) {
            finalize();
            m_stmt = other.m_stmt;
            other.m_stmt = nullptr;
        }
        return *this;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepare(sqlite3* db, const QByteArray& sql);
    sqlite3_stmt* get() const { return m_stmt; }
    bool isValid() const { return m_stmt != nullptr; }
    void reset();
    bool run(); // steps to the end; true when it ended without error
    void finalize();

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// The reason given for a failure the engine did not explain.
inline const QString kNoReason = QStringLiteral("数据库引擎没有给出失败的原因");

bool exec(sqlite3* db, const QByteArray& sql, QString* error = nullptr);
// How the store opens every connection: for reading and writing (files it attaches are created),
// and without the connection's own lock, which the engine would otherwise take and release for
// every value read. The program uses each connection from one thread only. (A full read of the
// 100,000 loans' columns spent a tenth of its time in that lock.)
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
// Keyed files are written in pages of kCipherPageSize bytes. Every page is deciphered and its
// checksum checked as it is read, and enciphered as it is written, each at a fixed cost per page
// besides the cost per byte, so larger pages make whole-table work cheaper. Measured at 100,000
// loans with the sqlcipher shell: a full read 0.29 s in 1 KiB pages, 0.10 s in 4 KiB pages; an
// update of every record 1.40 s and 0.69 s; the file 76 MB and 63 MB. Larger pages gain little
// more and make every page a posting writes (and journals) larger. Files written in the engine's
// own 1 KiB pages (kLegacyCipherPageSize) are read as they are and rewritten the first time they
// are opened for writing (RecordStore::open).
constexpr int kCipherPageSize = 4096;
constexpr int kLegacyCipherPageSize = 1024;
// Gives the new, still empty keyed file db attached as schema the page size of new files.
bool setNewFilePageSize(sqlite3* db, const QByteArray& schema, QString* error);
// The page size of the connection's main file; 0 when it cannot be read.
int pageSize(sqlite3* db);
// The engine's settings for a connection, the same for every connection the store opens: made
// once here, right after the connection is opened (and keyed).
void configureConnection(sqlite3* db);
// The page cache of the connection's main file, in KiB: the usual one, and the one that holds the
// whole file at path (at most kLargestCacheKb), for work that reads the whole table more than once.
constexpr qint64 kUsualCacheKb = 2000;
constexpr qint64 kLargestCacheKb = 256 * 1024;
qint64 wholeFileCacheKb(const QString& path);
bool setCacheKb(sqlite3* db, qint64 kb);
// Whether the connection's main file holds a table of that name.
bool hasTable(sqlite3* db, const char* name);
// The engine's reason for the connection's last failure; a damaged file is said to be damaged,
// and a reason the engine no longer holds gives kNoReason, never "not an error".
QString lastMessage(sqlite3* db);
QString columnText(sqlite3_stmt* stmt, int column);
QByteArray columnBytes(sqlite3_stmt* stmt, int column);
bool bindText(sqlite3_stmt* stmt, int index, const QString& text);

// Whether a connection can attach a MemoryImage. Such a connection goes through the VFS that
// serves images from memory, which hands every other file to the default VFS.
enum class ImageAttach
{
    No,
    Allowed
};

// The VFS that serves table images from memory (ImageConnection, MemoryImage) and hands every
// other file to the default VFS. Registered once, on first use; null when there is no default VFS
// to lean on.
sqlite3_vfs* imageVfs();

// The key for a new file that db attaches and password is to open: the key password derives
// with the salt of db's own file, given with that salt so that the new file takes it. Each
// password and salt is derived once per run, so that neither attaching the new file nor opening
// it later derives again. A db file without password gives a fresh random salt instead.
QByteArray newFileKey(const QString& password, sqlite3* db);

// Opens an existing table file, keyed with password when it is not empty, and checks that the
// key fits and the file is whole enough to use. Returns null with a reason on failure. The
// connection knows the SQL function contains_nocase(text, part): 1 when text holds part, letters
// compared without regard to case, the part taken literally; and the collation gbk, which orders
// texts by their GBK bytes.
sqlite3* openConnection(const QString& path, const QString& password, QString* error,
                        ImageAttach images = ImageAttach::No);

// A connection to a table held in memory as the bytes of a table file without password (a
// backup's deciphered ledger): the bytes are read in place and never reach the disk. Files the
// connection attaches are ordinary files. The image must outlive the connection.
class ImageConnection
{
public:
    explicit ImageConnection(const QByteArray& image);
    ~ImageConnection();
    ImageConnection(const ImageConnection&) = delete;
    ImageConnection& operator=(const ImageConnection&) = delete;

    // Null when the connection could not be made; error() says why.
    sqlite3* db() const { return m_db; }
    QString error() const { return m_error; }

private:
    QByteArray m_name;
    sqlite3* m_db = nullptr;
    QString m_error;
};

// A table file without password written in memory, for a copy of a table that must not reach the
// disk unkeyed: attached to a connection opened with ImageAttach::Allowed, it starts empty and
// grows as the engine writes it; its journal is kept in memory. bytes() is the finished file once
// it is detached. Must outlive its attachment.
class MemoryImage
{
public:
    MemoryImage();
    ~MemoryImage();
    MemoryImage(const MemoryImage&) = delete;
    MemoryImage& operator=(const MemoryImage&) = delete;

    // Attaches the image under schema (a plain identifier). False with the reason in error.
    bool attach(sqlite3* db, const QByteArray& schema, QString* error);
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_name;
    QByteArray m_bytes;
};

} // namespace sqlite_util
