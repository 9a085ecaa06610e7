/*
 * Finds the mounted removable volumes by parsing the kernel's mount table and picks one of them
 * for a backup. mounted() passes the table's text and the sysfs root to removableMounts(), which
 * filters line by line, then drops the roots this user can't write. The table is read again on
 * each call, so the answer follows drives as they come and go.
 */
#include "platform/removable_drives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

QString backupDrive(const RemovableDrives& drives)
{
    const QStringList roots = drives.mounted();
    return roots.isEmpty() ? QString() : roots.last();
}

namespace {

// mountinfo writes blanks, tabs, newlines and backslashes in paths as octal escapes ("\040").
QString unescapeMountPath(const QByteArray& field)
{
    QByteArray path;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A first digit of 0 to 3 keeps the code within one byte, at most octal 377 = 255. "\040"
        // gives 4 * 8 = 32, a space. Anything else is copied as it stands.
        if (field.at(i) == '\\' && i + 3 < field.size() && field.at(i + 1) >= '0' &&
            field.at(i + 1) <= '3') {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                path += char(code);
                i += 3;
                continue;
            }
        }
        path += field.at(i);
    }
    // Decoded only once all bytes are joined, since a character may span several of them.
    return QFile::decodeName(path);
}

bool readsOne(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(8).trimmed() == "1";
}

// The kernel's removable mark of the block device, looked up on the whole disk for a partition.
bool markedRemovable(const QString& sysRoot, const QByteArray& device)
{
    const QString link =
        QDir(sysRoot).filePath(QStringLiteral("dev/block/") + QString::fromLatin1(device));
    // Resolving the link matters for the parent lookup below: a partition's real folder lies
    // inside its disk's folder. Mounts without a block device have no such link and end here with
    // an empty path.
    const QString node = QFileInfo(link).canonicalFilePath();
    if (node.isEmpty())
        return false;
    if (QFileInfo::exists(node + QStringLiteral("/partition")))
        return readsOne(QFileInfo(node).absolutePath() + QStringLiteral("/removable"));
    return readsOne(node + QStringLiteral("/removable"));
}

bool mountedReadWrite(const QByteArray& options)
{
    // Compares whole options, so one that merely contains the letters "rw" doesn't count.
    return options.split(',').contains("rw");
}

} // namespace

QStringList removableMounts(const QByteArray& mountinfo, const QString& sysRoot,
                            const QString& user)
{
    // The closing slash keeps user "ann" from matching "/media/anna/".
    const QStringList userFolders = {QStringLiteral("/media/%1/").arg(user),
                                     QStringLiteral("/run/media/%1/").arg(user)};
    QStringList roots;
    for (const QByteArray& line : mountinfo.split('\n')) {
        // id parent major:minor root mount-point options [optional fields…] - type source super
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The number of optional fields varies, so the later fields are found from the "-". In "36
        // 35 8:17 / /media/u/S rw shared:1 - vfat /dev/sdb1 rw" it is at 7 and the super options
        // are at 7 + 3 = 10.
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 6 || separator < 6 || separator + 3 > fields.size())
            continue;
        if (fields.at(3) != "/")
            continue; // a folder inside a volume bound elsewhere, not the volume's root
        const QString mountPoint = unescapeMountPath(fields.at(4));
        if (mountPoint == u"/" || !mountedReadWrite(fields.at(5)) ||
            (separator + 3 < fields.size() && !mountedReadWrite(fields.at(separator + 3))))
            continue;
        const bool userMedia =
            !user.isEmpty() &&
            std::any_of(userFolders.begin(), userFolders.end(),
                        [&](const QString& folder) { return mountPoint.startsWith(folder); });
        if (userMedia || markedRemovable(sysRoot, fields.at(2)))
            roots << mountPoint;
    }
    roots.sort();
    roots.removeDuplicates();
    return roots;
}

QStringList SystemRemovableDrives::mounted() const
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Without an account entry user stays empty, and only the kernel's removable mark can then
    // select a volume.
    const passwd* account = getpwuid(getuid());
    const QString user = account ? QFile::decodeName(account->pw_name) : QString();
    QStringList roots = removableMounts(file.readAll(), QStringLiteral("/sys"), user);
    roots.erase(std::remove_if(roots.begin(), roots.end(),
                               [](const QString& root) {
                                   // A read-write mount can still deny this user through folder
                                   // permissions.
                                   return access(QFile::encodeName(root).constData(), W_OK) != 0;
                               }),
                roots.end());
    return roots;
}
