#include "platform/file_steps.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool failWithErrno(QString* error, const QString& path)
{
    return fail(error,
                QStringLiteral("%1：%2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

const FileSteps& FileSteps::real()
{
    static const FileSteps steps;
    return steps;
}

bool FileSteps::write(const QString& path, const QByteArray& bytes, QString* error) const
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL: neither an existing file nor a link planted at the name is written through.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return failWithErrno(error, path);
    ::fchmod(fd, 0600);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            failWithErrno(error, path);
            ::close(fd);
            return false;
        }
        done += written;
    }
    // A file system may report a failed write only when the file is closed.
    return ::close(fd) == 0 || failWithErrno(error, path);
}

bool FileSteps::sync(const QString& path, QString* error) const
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failWithErrno(error, path);
    // Some file systems cannot sync a folder and say so with EINVAL; their names are written by
    // then all the same.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return synced || failWithErrno(error, path);
}

bool FileSteps::move(const QString& from, const QString& to, QString* error) const
{
    // rename(2) alone: never the copy that a move to another drive falls back to, which a kill
    // could leave cut off under the new name.
    struct stat target;
    if (::lstat(QFile::encodeName(to).constData(), &target) == 0)
        return fail(error, QStringLiteral("%1 已经存在").arg(to));
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ||
           failWithErrno(error, from);
}
