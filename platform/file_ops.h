#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

// Files and folders as the program uses them everywhere. Every function reports success as a
// bool (or an optional) and never throws; the program decides itself which failures matter
// (scratch files and snapshots ignore them).
namespace files {

// A file or a folder.
bool exists(const QString& path);

// The name with extension (".xls") appended, unless it already ends in it in any case:
// "a" and "a.xls" both give "a.xls", "A.XLS" stays as it is.
QString withExtension(const QString& name, const QString& extension);

// The first path in dir named by pattern with %1 replaced by 1, 2, 3 … that is not taken yet:
// "表格打印%1.pdf" gives "表格打印1.pdf", or "表格打印2.pdf" when that one exists.
QString firstUnusedPath(const QString& dir, const QString& pattern);

// Copies a file; fails when the target already exists, with the reason in error. The target
// appears whole or not at all, and private to the user (0600).
bool copy(const QString& from, const QString& to, QString* error = nullptr);
// Copies a file over the target, atomically replacing it when it exists; on failure the old
// target stays as it was.
bool copyOver(const QString& from, const QString& to);

// Moves a file or a folder, also to another drive for a file; fails when the target exists or
// the source is missing.
bool move(const QString& from, const QString& to);
// The same as move(): renaming is moving to a new name.
bool rename(const QString& from, const QString& to);

// Deletes a file; a missing file counts as success, a folder is refused.
bool remove(const QString& path);

// Creates the folder with any missing parents; succeeds when it is already there. The folders
// it creates are private to the user (0700).
bool makeDir(const QString& path);
// Deletes the folder with everything in it; a missing folder counts as success.
bool removeDir(const QString& path);

// This platform has no hidden attribute: files beginning with "." are hidden by convention, and
// the program's file names are fixed. So this changes nothing and succeeds whenever the path
// exists.
bool setHidden(const QString& path);

// The whole file, or nullopt when it is missing, a folder, or unreadable.
std::optional<QByteArray> readAll(const QString& path);

// Writes the whole file atomically (a temporary file renamed into place): on failure the old
// file stays intact. The file is left private to the user (0600).
bool writeAll(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Appends to the file, creating it when missing, and returns only once the bytes are flushed
// and synced to the disk. On failure the file is cut back to its former length, so a journal
// never keeps half an entry. The file is left private to the user (0600).
bool appendAndFlush(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Size of the file in bytes; -1 when it is missing or is a folder.
qint64 length(const QString& path);

// Borrowers' data is readable by the program's user alone: every folder the program makes in its
// data directory is 0700 and every file 0600, whatever the umask the program was started with.
// On a file system without permissions (a removable drive) the writes above succeed all the same.

// From now on, files and folders this process creates get no access for group and others
// (umask 077).
void makeNewFilesPrivate();

// Takes group and other access away from path and, for a folder, from everything below it, so a
// data directory left open by an earlier version or a copy becomes private (0700 folders, 0600
// files; nothing gains access). A link named by path is followed; links below it are neither
// followed nor changed. False when some entry could not be changed (a file system without
// permissions, another owner).
bool makePrivate(const QString& path);

// Gives an open file, or the temporary file of an open QSaveFile, the permissions 0600.
void makePrivate(QFileDevice& file);

// Replaces any file at path by an empty one that only the user may read and write, for a writer
// that fills it afterwards (the database engine creates files 0644 less the umask). False only
// when the file cannot be created.
bool createPrivateFile(const QString& path);

} // namespace files
