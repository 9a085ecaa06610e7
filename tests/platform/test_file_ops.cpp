/*
 * Runs the file operations on real files in a temporary folder and checks both their results and
 * what a refused or failed call leaves behind. Each test function and each data row gets a new
 * folder, so names such as "from" and "to" can be reused freely. Most cases set up files, call one
 * operation, then read the files back through helpers that are separate from the operations under
 * test. The last case does the same for the single steps reached through FileSteps.
 */
#include "platform/file_ops.h"
#include "platform/file_steps.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TestFileOps : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row.
    void init();
    void copyRefusesExistingTarget();
    void copyOverReplaces();
    void moveFilesAndFolders();
    void moveRefuses_data();
    void moveRefuses();
    void removeAndRemoveDir();
    void readWriteAndLength();
    void appendAndFlush();
    void unwritablePaths();
    void setHiddenChangesNothing();
    void fileStepsWriteNewFilesOnly();

private:
    // Joins the name to the folder's path and creates nothing.
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Held by pointer so that init() can replace it; the old folder is deleted with its files when
    // the new one takes its place.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFileOps::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFileOps::copyRefusesExistingTarget()
{
    const QString from = path(QStringLiteral("lnbk.qmv"));
    const QString to = path(QStringLiteral("copy.qmv"));
    writeBytes(from, "ledger");
    QVERIFY(files::copy(from, to));
    QCOMPARE(readBytes(to), QByteArray("ledger"));

    // The source now differs from the copy, so a silent overwrite would show in the target.
    writeBytes(from, "changed");
    QString error;
    QVERIFY(!files::copy(from, to, &error));
    QCOMPARE(error, to + QStringLiteral(" 已经存在"));
    QCOMPARE(readBytes(to), QByteArray("ledger"));

    QVERIFY(!files::copy(path(QStringLiteral("missing")), path(QStringLiteral("x")), &error));
    // An existing target is named in the message by its own path, a missing source by the
    // source's.
    QCOMPARE(error, path(QStringLiteral("missing")) + QStringLiteral(" 不存在"));
    QVERIFY(!files::exists(path(QStringLiteral("x"))));
    QVERIFY(files::makeDir(path(QStringLiteral("folder"))));
    QVERIFY(!files::copy(path(QStringLiteral("folder")), path(QStringLiteral("y"))));
}

void TestFileOps::copyOverReplaces()
{
    const QString from = path(QStringLiteral("from"));
    const QString to = path(QStringLiteral("to"));
    QByteArray big(3 << 20, 'b'); // several chunks
    // The different last byte shows up a copy that loses its end or repeats an earlier chunk.
    big[big.size() - 1] = 'e';
    writeBytes(from, big);
    writeBytes(to, "old");
    QVERIFY(files::copyOver(from, to));
    QCOMPARE(readBytes(to), big);

    QVERIFY(files::copyOver(from, path(QStringLiteral("fresh"))));
    QCOMPARE(readBytes(path(QStringLiteral("fresh"))), big);

    writeBytes(to, "old");
    // The source has to be found before the target is touched, or the old content would be lost.
    QVERIFY(!files::copyOver(path(QStringLiteral("missing")), to));
    QCOMPARE(readBytes(to), QByteArray("old"));
}

void TestFileOps::moveFilesAndFolders()
{
    writeBytes(path(QStringLiteral("U盘备份.bf")), "container");
    QVERIFY(files::move(path(QStringLiteral("U盘备份.bf")), path(QStringLiteral("moved.bf"))));
    QVERIFY(!files::exists(path(QStringLiteral("U盘备份.bf"))));
    QCOMPARE(readBytes(path(QStringLiteral("moved.bf"))), QByteArray("container"));

    // A snapshot folder moves into its month folder with its files.
    const QString day = path(QStringLiteral("2012年3月5日"));
    QVERIFY(files::makeDir(day));
    writeBytes(day + QStringLiteral("/lnbk.qmv"), "snapshot");
    // The month folder is made first, so the move is not asked to create the target's parent.
    QVERIFY(files::makeDir(path(QStringLiteral("3"))));
    const QString target = path(QStringLiteral("3/2012年3月5日"));
    QVERIFY(files::move(day, target));
    QVERIFY(!files::exists(day));
    QCOMPARE(readBytes(target + QStringLiteral("/lnbk.qmv")), QByteArray("snapshot"));

    QVERIFY(files::rename(target, path(QStringLiteral("3/renamed"))));
    QVERIFY(files::exists(path(QStringLiteral("3/renamed/lnbk.qmv"))));
}

void TestFileOps::moveRefuses_data()
{
    QTest::addColumn<bool>("sourceIsFolder");
    QTest::addColumn<QString>("target"); // "file", "empty folder", "folder" or "none"
    QTest::addColumn<bool>("sourceExists");
    QTest::newRow("file onto a file") << false << QStringLiteral("file") << true;
    // A plain POSIX rename would replace an empty folder without complaint, and a file as well, so
    // move() has to refuse both on its own account.
    QTest::newRow("folder onto an empty folder") << true << QStringLiteral("empty folder") << true;
    QTest::newRow("folder onto a folder") << true << QStringLiteral("folder") << true;
    QTest::newRow("file onto an empty folder") << false << QStringLiteral("empty folder") << true;
    QTest::newRow("missing source") << false << QStringLiteral("none") << false;
}

void TestFileOps::moveRefuses()
{
    QFETCH(bool, sourceIsFolder);
    QFETCH(QString, target);
    QFETCH(bool, sourceExists);
    const QString from = path(QStringLiteral("from"));
    const QString to = path(QStringLiteral("to"));
    if (sourceExists) {
        if (sourceIsFolder) {
            QVERIFY(files::makeDir(from));
            writeBytes(from + QStringLiteral("/a"), "source");
        } else {
            writeBytes(from, "source");
        }
    }
    // Both folder targets are created here; only "folder" then gets a file of its own, while
    // "none" leaves the place free.
    if (target == QStringLiteral("file"))
        writeBytes(to, "target");
    else if (target != QStringLiteral("none"))
        QVERIFY(files::makeDir(to));
    if (target == QStringLiteral("folder"))
        writeBytes(to + QStringLiteral("/b"), "target");

    QVERIFY(!files::move(from, to));
    // Covers both kinds of row: a source that was there must stay, and a missing one must not
    // appear.
    QCOMPARE(files::exists(from), sourceExists);
    if (target == QStringLiteral("file"))
        QCOMPARE(readBytes(to), QByteArray("target"));
    else if (target == QStringLiteral("empty folder"))
        QVERIFY(QDir(to).isEmpty());
}

void TestFileOps::removeAndRemoveDir()
{
    const QString file = path(QStringLiteral("xdqd.qmv"));
    writeBytes(file, "scratch");
    QVERIFY(files::remove(file));
    QVERIFY(!files::exists(file));
    QVERIFY(files::remove(file)); // already gone

    const QString nested = path(QStringLiteral("a/b/c"));
    QVERIFY(files::makeDir(nested));
    QVERIFY(files::makeDir(nested)); // already there
    writeBytes(nested + QStringLiteral("/f"), "x");
    QVERIFY(!files::remove(path(QStringLiteral("a"))));        // a folder is not a file
    QVERIFY(!files::removeDir(nested + QStringLiteral("/f"))); // a file is not a folder
    // Removes the whole tree, with b, c and the file f below it.
    QVERIFY(files::removeDir(path(QStringLiteral("a"))));
    QVERIFY(!files::exists(path(QStringLiteral("a"))));
    // A folder that is already gone counts as success, as it does for remove().
    QVERIFY(files::removeDir(path(QStringLiteral("a"))));
}

void TestFileOps::readWriteAndLength()
{
    const QString file = path(QStringLiteral("data.bin"));
    // A missing file gives no value and length -1, which keeps it apart from an empty file, with
    // its empty array and length 0.
    QCOMPARE(files::readAll(file), std::nullopt);
    QCOMPARE(files::length(file), qint64(-1));

    // The length is given because the first byte is zero. The line ending and the bytes above 0x7F
    // must come back unchanged, so nothing may treat the content as text.
    const QByteArray bytes("\x00\x01\xB6\xAB\r\n", 6);
    QString error;
    QVERIFY2(files::writeAll(file, bytes, &error), qPrintable(error));
    QCOMPARE(files::readAll(file), std::optional<QByteArray>(bytes));
    QCOMPARE(files::length(file), qint64(6));

    // Writing nothing still replaces the six bytes already there.
    QVERIFY(files::writeAll(file, QByteArray()));
    QCOMPARE(files::readAll(file), std::optional<QByteArray>(QByteArray()));
    QCOMPARE(files::length(file), qint64(0));

    QVERIFY(files::makeDir(path(QStringLiteral("folder"))));
    QCOMPARE(files::readAll(path(QStringLiteral("folder"))), std::nullopt);
    QCOMPARE(files::length(path(QStringLiteral("folder"))), qint64(-1));
}

void TestFileOps::appendAndFlush()
{
    const QString journal = path(QStringLiteral("liushui.txt"));
    QString error;
    // The first call creates the file; later ones add to its end.
    QVERIFY2(files::appendAndFlush(journal, "first\r\n", &error), qPrintable(error));
    QVERIFY(files::appendAndFlush(journal, "second\r\n"));
    // Appending nothing succeeds and leaves the content as it is.
    QVERIFY(files::appendAndFlush(journal, QByteArray()));
    QCOMPARE(readBytes(journal), QByteArray("first\r\nsecond\r\n"));
}

void TestFileOps::unwritablePaths()
{
    // Tests run as root, so a path below a plain file stands in for an unwritable place.
    const QString notDir = path(QStringLiteral("file-not-dir"));
    writeBytes(notDir, "plain");
    const QString below = notDir + QStringLiteral("/a");
    QString error;
    QVERIFY(!files::writeAll(below, "x", &error));
    QVERIFY(!error.isEmpty());
    // Cleared so that the next check sees a message from the append and not the one from the
    // write.
    error.clear();
    QVERIFY(!files::appendAndFlush(below, "x", &error));
    QVERIFY(!error.isEmpty());
    // The path is the temporary folder itself, which cannot be opened for appending.
    QVERIFY(!files::appendAndFlush(path(QStringLiteral(".")), "x"));
    QVERIFY(!files::makeDir(below));
    QVERIFY(!files::copy(notDir, below));
    QVERIFY(!files::copyOver(notDir, below));
    QVERIFY(!files::move(notDir, below));
    // This matters most for the move, which may give up its source only once the target is in
    // place.
    QCOMPARE(readBytes(notDir), QByteArray("plain"));
}

void TestFileOps::setHiddenChangesNothing()
{
    const QString file = path(QStringLiteral("daik.qmv"));
    writeBytes(file, "settings");
    QVERIFY(files::setHidden(file));
    QCOMPARE(readBytes(file), QByteArray("settings"));
    QVERIFY(!files::setHidden(path(QStringLiteral("missing"))));
}

void TestFileOps::fileStepsWriteNewFilesOnly()
{
    const FileSteps& steps = FileSteps::real();
    const QString file = path(QStringLiteral("U盘备份.bf"));
    QString error;
    // Creates the file; unlike files::writeAll(), a second write to the same path is refused
    // below.
    QVERIFY2(steps.write(file, "container", &error), qPrintable(error));
    // Sync must accept a folder as well as a file. The folder is synced after the file, and only
    // if that succeeded.
    QVERIFY2(steps.sync(file, &error) && steps.sync(m_dir->path(), &error), qPrintable(error));
    QCOMPARE(readBytes(file), QByteArray("container"));
    // In Qt's permission flags 0x0070 is the group and 0x0007 everyone else, so the new file must
    // be open to its owner alone.
    QCOMPARE(QFile::permissions(file) & 0x0077, QFileDevice::Permissions());

    QVERIFY(!steps.write(file, "other", &error));
    QVERIFY2(error.startsWith(file), qPrintable(error));
    QCOMPARE(readBytes(file), QByteArray("container"));
    QVERIFY(!steps.sync(path(QStringLiteral("missing")), &error));
    QVERIFY(!steps.move(path(QStringLiteral("missing")), file, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(steps.move(file, path(QStringLiteral("moved.bf")), &error), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestFileOps)
#include "test_file_ops.moc"
