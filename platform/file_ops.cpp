/*
 * Wraps Qt and POSIX file calls so that failures come back as return values and written files are
 * meant for their owner alone. Whole-file writes go through QSaveFile, whose temporary file takes
 * the target's name at commit(); appends go to the real file and are undone by cutting it back.
 * Copying, moving and deleting test names with occupied(), which also sees dangling links.
 */
#include "platform/file_ops.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// Returns false so that a caller can report and leave in one statement; a null error drops the
// text.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A dangling symbolic link is still an entry that occupies the name.
bool occupied(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kPrivateFolder = kPrivateFile | QFileDevice::ExeOwner;

// Group and other access taken away from one entry; a symbolic link is left alone.
bool restrictToOwner(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::lstat(name.constData(), &info) != 0)
        return false;
    // Masking the present mode keeps the owner's bits as they are: 0755 becomes 0700 and 0644
    // becomes 0600. chmod() follows links, so a link let through here would change the entry it
    // points to.
    if (S_ISLNK(info.st_mode) || (info.st_mode & 077) == 0)
        return true;
    return ::chmod(name.constData(), info.st_mode & 07700) == 0;
}

} // namespace

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

QString withExtension(const QString& name, const QString& extension)
{
    return name.endsWith(extension, Qt::CaseInsensitive) ? name : name + extension;
}

QString firstUnusedPath(const QString& dir, const QString& pattern)
{
    const QDir folder(dir);
    QString path;
    // The pattern must contain %1, since without it a taken name would be tried again on every
    // round.
    for (int n = 1; path.isEmpty() || QFileInfo::exists(path); ++n)
        path = folder.filePath(pattern.arg(n));
    return path;
}

bool copy(const QString& from, const QString& to, QString* error)
{
    if (!QFileInfo(from).isFile())
        return fail(error,
                    (occupied(from) ? QStringLiteral("%1 不是文件") : QStringLiteral("%1 不存在"))
                        .arg(from));
    if (occupied(to))
        return fail(error, QStringLiteral("%1 已经存在").arg(to));
    // Qt copies into a temporary file and renames it into place with the source's permissions.
    QFile source(from);
    if (!source.copy(to))
        return fail(error, QStringLiteral("无法复制 %1：%2").arg(from, source.errorString()));
    // The result is ignored, so a copy on a file system without permissions still counts as made.
    QFile::setPermissions(to, kPrivateFile);
    return true;
}

bool copyOver(const QString& from, const QString& to)
{
    QFile source(from);
    if (!QFileInfo(from).isFile() || !source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    makePrivate(target);
    constexpr qint64 kChunk = qint64(1) << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        // An empty chunk before the end means that reading failed. Giving up here keeps a short
        // copy from replacing the target and the loop from running on without progress.
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            target.cancelWriting();
            return false;
        }
    }
    return target.commit();
}

bool move(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    if (!source.exists() || occupied(to))
        return false;
    // A link to a folder takes the file branch below, so the link itself is renamed.
    if (source.isDir() && !source.isSymLink())
        return QDir().rename(from, to);
    return QFile::rename(from, to);
}

bool rename(const QString& from, const QString& to)
{
    return move(from, to);
}

bool remove(const QString& path)
{
    const QFileInfo info(path);
    if (!occupied(path))
        return true;
    // A link to a folder passes this test, and the removal then takes the link and leaves the
    // folder.
    if (info.isDir() && !info.isSymLink())
        return false;
    return QFile::remove(path);
}

bool makeDir(const QString& path)
{
    QStringList missing;
    // The missing folders are noted before mkpath(), because afterwards new and old ones look
    // alike. With only /a present, /a/b/c notes /a/b/c and /a/b, so /a keeps its permissions. The
    // root is its own parent, which ends the climb.
    for (QString folder = QDir(path).absolutePath(); !occupied(folder);) {
        missing << folder;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    if (!QDir().mkpath(path))
        return false;
    for (const QString& folder : std::as_const(missing))
        QFile::setPermissions(folder, kPrivateFolder);
    return true;
}

bool removeDir(const QString& path)
{
    const QFileInfo info(path);
    if (!occupied(path))
        return true;
    // Refusing a link keeps the recursive removal out of the folder it points to.
    if (!info.isDir() || info.isSymLink())
        return false;
    return QDir(path).removeRecursively();
}

bool setHidden(const QString& path)
{
    return exists(path);
}

std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll() hands back what it got even when reading broke off, so only the error state tells
    // a partial file from a whole one.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool writeAll(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    makePrivate(file);
    if (file.write(bytes) != bytes.size()) {
        // Taken before cancelWriting(), which can put its own message in place of the real reason.
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(error, reason);
    }
    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}

bool appendAndFlush(const QString& path, const QByteArray& bytes, QString* error)
{
    if (QFileInfo(path).isDir())
        return fail(error, QStringLiteral("是文件夹，不能追加：") + path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(error, file.errorString());
    makePrivate(file);
    // The length to return to on failure: if 30 of 50 bytes reach a file of 100, it is cut from
    // 130 back to 100.
    const qint64 before = file.size();
    QString reason;
    // flush() hands Qt's buffer to the system and fsync() sends it on to the disk; in the other
    // order the buffered bytes would miss the sync.
    if (file.write(bytes) != bytes.size() || !file.flush())
        reason = file.errorString();
    else if (::fsync(file.handle()) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    if (reason.isNull())
        return true;
    file.resize(before);
    return fail(error, reason);
}

qint64 length(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return -1;
    return info.size();
}

void makeNewFilesPrivate()
{
    ::umask(077);
}

bool makePrivate(const QString& path)
{
    // The path named may be a link to the real folder; links found below it are not followed.
    const QString root = QFileInfo(path).canonicalFilePath();
    // The canonical path is empty for a missing entry and for a dangling link.
    if (root.isEmpty())
        return false;
    bool ok = restrictToOwner(root);
    if (!QFileInfo(root).isDir())
        return ok;
    // Without FollowSymlinks the walk does not descend into linked folders.
    QDirIterator entries(root,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    // The call stands before "&& ok" so that one failure does not make the rest of the entries be
    // skipped.
    while (entries.hasNext())
        ok = restrictToOwner(entries.next()) && ok;
    return ok;
}

void makePrivate(QFileDevice& file)
{
    file.setPermissions(kPrivateFile);
}

bool createPrivateFile(const QString& path)
{
    // The result of unlink() needs no check: if the name is still taken, say by a folder, the
    // exclusive open() fails.
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    // O_EXCL: a link planted at the name is not followed.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The mode given to open() is narrowed by the umask; fchmod() sets it exactly.
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

} // namespace files
