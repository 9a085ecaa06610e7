#pragma once

#include <QByteArray>
#include <QString>

// The steps by which a file is put on a disk so that it is there whole before anyone relies on
// it: a backup written to a removable drive, the old files of a replacement moved aside. They
// come as an object so that a test can stand in a disk that fails any one of them, as a full or
// pulled drive does; this class takes them on the real disks. Each reports failure as false with
// the reason in error.
class FileSteps
{
public:
    virtual ~FileSteps() = default;

    // The steps on this computer's disks.
    static const FileSteps& real();

    // Creates the file, which must not exist yet, and writes the bytes into it (0600). A failure
    // may leave the file cut off; the bytes may still wait in the system's cache until sync().
    virtual bool write(const QString& path, const QByteArray& bytes, QString* error) const;
    // Makes what was written into the file, or the names in the folder, last on the disk: a
    // power cut or a pulled drive afterwards keeps them.
    virtual bool sync(const QString& path, QString* error) const;
    // Renames a file or a folder within its drive, never over an existing target and never by
    // copying.
    virtual bool move(const QString& from, const QString& to, QString* error) const;
};
