#include "platform/removable_drives.h"

QString backupDrive(const RemovableDrives& drives)
{
    const QStringList roots = drives.mounted();
    return roots.isEmpty() ? QString() : roots.last();
}

// Placeholder until the system's volumes are read.
QStringList SystemRemovableDrives::mounted() const
{
    return {};
}
