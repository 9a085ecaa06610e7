#pragma once

#include "platform/file_steps.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The removable drives of the computer (USB sticks, memory cards) on which a backup is kept.
class RemovableDrives
{
public:
    virtual ~RemovableDrives() = default;

    // The root folders of the mounted removable volumes that can be written, in a stable order.
    virtual QStringList mounted() const = 0;
    // The steps by which files are written onto the drives.
    virtual const FileSteps& fileSteps() const { return FileSteps::real(); }
};

// The drive a backup goes to: the last of the mounted ones; empty when none is mounted.
QString backupDrive(const RemovableDrives& drives);

// The removable volumes as this system mounts them: the mounts of /proc/self/mountinfo chosen by
// removableMounts() with the block devices of /sys, kept when this user can write them.
class SystemRemovableDrives : public RemovableDrives
{
public:
    QStringList mounted() const override;
};

// The mount points in mountinfo (the text of /proc/<pid>/mountinfo) that are removable volumes
// mounted read-write: those under /media/<user>/ or /run/media/<user>/, where the desktop mounts
// the user's sticks and cards, and those whose block device the kernel marks removable
// (<sysRoot>/dev/block/<major>:<minor>/removable, or its parent disk's for a partition). Bind
// mounts of a folder inside a volume and the root file system are left out. Sorted, each once.
QStringList removableMounts(const QByteArray& mountinfo, const QString& sysRoot,
                            const QString& user);

// Drives given by a test, written through the test's file steps (a drive that fails) when it
// sets some.
class ScriptedRemovableDrives : public RemovableDrives
{
public:
    explicit ScriptedRemovableDrives(QStringList roots = {}) : m_roots(std::move(roots)) {}
    void set(QStringList roots) { m_roots = std::move(roots); }
    void setFileSteps(const FileSteps* steps) { m_steps = steps; }
    QStringList mounted() const override { return m_roots; }
    const FileSteps& fileSteps() const override
    {
        return m_steps ? *m_steps : RemovableDrives::fileSteps();
    }

private:
    QStringList m_roots;
    const FileSteps* m_steps = nullptr;
};
