/*
 * Exercises replacing a set of files in the data directory as one unit, both in a live commit and
 * in the clean-up a start does through finishInterruptedReplacement. The live path is begin, then
 * new bytes written to stagedPath, then replace or remove for the names concerned, then commit.
 * Kills are not real here: the test lays out by hand what the disk would hold and then calls the
 * start's function. Results are judged by the listing of the directory as well as by file
 * contents, so a staging or keep folder left behind fails a test too.
 */
#include "data/file_replacement.h"
#include "platform/file_steps.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The replacement of several files at once, and what a start finds after a kill at each stage.
namespace {

// The name keepFolderName must give for the first case below. The other tests pass it to
// FileReplacement as the wanted keep folder name.
const QString kKeep = QStringLiteral("导入前2012年3月5日10时20分30秒");

// A data directory of its own for each test or data row, removed from the disk with the object.
struct Folder
{
    // Must stay declared before dir: members are initialised in this order, and dir takes its path
    // from temporary.
    QTemporaryDir temporary;
    DataDir dir{temporary.path()};

    void put(const QString& name, const QByteArray& bytes) { writeBytes(dir.path(name), bytes); }
    QByteArray at(const QString& name) const { return readBytes(dir.path(name)); }
    bool has(const QString& name) const { return QFileInfo::exists(dir.path(name)); }
    QStringList entries() const
    {
        // Lists folders as well as files, sorted by name, so expected lists must be written in
        // that order, with the ASCII names before the Chinese ones.
        return QDir(dir.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// A disk on which moving the file of that name fails, wherever it is moved from.
class FailingMove : public FileSteps
{
public:
    explicit FailingMove(QString name) : m_name(std::move(name)) {}
    bool move(const QString& from, const QString& to, QString* error) const override
    {
        // A matching name returns false before the real move is reached, so the disk is untouched
        // and error is not set. Only the last part of the source path counts: lnbk.qmv is refused
        // on its way to the keep folder and on its way out of the staging folder alike.
        return QFileInfo(from).fileName() != m_name && FileSteps::move(from, to, error);
    }

private:
    QString m_name;
};

} // namespace

// Qt Test runs a slot that has a _data partner once for each row the partner adds.
class TestFileReplacement : public QObject
{
    Q_OBJECT

private slots:
    void keepFolderNamedByTheSecond();
    void replacesAllAndKeepsTheOld();
    void withoutCommitNothingChanges();
    void nothingChangesWithoutAPlan_data();
    void nothingChangesWithoutAPlan();
    void startFinishesAWrittenPlan_data();
    void startFinishesAWrittenPlan();
    void startDropsStagingWithoutPlan();
};

void TestFileReplacement::keepFolderNamedByTheSecond()
{
    // Numbers carry no leading zeros: month 3 gives 3月, not 03月. Midnight in the next case still
    // writes its zeros out, as 0时0分0秒.
    QCOMPARE(keepFolderName(QStringLiteral("导入前"), naiveTime(2012, 3, 5, 10, 20, 30)), kKeep);
    QCOMPARE(keepFolderName(QStringLiteral("恢复前"), naiveTime(2026, 12, 13, 0, 0, 0)),
             QStringLiteral("恢复前2026年12月13日0时0分0秒"));
}

// One commit with four kinds of request: a file that exists is replaced, a new one is added, one
// is removed, and one to be removed is missing. A file the plan does not name, peizi.ini, must
// stay where it is.
void TestFileReplacement::replacesAllAndKeepsTheOld()
{
    Folder folder;
    folder.put(u"lnbk.qmv"_s, "old ledger");
    // Not named in any request below, yet it has to follow lnbk.qmv into the keep folder. Left
    // behind, it would lie beside a new ledger it does not belong to.
    folder.put(u"lnbk.qmv-journal"_s, "old journal");
    folder.put(u"pz.ini"_s, "old villages");
    folder.put(u"peizi.ini"_s, "old geometry");
    folder.put(kKeep, "a file in the way"); // the keep folder's name is taken

    FileReplacement replacement(folder.dir, kKeep);
    QVERIFY(replacement.begin(nullptr));
    writeBytes(replacement.stagedPath(u"lnbk.qmv"_s), "new ledger");
    writeBytes(replacement.stagedPath(u"daik.qmv"_s), "new settings");
    replacement.replace(u"lnbk.qmv"_s);
    // The data directory has no daik.qmv yet, so this request only adds a file.
    replacement.replace(u"daik.qmv"_s);
    replacement.remove(u"pz.ini"_s);
    replacement.remove(u"lnbk.edt"_s); // missing: nothing to keep
    QString error;
    QVERIFY2(replacement.commit(&error) == ReplacementOutcome::Replaced, qPrintable(error));

    // As a file already has the wanted name, the keep folder takes the suffix _2 and the file in
    // the way is left alone. Callers must therefore ask keepPath for the real folder.
    const QString keep = kKeep + QStringLiteral("_2");
    QCOMPARE(replacement.keepPath(), folder.dir.path(keep));
    // The whole listing also shows that the staging folder is gone and that pz.ini and the old
    // journal have left the data directory.
    QCOMPARE(folder.entries(),
             (QStringList{u"daik.qmv"_s, u"lnbk.qmv"_s, u"peizi.ini"_s, kKeep, keep}));
    QCOMPARE(folder.at(u"lnbk.qmv"_s), QByteArray("new ledger"));
    QCOMPARE(folder.at(u"daik.qmv"_s), QByteArray("new settings"));
    QCOMPARE(folder.at(u"peizi.ini"_s), QByteArray("old geometry"));
    const DataDir kept(folder.dir.path(keep));
    QCOMPARE(readBytes(kept.path(u"lnbk.qmv"_s)), QByteArray("old ledger"));
    QCOMPARE(readBytes(kept.path(u"lnbk.qmv-journal"_s)), QByteArray("old journal"));
    QCOMPARE(readBytes(kept.path(u"pz.ini"_s)), QByteArray("old villages"));
}

void TestFileReplacement::withoutCommitNothingChanges()
{
    Folder folder;
    folder.put(u"lnbk.qmv"_s, "old ledger");
    {
        // The inner block ends the replacement's life before the checks: its destructor has to
        // clear away the staging folder that begin made.
        FileReplacement replacement(folder.dir, kKeep);
        QVERIFY(replacement.begin(nullptr));
        writeBytes(replacement.stagedPath(u"lnbk.qmv"_s), "new ledger");
        replacement.replace(u"lnbk.qmv"_s);
    }
    QCOMPARE(folder.entries(), QStringList{u"lnbk.qmv"_s});
    QCOMPARE(folder.at(u"lnbk.qmv"_s), QByteArray("old ledger"));
}

// Until the plan is on the disk, a commit that fails leaves the data directory as it was, with no
// keep folder.
void TestFileReplacement::nothingChangesWithoutAPlan_data()
{
    QTest::addColumn<bool>("prepared");
    // Only the start of the message is compared.
    QTest::addColumn<QString>("reason");

    QTest::newRow("file not prepared") << false << QStringLiteral("文件 lnbk.qmv 没有准备好");
    QTest::newRow("plan cannot be written") << true << QStringLiteral("无法写入 ");
}

void TestFileReplacement::nothingChangesWithoutAPlan()
{
    // Without prepared, the ledger is requested but has no staged file, and commit must refuse it.
    // With it, the staged file is there, so commit gets past that check and fails at writing the
    // plan.
    QFETCH(bool, prepared);
    QFETCH(QString, reason);
    Folder folder;
    folder.put(u"lnbk.qmv"_s, "old ledger");
    {
        FileReplacement replacement(folder.dir, kKeep);
        QVERIFY(replacement.begin(nullptr));
        replacement.replace(u"lnbk.qmv"_s);
        if (prepared) {
            writeBytes(replacement.stagedPath(u"lnbk.qmv"_s), "new ledger");
            // The plan's name is taken by a folder, as a full disk refuses the plan.
            QVERIFY(QDir().mkpath(replacement.stagedPath(u"替换计划.txt"_s)));
        }
        QString error;
        // Unchanged is the promise that the old files were not moved. The checks after the block
        // hold it to that, once the destructor has run.
        QCOMPARE(replacement.commit(&error), ReplacementOutcome::Unchanged);
        QVERIFY2(error.startsWith(reason), qPrintable(error));
    }
    QCOMPARE(folder.entries(), QStringList{u"lnbk.qmv"_s});
    QCOMPARE(folder.at(u"lnbk.qmv"_s), QByteArray("old ledger"));
}

// The plan replaces the ledger and the village list and removes the settings table; both tables
// have the engine's journal beside them. After a kill at each point of carrying the plan out, or
// a move into the keep folder that fails, the old files are whole, each journal beside its table,
// and the next start finishes the plan.
void TestFileReplacement::startFinishesAWrittenPlan_data()
{
    QTest::addColumn<int>("filesMoved");      // before the kill
    QTest::addColumn<QString>("failingMove"); // or the commit's move of this file fails
    // Eight rows for seven moves: 0 is a kill after the plan was written but before anything
    // moved, 7 a kill when just the clean-up was left.
    for (int moved = 0; moved <= 7; ++moved)
        QTest::addRow("%d moves done", moved) << moved << QString();
    // A name that is not empty selects the branch that runs a real commit, where filesMoved is not
    // used.
    for (const QString& name :
         {u"lnbk.qmv"_s, u"lnbk.qmv-journal"_s, u"pz.ini"_s, u"daik.qmv"_s, u"daik.qmv-journal"_s})
        QTest::addRow("moving %s fails", qPrintable(name)) << 0 << name;
}

void TestFileReplacement::startFinishesAWrittenPlan()
{
    QFETCH(int, filesMoved);
    QFETCH(QString, failingMove);
    // The order matters: where() below takes indexes into this list, with each journal right after
    // its table, at 1 after 0 and at 4 after 3.
    const QList<QPair<QString, QByteArray>> old = {{u"lnbk.qmv"_s, "old ledger"},
                                                   {u"lnbk.qmv-journal"_s, "old ledger journal"},
                                                   {u"pz.ini"_s, "old villages"},
                                                   {u"daik.qmv"_s, "old settings"},
                                                   {u"daik.qmv-journal"_s, "old settings journal"}};
    Folder folder;
    for (const auto& [name, bytes] : old)
        folder.put(name, bytes);

    if (failingMove.isEmpty()) {
        // The staging folder's name, the plan's name and the plan's format are spelled out here
        // rather than taken from FileReplacement, so a change to any of them there has to be made
        // here as well.
        const QString staging = QStringLiteral("替换准备中");
        QVERIFY(QDir(folder.dir.root()).mkpath(staging));
        QVERIFY(QDir(folder.dir.root()).mkpath(kKeep));
        folder.put(staging + u"/lnbk.qmv"_s, "new ledger");
        folder.put(staging + u"/pz.ini"_s, "new villages");
        // Tab-separated lines: the keep folder first, then one request per file. The journals are
        // not listed; whoever carries out the plan has to find them beside their tables.
        folder.put(
            staging + u"/替换计划.txt"_s,
            QStringLiteral("keep\t%1\nreplace\tlnbk.qmv\nreplace\tpz.ini\nremove\tdaik.qmv\n")
                .arg(kKeep)
                .toUtf8());
        // The order in which the plan is carried out: the old table, its journal, then the staged
        // file into the free place; a removal has no third step. After 2 moves the data directory
        // has no lnbk.qmv at all, the old one being in the keep folder and the new one still
        // staged. After 3 the new ledger is in place while pz.ini is still the old one.
        const QList<QPair<QString, QString>> moves = {
            {u"lnbk.qmv"_s, kKeep + u"/lnbk.qmv"_s},
            {u"lnbk.qmv-journal"_s, kKeep + u"/lnbk.qmv-journal"_s},
            {staging + u"/lnbk.qmv"_s, u"lnbk.qmv"_s},
            {u"pz.ini"_s, kKeep + u"/pz.ini"_s},
            {staging + u"/pz.ini"_s, u"pz.ini"_s},
            {u"daik.qmv"_s, kKeep + u"/daik.qmv"_s},
            {u"daik.qmv-journal"_s, kKeep + u"/daik.qmv-journal"_s}};
        for (int i = 0; i < filesMoved; ++i)
            QVERIFY(QDir(folder.dir.root()).rename(moves[i].first, moves[i].second));
    } else {
        // Declared before the replacement that is given it, so that it is destroyed after it.
        const FailingMove disk(failingMove);
        FileReplacement replacement(folder.dir, kKeep, disk);
        QVERIFY(replacement.begin(nullptr));
        writeBytes(replacement.stagedPath(u"lnbk.qmv"_s), "new ledger");
        writeBytes(replacement.stagedPath(u"pz.ini"_s), "new villages");
        replacement.replace(u"lnbk.qmv"_s);
        replacement.replace(u"pz.ini"_s);
        replacement.remove(u"daik.qmv"_s);
        // Unfinished, not Unchanged: the plan is on the disk by now, so the next start will carry
        // it out even if no file has moved yet.
        QCOMPARE(replacement.commit(nullptr), ReplacementOutcome::Unfinished);

        // The folder an old file lies in now, empty when it was overwritten.
        auto where = [&](int file) {
            // Compares contents, not mere presence: a new ledger already lying under the old name
            // does not count as the old one.
            const auto& [name, bytes] = old[file];
            if (folder.at(name) == bytes)
                return u"data"_s;
            return folder.at(kKeep + u'/' + name) == bytes ? u"keep"_s : QString();
        };
        for (int file = 0; file < old.size(); ++file)
            QVERIFY2(!where(file).isEmpty(), qPrintable(old[file].first + u" is lost"_s));
        // When the journal's move is the one that fails, its table must not be left in the keep
        // folder without it.
        QCOMPARE(where(1), where(0)); // the ledger's journal
        QCOMPARE(where(4), where(3)); // the settings table's journal
    }

    // After a failed commit the replacement has been destroyed by now, so its destructor must have
    // left the plan and the staged files in place. The failing disk is not passed on, so the moves
    // can succeed this time.
    QVERIFY(finishInterruptedReplacement(folder.dir));
    // One keep folder, without a _2: the start goes on with the folder named in the plan instead
    // of making a second one.
    QCOMPARE(folder.entries(), (QStringList{u"lnbk.qmv"_s, u"pz.ini"_s, kKeep}));
    QCOMPARE(folder.at(u"lnbk.qmv"_s), QByteArray("new ledger"));
    QCOMPARE(folder.at(u"pz.ini"_s), QByteArray("new villages"));
    QStringList kept;
    for (const auto& [name, bytes] : old) {
        QCOMPARE(folder.at(kKeep + u'/' + name), bytes);
        kept << name;
    }
    kept.sort();
    // Exactly the five old files, so nothing new or staged has ended up among them.
    QCOMPARE(QDir(folder.dir.path(kKeep)).entryList(QDir::Files, QDir::Name), kept);
}

// Staged files without a plan may be half written, so the start discards them and still reports
// success; the ledger in use is not touched.
void TestFileReplacement::startDropsStagingWithoutPlan()
{
    Folder folder;
    folder.put(u"lnbk.qmv"_s, "old ledger");
    QVERIFY(QDir(folder.dir.root()).mkdir(QStringLiteral("替换准备中")));
    folder.put(QStringLiteral("替换准备中/lnbk.qmv"), "half-written ledger");
    QVERIFY(finishInterruptedReplacement(folder.dir));
    QCOMPARE(folder.entries(), QStringList{u"lnbk.qmv"_s});
    QCOMPARE(folder.at(u"lnbk.qmv"_s), QByteArray("old ledger"));
}

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// here, after the class.
QTEST_APPLESS_MAIN(TestFileReplacement)
#include "test_file_replacement.moc"
