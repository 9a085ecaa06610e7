/*
 * Checks which folder is chosen for the program's data, how file names are joined to it, and that
 * what lies in it is open to its user alone. The choice is tried with an option, an environment
 * value, the program's folder and the application data folder, in rows that make some of them
 * unusable. For privacy, a table of writers is run under two umasks in a fresh folder, and the
 * modes of what they leave are compared exactly. The last test starts from a folder open to others
 * and looks at the modes after it has been chosen.
 */
#include "data/data_dir.h"
#include "data/record_store.h"
#include "data/snapshot_folders.h"
#include "platform/file_ops.h"
#include "platform/grid_file.h"
#include "platform/ini_file.h"
#include "tests/support/test_files.h"
#include "tests/support/without_permission_override.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <sys/stat.h>

namespace {

// The permission bits of a file or folder, as ls shows them in octal.
int modeOf(const QString& path)
{
    // lstat reports a link itself, not its target. The mask keeps the set-id and sticky bits too,
    // so a stray one fails a comparison, and -1 for a missing file equals no expected mode.
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                    : -1;
}

const QVector<FieldDef> kFields = {{QStringLiteral("名"), FieldType::Text, 20}};

// A way the program writes into its data directory: it writes, and the files and folders it
// names (relative to the data directory) are then checked while the store is still open.
struct Writer
{
    // The caller owns the store and keeps it alive until the modes are read, so a writer may leave
    // a table or a transaction open.
    std::function<bool(RecordStore&, const DataDir&)> write;
    QStringList files;
    QStringList folders;
};

// Built afresh on each call: once for the row names and again in each row to find its writer by
// name.
QMap<QString, Writer> writers()
{
    const QString table = QStringLiteral("t.qmv");
    // Captured by value, because the function is called after writers() has returned. The other
    // writers copy it in the same way.
    const auto makeTable = [table](RecordStore& store, const DataDir& dir) {
        // The steps depend on each other: the table is created, then opened with the same
        // password, and only then can it take a record.
        return store.create(dir.path(table), kFields, QStringLiteral("1234567")) &&
               store.open(dir.path(table), QStringLiteral("t"), QStringLiteral("1234567")) &&
               store.addRecord({QStringLiteral("张三")});
    };
    const QDate day(2012, 3, 5);
    return {
        {QStringLiteral("table"), {makeTable, {table}, {}}},
        {QStringLiteral("table's rollback journal during a change"),
         {[=](RecordStore& store, const DataDir& dir) {
              // The transaction is left open on purpose: the journal exists on disk only while a
              // change is pending, and the modes are checked in that state.
              return makeTable(store, dir) && store.begin() &&
                     store.write(1, QStringLiteral("李四"));
          },
          {table, table + QStringLiteral("-journal")},
          {}}},
        {QStringLiteral("copy of records"),
         {[=](RecordStore& store, const DataDir& dir) {
              // Only the copy is listed, since the table it comes from has its own row.
              return makeTable(store, dir) &&
                     store.copyRecords(dir.path(QStringLiteral("xdqd.qmv")));
          },
          {QStringLiteral("xdqd.qmv")},
          {}}},
        {QStringLiteral("table given another password"),
         {[=](RecordStore& store, const DataDir& dir) {
              // Whether the table is rewritten in place or replaced, the file found under its name
              // afterwards must be private.
              return makeTable(store, dir) && store.setPassword(QStringLiteral("7654321"));
          },
          {table},
          {}}},
        {QStringLiteral("table keyed from a backup's image"),
         {[=](RecordStore& store, const DataDir& dir) {
              // Makes a table without a password to get its bytes. The bytes are read before the
              // file is removed, so the keyed table is built from memory alone.
              const QString plain = dir.path(QStringLiteral("plain.qmv"));
              const bool made = store.create(plain, kFields);
              const QByteArray image = readBytes(plain);
              return made && QFile::remove(plain) &&
                     store.writeTableFromImage(dir.path(table), image, QStringLiteral("1"));
          },
          {table},
          {}}},
        {QStringLiteral("whole file, new"),
         {[](RecordStore&, const DataDir& dir) {
              return files::writeAll(dir.path(QStringLiteral("liushui.txt")), "x");
          },
          {QStringLiteral("liushui.txt")},
          {}}},
        {QStringLiteral("whole file rewritten over one open to others"),
         {[](RecordStore&, const DataDir& dir) {
              // The file exists with mode 0644 before the second write, so that write must narrow
              // the mode and not just keep what it finds.
              const QString path = dir.path(QStringLiteral("liushui.txt"));
              return files::writeAll(path, "x") &&
                     QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ReadGroup | QFile::ReadOther) &&
                     files::writeAll(path, "y");
          },
          {QStringLiteral("liushui.txt")},
          {}}},
        {QStringLiteral("journal appended"),
         {[](RecordStore&, const DataDir& dir) {
              // The file does not exist yet, so the append has to create it and settle its mode.
              return files::appendAndFlush(dir.path(QStringLiteral("liushui.txt")), "x");
          },
          {QStringLiteral("liushui.txt")},
          {}}},
        {QStringLiteral("file copied over another"),
         {[](RecordStore&, const DataDir& dir) {
              // Only the target is checked; its source comes from writeAll, which is tried by
              // itself above.
              return files::writeAll(dir.path(QStringLiteral("a")), "x") &&
                     files::copyOver(dir.path(QStringLiteral("a")), dir.path(QStringLiteral("b")));
          },
          {QStringLiteral("b")},
          {}}},
        {QStringLiteral("settings file"),
         {[](RecordStore&, const DataDir& dir) {
              return iniWrite(dir.path(QStringLiteral("pz.ini")), QStringLiteral("东村"),
                              QStringLiteral("yy"), QStringLiteral("东村"));
          },
          {QStringLiteral("pz.ini")},
          {}}},
        {QStringLiteral("grid file"),
         {[](RecordStore&, const DataDir& dir) {
              // The smallest grid that has a cell; what it holds does not matter for the mode.
              GridData grid;
              grid.rows = 1;
              grid.columns = 1;
              QString error;
              return grid_file::write(dir.path(QStringLiteral("利率表1")), grid, &error);
          },
          {QStringLiteral("利率表1")},
          {}}},
        {QStringLiteral("day's snapshot"),
         {[=](RecordStore& store, const DataDir& dir) {
              // The snapshot needs a ledger and a journal to copy. Its own success is not asked
              // for here: a copy that is missing gives mode -1 and fails the check.
              const bool made = store.create(dir.path(filenames::Ledger), kFields) &&
                                files::writeAll(dir.path(filenames::Journal), "x");
              takeDailySnapshot(dir, day);
              return made;
          },
          {snapshotFolderName(day) + QStringLiteral("/lnbk.qmv"),
           snapshotFolderName(day) + QStringLiteral("/liushui.txt")},
          {snapshotFolderName(day)}}},
        {QStringLiteral("month folders"),
         {[=](RecordStore&, const DataDir& dir) {
              // Run in an empty data directory, so the folders checked must be made by this call.
              // The result true says only that it returned.
              fileSnapshotFolders(dir, day);
              return true;
          },
          {},
          {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("12")}}},
        {QStringLiteral("nested folders"),
         {[](RecordStore&, const DataDir& dir) {
              // Both levels are checked, as the parent made on the way must be as private as the
              // folder asked for.
              return files::makeDir(dir.path(QStringLiteral("a/b")));
          },
          {},
          {QStringLiteral("a"), QStringLiteral("a/b")}}},
    };
}

// Sets a umask for the life of the object.
class Umask
{
public:
    // umask sets the new mask and returns the old one, which is the only way it is learned here.
    // The mask belongs to the whole process.
    explicit Umask(mode_t mask) : m_saved(::umask(mask)) {}
    // Puts the mask back even when a failed check leaves the test early, so later rows do not
    // inherit it.
    ~Umask() { ::umask(m_saved); }
    // A copy would put the saved mask back a second time, perhaps after another one had been set.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_saved;
};

} // namespace

// Directory names in the rows are relative to a fresh temporary folder; absolute ones are used
// as they are. "-" in the option column means the option was not given.
class TestDataDir : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a test with the function of the same name ending in _data and runs it once for
    // each row.
    void choice_data();
    void choice();
    void joinsFileNames();
    void writtenFilesArePrivate_data();
    void writtenFilesArePrivate();
    void chosenDirectoryIsMadePrivate();
};

void TestDataDir::choice_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("executableHolds"); // a file placed in the executable's folder
    QTest::addColumn<QString>("readOnly");        // a folder made read-only beforehand
    QTest::addColumn<QString>("appData");
    QTest::addColumn<QString>("expected"); // empty: the choice fails

    // Differs from an empty string, which stands for an option given without a value.
    const QString none = QStringLiteral("-");
    const QString ledger = QStringLiteral("lnbk.qmv");
    const QString app = QStringLiteral("appdata/Taliborn");
    // All sources are usable here, so the result shows the order of preference.
    QTest::newRow("option beats everything") << QStringLiteral("opt") << QStringLiteral("env")
                                             << ledger << QString() << app << QStringLiteral("opt");
    // Neither level exists beforehand, so the choice has to make both.
    QTest::newRow("option folder is created")
        << QStringLiteral("new/deeper") << QString() << QString() << QString() << app
        << QStringLiteral("new/deeper");
    QTest::newRow("environment beats the program folder")
        << none << QStringLiteral("env") << ledger << QString() << app << QStringLiteral("env");
    QTest::newRow("portable install with a ledger")
        << none << QString() << ledger << QString() << app << QStringLiteral("exe");
    // Either of the two tables is enough to make the program's folder the data folder.
    QTest::newRow("portable install with settings only")
        << none << QString() << QStringLiteral("daik.qmv") << QString() << app
        << QStringLiteral("exe");
    // A similar name does not count: with lnbk1.qmv alone the choice goes on to the application
    // data folder, which it also has to create.
    QTest::newRow("program folder without tables")
        << none << QString() << QStringLiteral("lnbk1.qmv") << QString() << app << app;
    // A program folder that cannot be written to is passed over without an error, unlike an option
    // or environment folder in the same state.
    QTest::newRow("read-only program folder with a ledger")
        << none << QString() << ledger << QStringLiteral("exe") << app << app;
    // Fails although the environment names a usable folder: an option once given is not replaced
    // by another source.
    QTest::newRow("option given without a folder")
        << QString() << QStringLiteral("env") << QString() << QString() << app << QString();
    QTest::newRow("option names a file")
        << QStringLiteral("exe/lnbk.qmv") << QString() << ledger << QString() << app << QString();
    // The path leads through a regular file, so no folder can be made below it.
    QTest::newRow("option folder cannot be created")
        << QStringLiteral("exe/lnbk.qmv/sub") << QString() << ledger << QString() << app
        << QString();
    QTest::newRow("read-only option folder") << QStringLiteral("locked") << QString() << QString()
                                             << QStringLiteral("locked") << app << QString();
    // The program's folder with its ledger would be usable, but a folder named by the environment
    // is taken or the choice fails.
    QTest::newRow("read-only environment folder does not fall through")
        << none << QStringLiteral("locked") << ledger << QStringLiteral("locked") << app
        << QString();
    // The program's folder holds no table that counts, and the last source lies below a regular
    // file, so nothing is left to choose.
    QTest::newRow("application data folder cannot be created")
        << none << QString() << QStringLiteral("lnbk1.qmv") << QString()
        << QStringLiteral("exe/lnbk1.qmv/Taliborn") << QString();
    // A folder that refuses new files even to the administrator.
    QTest::newRow("system folder refusing files")
        << QStringLiteral("/proc") << QString() << QString() << QString() << app << QString();
}

void TestDataDir::choice()
{
    QFETCH(QString, option);
    QFETCH(QString, environment);
    QFETCH(QString, executableHolds);
    QFETCH(QString, readOnly);
    QFETCH(QString, appData);
    QFETCH(QString, expected);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QDir root(temp.path());
    const auto resolve = [&](const QString& name) {
        // An empty name must stay empty, since absoluteFilePath would turn it into the root folder
        // itself. Absolute names pass unchanged.
        return name.isEmpty() ? QString() : root.absoluteFilePath(name);
    };
    QVERIFY(root.mkdir(QStringLiteral("exe")));
    if (!executableHolds.isEmpty()) {
        // The file stays empty, so the choice can go only by its name and presence.
        QFile table(root.filePath(QStringLiteral("exe/") + executableHolds));
        QVERIFY(table.open(QIODevice::WriteOnly));
    }

    DataDirSources sources;
    // Left unset for "-", while an empty string is assigned and so counts as given.
    if (option != QLatin1String("-"))
        sources.option = resolve(option);
    sources.environment = resolve(environment);
    sources.executableDir = root.filePath(QStringLiteral("exe"));
    sources.appDataDir = resolve(appData);

    // Read-only folders stay read-only to this test even when it runs as root.
    const WithoutPermissionOverride withoutOverride;
    const QString locked = resolve(readOnly);
    if (!locked.isEmpty()) {
        // Made here when the row names a new folder; for "exe" it exists already with its file
        // inside, and only the mode changes.
        QVERIFY(QDir().mkpath(locked));
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        // Some systems let the process write regardless of the mode. The row would then prove
        // nothing, so it is skipped after the folder is opened again for removal.
        if (isWritableDir(locked)) {
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this process may write into read-only folders");
        }
    }

    // A recognisable value, to show that a failed choice leaves the caller's string alone.
    QString chosen = QStringLiteral("unchanged");
    QString error;
    const bool ok = chooseDataDir(sources, chosen, error);

    // Comes before the checks, because a failed one returns at once and would leave the temporary
    // folder with a part that cannot be emptied.
    if (!locked.isEmpty())
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A failure has three parts: false, a message for the user, and the untouched result.
    if (expected.isEmpty()) {
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        QCOMPARE(chosen, QStringLiteral("unchanged"));
    } else {
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(chosen, resolve(expected));
        // The path alone is not enough: a folder that was missing must exist by now.
        QVERIFY(QFileInfo(chosen).isDir());
    }
}

void TestDataDir::joinsFileNames()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // Neither sub nor data exists, so the path has to be tidied as text: "/sub/../data/" becomes
    // "/data", without the closing slash.
    const DataDir dir(temp.path() + QStringLiteral("/sub/../data/"));
    QCOMPARE(dir.root(), temp.path() + QStringLiteral("/data"));
    QCOMPARE(dir.path(QStringLiteral("利率表1")), temp.path() + QStringLiteral("/data/利率表1"));
    // A name may itself hold folders, as those of filed snapshots do, and is joined as it stands.
    QCOMPARE(dir.path(QStringLiteral("3/2012年3月5日")),
             temp.path() + QStringLiteral("/data/3/2012年3月5日"));
}

// Needs only the class's declaration, so the members defined below it may follow.
QTEST_GUILESS_MAIN(TestDataDir)
#include "test_data_dir.moc"

void TestDataDir::writtenFilesArePrivate_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<uint>("umask");

    // A row carries only the writer's name, and the test looks the functions up again.
    for (const QString& name : writers().keys()) {
        // A mask of 000 takes nothing away, so a file created with 0666 would stay 0666 and fail.
        // Under 022 it would be 0644, still readable by others.
        QTest::newRow(qPrintable(name + QStringLiteral(", umask 000"))) << name << 0u;
        QTest::newRow(qPrintable(name + QStringLiteral(", umask 022"))) << name << 022u;
    }
}

// Whatever umask the program was started with, what it writes is its user's alone.
void TestDataDir::writtenFilesArePrivate()
{
    QFETCH(QString, writer);
    QFETCH(uint, umask);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const DataDir dir(temp.path());
    const Writer writes = writers().value(writer);
    // Set after the temporary folder is made and declared before the store, so the store closes,
    // and may still write, under this mask before the old one returns.
    const Umask mask(mode_t{umask});
    RecordStore store;
    QVERIFY2(writes.write(store, dir), qPrintable(store.lastError()));
    // The mode must be exactly 0600, so a file its own user could not write fails as well as one
    // open to others.
    for (const QString& file : writes.files)
        QVERIFY2(modeOf(dir.path(file)) == 0600,
                 qPrintable(file + QStringLiteral(": %1").arg(modeOf(dir.path(file)), 0, 8)));
    // Folders need the execute bit to be entered, hence 0700.
    for (const QString& folder : writes.folders)
        QVERIFY2(modeOf(dir.path(folder)) == 0700,
                 qPrintable(folder + QStringLiteral(": %1").arg(modeOf(dir.path(folder)), 0, 8)));
}

// A data directory left open to others (an earlier version, a copy) is closed at the start:
// folders lose group and other access, files too, and nothing gains any. A link is not followed.
void TestDataDir::chosenDirectoryIsMadePrivate()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QDir root(temp.path());
    const QString data = root.filePath(QStringLiteral("data"));
    const QString outside = root.filePath(QStringLiteral("outside.txt"));
    QVERIFY(root.mkpath(QStringLiteral("data/3/2012年3月5日")));
    // Covers a file at the top, one two folders down and one outside the data directory, which
    // must keep its mode.
    const QStringList files = {QStringLiteral("data/lnbk.qmv"), QStringLiteral("data/peizi.ini"),
                               QStringLiteral("data/3/2012年3月5日/lnbk.qmv"),
                               QStringLiteral("outside.txt")};
    for (const QString& file : files)
        writeBytes(root.filePath(file), "x");
    // The link leads out of the data directory, so changing the mode through it would show on
    // outside.txt.
    QVERIFY(QFile::link(outside, root.filePath(QStringLiteral("data/link.txt"))));
    // chmod is not subject to the umask, so the starting modes are exact whatever mask the test
    // was started with.
    const auto setMode = [](const QString& path, int mode) {
        return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
    };
    for (const QString& folder :
         {QStringLiteral("data"), QStringLiteral("data/3"), QStringLiteral("data/3/2012年3月5日")})
        QVERIFY(setMode(root.filePath(folder), 0777));
    for (const QString& file : files)
        QVERIFY(setMode(root.filePath(file), 0666));
    // Must follow the loop, which has just given this file 0666. Read-only at the start, it can
    // show whether the closing adds a right.
    QVERIFY(setMode(root.filePath(QStringLiteral("data/peizi.ini")), 0444));

    DataDirSources sources;
    // The other sources stay unset, so the folder prepared above is the one chosen and closed.
    sources.option = data;
    QString chosen;
    QString error;
    QVERIFY2(chooseDataDir(sources, chosen, error), qPrintable(error));

    // From 0777 only the owner's bits are left, at each depth and not just at the top.
    QCOMPARE(modeOf(data), 0700);
    QCOMPARE(modeOf(root.filePath(QStringLiteral("data/3"))), 0700);
    QCOMPARE(modeOf(root.filePath(QStringLiteral("data/3/2012年3月5日"))), 0700);
    QCOMPARE(modeOf(root.filePath(QStringLiteral("data/lnbk.qmv"))), 0600);
    QCOMPARE(modeOf(root.filePath(QStringLiteral("data/3/2012年3月5日/lnbk.qmv"))), 0600);
    // 0444 becomes 0400, not 0600: group and others lose access, and the owner gains no right to
    // write.
    QCOMPARE(modeOf(root.filePath(QStringLiteral("data/peizi.ini"))), 0400);
    // Still open as before, though a link inside the data directory points to it.
    QCOMPARE(modeOf(outside), 0666);
}
