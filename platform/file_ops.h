#pragma once

#include <QByteArray>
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

// Copies a file; fails when the target already exists. The target appears whole or not at all.
bool copy(const QString& from, const QString& to);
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

// Creates the folder with any missing parents; succeeds when it is already there.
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
// file stays intact.
bool writeAll(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Appends to the file, creating it when missing, and returns only once the bytes are flushed
// and synced to the disk. On failure the file is cut back to its former length, so a journal
// never keeps half an entry.
bool appendAndFlush(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Size of the file in bytes; -1 when it is missing or is a folder.
qint64 length(const QString& path);

} // namespace files
