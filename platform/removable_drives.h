#pragma once

#include <QString>
#include <QStringList>

// The removable drives of the computer (USB sticks, memory cards) on which a backup is kept.
class RemovableDrives
{
public:
    virtual ~RemovableDrives() = default;

    // The root folders of the mounted removable volumes that can be written, in a stable order.
    virtual QStringList mounted() const = 0;
};

// The drive a backup goes to: the last of the mounted ones; empty when none is mounted.
QString backupDrive(const RemovableDrives& drives);

// The removable volumes as this system mounts them.
class SystemRemovableDrives : public RemovableDrives
{
public:
    QStringList mounted() const override;
};

// Drives given by a test.
class ScriptedRemovableDrives : public RemovableDrives
{
public:
    explicit ScriptedRemovableDrives(QStringList roots = {}) : m_roots(std::move(roots)) {}
    void set(QStringList roots) { m_roots = std::move(roots); }
    QStringList mounted() const override { return m_roots; }

private:
    QStringList m_roots;
};
