#include "data/data_dir.h"

#include "platform/file_ops.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

DataDir::DataDir(const QString& directory) : m_root(QDir(directory).absolutePath()) {}

QString DataDir::path(const QString& fileName) const
{
    return QDir(m_root).filePath(fileName);
}

bool isWritableDir(const QString& directory)
{
    // Permission bits do not tell the whole story (read-only media, ACLs, root), so try it.
    QTemporaryFile probe(QDir(directory).filePath(QStringLiteral(".taliborn-probe-XXXXXX")));
    return probe.open();
}

namespace {

// The data directory holds borrowers' data: whatever an earlier version or a copy left readable
// to others is closed at every start. A file system without permissions (a removable drive)
// refuses, which changes nothing there.
void usePrivately(const QString& directory)
{
    files::makePrivate(directory);
}

// Makes the directory usable: creates it when missing and checks that it can be written.
bool prepare(const QString& directory, QString& chosen, QString& error)
{
    const QString absolute = QDir(directory).absolutePath();
    const QString shown = QDir::toNativeSeparators(absolute);
    const QFileInfo info(absolute);
    if (info.exists() && !info.isDir()) {
        error = QStringLiteral("数据目录不是文件夹：%1").arg(shown);
        return false;
    }
    if (!info.exists() && !QDir().mkpath(absolute)) {
        error = QStringLiteral("数据目录不存在，也无法创建：%1").arg(shown);
        return false;
    }
    if (!isWritableDir(absolute)) {
        error = QStringLiteral("数据目录无法写入：%1").arg(shown);
        return false;
    }
    chosen = absolute;
    usePrivately(chosen);
    return true;
}

bool holdsTables(const QString& directory)
{
    const DataDir dir(directory);
    return QFileInfo::exists(dir.path(filenames::Ledger)) ||
           QFileInfo::exists(dir.path(filenames::Settings));
}

} // namespace

bool chooseDataDir(const DataDirSources& sources, QString& chosen, QString& error)
{
    if (sources.option) {
        if (sources.option->isEmpty()) {
            error = QStringLiteral("选项 --data-dir 后面缺少数据目录");
            return false;
        }
        return prepare(*sources.option, chosen, error);
    }
    if (!sources.environment.isEmpty())
        return prepare(sources.environment, chosen, error);
    if (!sources.executableDir.isEmpty() && holdsTables(sources.executableDir) &&
        isWritableDir(sources.executableDir)) {
        chosen = QDir(sources.executableDir).absolutePath();
        usePrivately(chosen);
        return true;
    }
    if (sources.appDataDir.isEmpty()) {
        error = QStringLiteral("找不到可用的数据目录");
        return false;
    }
    return prepare(sources.appDataDir, chosen, error);
}

DataDirSources currentDataDirSources(const std::optional<QString>& option)
{
    DataDirSources sources;
    sources.option = option;
    sources.environment = qEnvironmentVariable("TALIBORN_DATA_DIR");
    sources.executableDir = QCoreApplication::applicationDirPath();
    sources.appDataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return sources;
}
