#include "data/file_replacement.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The replacement of several files at once, and what a start finds after a kill at each stage.
namespace {

const QString kKeep = QStringLiteral("导入前2012年3月5日10时20分30秒");

struct Folder
{
    QTemporaryDir temporary;
    DataDir dir{temporary.path()};

    void put(const QString& name, const QByteArray& bytes) { writeBytes(dir.path(name), bytes); }
    QByteArray at(const QString& name) const { return readBytes(dir.path(name)); }
    bool has(const QString& name) const { return QFileInfo::exists(dir.path(name)); }
    QStringList entries() const
    {
        return QDir(dir.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace

class TestFileReplacement : public QObject
{
    Q_OBJECT

private slots:
    void keepFolderNamedByTheSecond();
    void replacesAllAndKeepsTheOld();
    void withoutCommitNothingChanges();
    void unpreparedFileRefusesTheCommit();
    void startFinishesAWrittenPlan_data();
    void startFinishesAWrittenPlan();
    void startDropsStagingWithoutPlan();
};

void TestFileReplacement::keepFolderNamedByTheSecond()
{
    QCOMPARE(keepFolderName(QStringLiteral("导入前"), naiveTime(2012, 3, 5, 10, 20, 30)), kKeep);
    QCOMPARE(keepFolderName(QStringLiteral("恢复前"), naiveTime(2026, 12, 13, 0, 0, 0)),
             QStringLiteral("恢复前2026年12月13日0时0分0秒"));
}

void TestFileReplacement::replacesAllAndKeepsTheOld()
{
    Folder folder;
    folder.put(u"lnbk.qmv"_s, "old ledger");
    folder.put(u"lnbk.qmv-journal"_s, "old journal");
    folder.put(u"pz.ini"_s, "old villages");
    folder.put(u"peizi.ini"_s, "old geometry");
    folder.put(kKeep, "a file in the way"); // the keep folder's name is taken

    FileReplacement replacement(folder.dir, kKeep);
    QVERIFY(replacement.begin(nullptr));
    writeBytes(replacement.stagedPath(u"lnbk.qmv"_s), "new ledger");
    writeBytes(replacement.stagedPath(u"daik.qmv"_s), "new settings");
    replacement.replace(u"lnbk.qmv"_s);
    replacement.replace(u"daik.qmv"_s);
    replacement.remove(u"pz.ini"_s);
    replacement.remove(u"lnbk.edt"_s); // missing: nothing to keep
    QString error;
    QVERIFY2(replacement.commit(&error), qPrintable(error));

    const QString keep = kKeep + QStringLiteral("_2");
    QCOMPARE(replacement.keepPath(), folder.dir.path(keep));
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
        FileReplacement replacement(folder.dir, kKeep);
        QVERIFY(replacement.begin(nullptr));
        writeBytes(replacement.stagedPath(u"lnbk.qmv"_s), "new ledger");
        replacement.replace(u"lnbk.qmv"_s);
    }
    QCOMPARE(folder.entries(), QStringList{u"lnbk.qmv"_s});
    QCOMPARE(folder.at(u"lnbk.qmv"_s), QByteArray("old ledger"));
}

void TestFileReplacement::unpreparedFileRefusesTheCommit()
{
    Folder folder;
    folder.put(u"lnbk.qmv"_s, "old ledger");
    FileReplacement replacement(folder.dir, kKeep);
    QVERIFY(replacement.begin(nullptr));
    replacement.replace(u"lnbk.qmv"_s);
    QString error;
    QVERIFY(!replacement.commit(&error));
    QCOMPARE(error, QStringLiteral("文件 lnbk.qmv 没有准备好"));
    QCOMPARE(folder.at(u"lnbk.qmv"_s), QByteArray("old ledger"));
}

// A kill after the plan was written, at each point of carrying it out: the start finishes it.
void TestFileReplacement::startFinishesAWrittenPlan_data()
{
    QTest::addColumn<int>("filesMoved");
    for (int moved = 0; moved <= 4; ++moved)
        QTest::addRow("%d moves done", moved) << moved;
}

void TestFileReplacement::startFinishesAWrittenPlan()
{
    QFETCH(int, filesMoved);
    Folder folder;
    folder.put(u"lnbk.qmv"_s, "old ledger");
    folder.put(u"pz.ini"_s, "old villages");
    const QString staging = QStringLiteral("替换准备中");
    QVERIFY(QDir(folder.dir.root()).mkpath(staging));
    QVERIFY(QDir(folder.dir.root()).mkpath(kKeep));
    folder.put(staging + u"/lnbk.qmv"_s, "new ledger");
    folder.put(staging + u"/daik.qmv"_s, "new settings");
    folder.put(staging + u"/替换计划.txt"_s, QStringLiteral("keep\t%1\nreplace\tlnbk.qmv\nreplace\t"
                                                            "daik.qmv\nremove\tpz.ini\n")
                                                 .arg(kKeep)
                                                 .toUtf8());
    const QList<QPair<QString, QString>> moves = {{u"lnbk.qmv"_s, kKeep + u"/lnbk.qmv"_s},
                                                  {staging + u"/lnbk.qmv"_s, u"lnbk.qmv"_s},
                                                  {staging + u"/daik.qmv"_s, u"daik.qmv"_s},
                                                  {u"pz.ini"_s, kKeep + u"/pz.ini"_s}};
    for (int i = 0; i < filesMoved; ++i)
        QVERIFY(QDir(folder.dir.root()).rename(moves[i].first, moves[i].second));

    QVERIFY(finishInterruptedReplacement(folder.dir));
    QCOMPARE(folder.entries(), (QStringList{u"daik.qmv"_s, u"lnbk.qmv"_s, kKeep}));
    QCOMPARE(folder.at(u"lnbk.qmv"_s), QByteArray("new ledger"));
    QCOMPARE(folder.at(u"daik.qmv"_s), QByteArray("new settings"));
    QCOMPARE(folder.at(kKeep + u"/lnbk.qmv"_s), QByteArray("old ledger"));
    QCOMPARE(folder.at(kKeep + u"/pz.ini"_s), QByteArray("old villages"));
}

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

QTEST_APPLESS_MAIN(TestFileReplacement)
#include "test_file_replacement.moc"
