#include "platform/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace files {

namespace {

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

} // namespace

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

QString withExtension(const QString& name, const QString& extension)
{
    return name.endsWith(extension, Qt::CaseInsensitive) ? name : name + extension;
}

bool copy(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isFile() || occupied(to))
        return false;
    return QFile::copy(from, to); // Qt copies into a temporary file and renames it into place
}

bool copyOver(const QString& from, const QString& to)
{
    QFile source(from);
    if (!QFileInfo(from).isFile() || !source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    constexpr qint64 kChunk = qint64(1) << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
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
    if (info.isDir() && !info.isSymLink())
        return false;
    return QFile::remove(path);
}

bool makeDir(const QString& path)
{
    return QDir().mkpath(path);
}

bool removeDir(const QString& path)
{
    const QFileInfo info(path);
    if (!occupied(path))
        return true;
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
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool writeAll(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    if (file.write(bytes) != bytes.size()) {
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
    const qint64 before = file.size();
    QString reason;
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

} // namespace files
