/*
 * Checks which mount points removableMounts picks out of mountinfo text, and which of those
 * backupDrive takes. initTestCase runs before the other tests and builds a small device tree in a
 * temporary folder; the tests pass that folder along with hand-written mount lines, so the drives
 * of the machine running them play no part. The rows show two ways to qualify: lying in the user's
 * own media folder, or sitting on a disk marked removable.
 */
#include "platform/removable_drives.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kUser = QStringLiteral("lin");

// A block device node under the fake /sys: devices/<path> with its removable mark (whole disks)
// or partition file (partitions), reached from dev/block/<major:minor> as the kernel links it.
void addDevice(const QString& sysRoot, const QString& number, const QString& path,
               const QByteArray& removable)
{
    const QDir root(sysRoot);
    const QString node = root.filePath(QStringLiteral("devices/") + path);
    QVERIFY(QDir().mkpath(node));
    // An empty removable stands for a partition: its node gets a partition file and no mark of its
    // own, so the mark must be looked up on the disk's node one level above, as from sdc/sdc1 to
    // sdc.
    QFile mark(node +
               (removable.isEmpty() ? QStringLiteral("/partition") : QStringLiteral("/removable")));
    QVERIFY(mark.open(QIODevice::WriteOnly));
    mark.write(removable.isEmpty() ? QByteArray("1\n") : removable + '\n');
    mark.close();
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("dev/block"))));
    QVERIFY(QFile::link(node, root.filePath(QStringLiteral("dev/block/") + number)));
}

} // namespace

class TestRemovableDrives : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mountChosen_data();
    void mountChosen();
    void sortedOnceAndLastIsTheBackupDrive();

private:
    // Root of the fake tree, filled by initTestCase and deleted with the test object, so it
    // outlasts every test that passes its path.
    QTemporaryDir m_sys;
};

void TestRemovableDrives::initTestCase()
{
    QVERIFY(m_sys.isValid());
    addDevice(m_sys.path(), QStringLiteral("8:0"), QStringLiteral("sda"), "0");
    addDevice(m_sys.path(), QStringLiteral("8:2"), QStringLiteral("sda/sda2"), {});
    // Marked fixed like sda, so a mount of 8:17 can qualify by its folder but not by its device.
    addDevice(m_sys.path(), QStringLiteral("8:16"), QStringLiteral("sdb"), "0");
    addDevice(m_sys.path(), QStringLiteral("8:17"), QStringLiteral("sdb/sdb1"), {});
    addDevice(m_sys.path(), QStringLiteral("8:32"), QStringLiteral("sdc"), "1");
    addDevice(m_sys.path(), QStringLiteral("8:33"), QStringLiteral("sdc/sdc1"), {});
    addDevice(m_sys.path(), QStringLiteral("8:48"), QStringLiteral("sdd"), "1");
}

void TestRemovableDrives::mountChosen_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("stick in the user's media folder")
        << QByteArray("40 27 8:17 / /media/lin/KINGSTON rw,nosuid,nodev shared:1 - vfat "
                      "/dev/sdb1 rw,uid=1000")
        << QStringLiteral("/media/lin/KINGSTON");
    // The fake tree has no node for 179:1, so the folder alone must be enough.
    QTest::newRow("card in the user's run/media folder")
        << QByteArray("41 27 179:1 / /run/media/lin/CARD rw,relatime - exfat /dev/mmcblk0p1 rw")
        << QStringLiteral("/run/media/lin/CARD");
    QTest::newRow("blank in the name is unescaped")
        << QByteArray("42 27 8:17 / /media/lin/MY\\040DISK rw - vfat /dev/sdb1 rw")
        << QStringLiteral("/media/lin/MY DISK");
    QTest::newRow("partition of a removable disk mounted elsewhere")
        << QByteArray("43 27 8:33 / /mnt/usb rw,relatime - ext4 /dev/sdc1 rw")
        << QStringLiteral("/mnt/usb");
    // Two optional fields stand before the lone dash here, one in the first row and none in
    // others; the fields after the dash can't be found by a fixed position.
    QTest::newRow("removable whole disk")
        << QByteArray("44 27 8:48 / /srv/disk rw master:3 master:4 - vfat /dev/sdd rw")
        << QStringLiteral("/srv/disk");
    QTest::newRow("another user's media folder")
        << QByteArray("45 27 8:17 / /media/other/STICK rw - vfat /dev/sdb1 rw") << QString();
    QTest::newRow("fixed disk") << QByteArray("46 27 8:2 / /data rw - ext4 /dev/sda2 rw")
                                << QString();
    // Device and mount point are those of the accepted /mnt/usb row, so ro is what turns it down.
    QTest::newRow("mounted read-only")
        << QByteArray("47 27 8:33 / /mnt/usb ro,relatime - ext4 /dev/sdc1 ro") << QString();
    // The mount options say rw; ro appears only in the last field, the file system's own options,
    // so both places count.
    QTest::newRow("read-only file system under a writable mount")
        << QByteArray("48 27 8:17 / /media/lin/KINGSTON rw - vfat /dev/sdb1 ro") << QString();
    // The fourth field is /backups instead of /, which means the mount shows a folder of the file
    // system and not its root.
    QTest::newRow("bind mount of a folder inside a stick")
        << QByteArray("49 27 8:33 /backups /home/lin/b rw - ext4 /dev/sdc1 rw") << QString();
    QTest::newRow("root file system on a removable disk")
        << QByteArray("50 1 8:48 / / rw - ext4 /dev/sdd rw") << QString();
    QTest::newRow("pseudo file system")
        << QByteArray("21 27 0:20 / /proc rw - proc proc rw") << QString();
    // Device 8:48 would qualify, but the line ends before the dash and the file system fields, so
    // it yields nothing.
    QTest::newRow("cut-off line") << QByteArray("51 27 8:48 / /srv/disk rw") << QString();
}

void TestRemovableDrives::mountChosen()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, chosen);
    // A list holding one empty string is not an empty list, so a row that expects no mount is
    // turned into a list without entries.
    const QStringList expected = chosen.isEmpty() ? QStringList() : QStringList{chosen};
    QCOMPARE(removableMounts(line + '\n', m_sys.path(), kUser), expected);
}

void TestRemovableDrives::sortedOnceAndLastIsTheBackupDrive()
{
    // /mnt/usb comes first and again last, to show that the result is sorted and free of repeats:
    // /media/lin/KINGSTON, then /mnt/usb. The root mount on the fixed sda2 drops out.
    const QByteArray mountinfo = "43 27 8:33 / /mnt/usb rw - ext4 /dev/sdc1 rw\n"
                                 "40 27 8:17 / /media/lin/KINGSTON rw - vfat /dev/sdb1 rw\n"
                                 "41 27 8:2 / / rw - ext4 /dev/sda2 rw\n"
                                 "52 27 8:33 / /mnt/usb rw - ext4 /dev/sdc1 rw\n";
    const QStringList roots = removableMounts(mountinfo, m_sys.path(), kUser);
    QCOMPARE(roots,
             QStringList({QStringLiteral("/media/lin/KINGSTON"), QStringLiteral("/mnt/usb")}));
    QCOMPARE(backupDrive(ScriptedRemovableDrives(roots)), QStringLiteral("/mnt/usb"));
    QCOMPARE(backupDrive(ScriptedRemovableDrives()), QString());
}

QTEST_GUILESS_MAIN(TestRemovableDrives)
#include "test_removable_drives.moc"
