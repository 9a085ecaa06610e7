/*
 * Checks reading and writing of INI files through two routes: the free functions iniRead,
 * iniWrite, iniDeleteSection and iniSections, which take the path on each call, and IniFile, which
 * is loaded on construction, changed in memory and written by save(). The tests share one
 * temporary directory but use different file names, so none depends on what another left behind.
 * Data-driven tests reuse one name for all their rows, so each row has to replace or remove the
 * file of the row before. Where the stored form matters, the raw bytes are compared, because
 * reading back through the same code could hide a matching error in the writer.
 */
#include "platform/gbk.h"
#include "platform/ini_file.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so no test runs with
    // paths in a directory that could not be made.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void roundTrip_data();
    void roundTrip();
    void chineseNamesAreGbkOnDisk();
    void readsTolerantly_data();
    void readsTolerantly();
    void rewriteKeepsOrderCommentsAndUnknownLines();
    void villageListOrderAfterDeleteAndAdd();
    void missingFile();
    void unwritableTargetFails();
    void failedSaveLeavesOldFileIntact();
    void sectionValuesInOnePass();
    void unreadableFileIsNeverOverwritten_data();
    void unreadableFileIsNeverOverwritten();
    void unstorableNamesAreRefused_data();
    void unstorableNamesAreRefused();

private:
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Deleted with its content when the test object goes, so only the tests that need a clean
    // start between rows remove files themselves.
    QTemporaryDir m_dir;
};

void TestIniFile::roundTrip_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("window geometry")
        << QStringLiteral("q窗口1z") << QStringLiteral("q窗口1.z") << QStringLiteral("28");
    QTest::newRow("village") << QStringLiteral("东村") << QStringLiteral("yy")
                             << QStringLiteral("东村");
    // A key stored with nothing after the equals sign differs from an absent key: roundTrip passes
    // a default of its own and must get the empty value back, not that default.
    QTest::newRow("empty value") << QStringLiteral("s") << QStringLiteral("k") << QString();
    // The line becomes k=a=b, so only the first equals sign may separate the key from the value.
    QTest::newRow("value with equals sign")
        << QStringLiteral("s") << QStringLiteral("k") << QStringLiteral("a=b");
    // The header holds two closing brackets; a reader that ended the name at the first one would
    // return "a" instead of "a]b".
    QTest::newRow("section with brackets")
        << QStringLiteral("a]b") << QStringLiteral("k") << QStringLiteral("v");
    // GBK has no code for the first character, so a file written only as GBK would lose it; the
    // value still has to come back unchanged.
    QTest::newRow("character beyond GBK")
        << QStringLiteral("s") << QStringLiteral("k") << QStringLiteral("𠀀村");
}

void TestIniFile::roundTrip()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString path = file(QStringLiteral("round.ini"));
    // Every row uses this path. Without the removal the sections of earlier rows would still be in
    // the file and the comparison with a single section below would fail.
    QFile::remove(path);

    QVERIFY(iniWrite(path, section, key, value));
    QCOMPARE(iniRead(path, section, key, QStringLiteral("default")), value);
    QCOMPARE(iniSections(path), QStringList{section});

    // The second write meets an existing key and has to replace its value; a second line for the
    // same key would leave the old value in front, where a lookup finds it first.
    QVERIFY(iniWrite(path, section, key, QStringLiteral("changed")));
    QCOMPARE(iniRead(path, section, key), QStringLiteral("changed"));
    QCOMPARE(iniRead(path, section, QStringLiteral("other"), QStringLiteral("default")),
             QStringLiteral("default"));
}

// The expected literal is cut after each \xDA because a hex escape takes in every hex digit that
// follows: the "1" of "1z" would otherwise become part of the escape.
void TestIniFile::chineseNamesAreGbkOnDisk()
{
    const QString path = file(QStringLiteral("peizi.ini"));
    QVERIFY(iniWrite(path, QStringLiteral("q窗口1z"), QStringLiteral("q窗口1.z"),
                     QStringLiteral("28")));
    // The second section is new to an existing file and must follow the first, with no blank line
    // between them, as the byte comparison shows.
    QVERIFY(iniWrite(path, QStringLiteral("q窗口1d"), QStringLiteral("q窗口1.d"),
                     QStringLiteral("12")));
    // 窗 = B4 B0, 口 = BF DA in GBK; every line ends in CR LF.
    const QByteArray expected("[q\xB4\xB0\xBF\xDA"
                              "1z]\r\n"
                              "q\xB4\xB0\xBF\xDA"
                              "1.z=28\r\n"
                              "[q\xB4\xB0\xBF\xDA"
                              "1d]\r\n"
                              "q\xB4\xB0\xBF\xDA"
                              "1.d=12\r\n");
    // Comparing bytes is what proves the encoding and the line ends; iniRead would return the same
    // text for a file in UTF-8 with LF.
    QCOMPARE(readBytes(path), expected);
}

void TestIniFile::readsTolerantly_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Has to be the same text as the default that readsTolerantly() passes to iniRead; a row that
    // expects it says that the key was not found.
    const QString absent = QStringLiteral("<none>");
    QTest::newRow("LF line ends") << QByteArray("[a]\nk=1\n[b]\nk=2\n") << QStringLiteral("b")
                                  << QStringLiteral("k") << QStringLiteral("2");
    QTest::newRow("no final line end") << QByteArray("[a]\r\nk=1") << QStringLiteral("a")
                                       << QStringLiteral("k") << QStringLiteral("1");
    // The byte order mark has to be taken off before parsing, or the first line would not begin
    // with a bracket and the section would be missed. It also marks the text as UTF-8; the next
    // row has the same name as GBK bytes without a mark.
    QTest::newRow("UTF-8 BOM, UTF-8 text")
        << QByteArray("\xEF\xBB\xBF[") + QStringLiteral("东村").toUtf8() + QByteArray("]\nyy=x")
        << QStringLiteral("东村") << QStringLiteral("yy") << QStringLiteral("x");
    QTest::newRow("GBK text") << QByteArray("[\xB6\xAB\xB4\xE5]\r\nyy=\xB6\xAB\xB4\xE5\r\n")
                              << QStringLiteral("东村") << QStringLiteral("yy")
                              << QStringLiteral("东村");
    // Blanks are dropped around the header, inside its brackets and on both sides of key and
    // value, but the one inside "v w" belongs to the value and stays.
    QTest::newRow("spaces around equals and names")
        << QByteArray("  [ a ]  \r\n\r\n  k  =  v w  \r\n") << QStringLiteral("a")
        << QStringLiteral("k") << QStringLiteral("v w");
    QTest::newRow("ASCII case folded")
        << QByteArray("[Window]\r\nLeft=5\r\n") << QStringLiteral("WINDOW")
        << QStringLiteral("left") << QStringLiteral("5");
    // [a] and [A] count as the same section, so this also shows that the case of the name does not
    // make the second one separate.
    QTest::newRow("duplicate section, first wins")
        << QByteArray("[a]\r\nk=first\r\n[b]\r\n[A]\r\nk=second\r\nonly=dup\r\n")
        << QStringLiteral("a") << QStringLiteral("k") << QStringLiteral("first");
    // The lookup ends with the first section of that name even when the key is not in it; sections
    // of the same name are not merged.
    QTest::newRow("key only in a duplicate section is not read")
        << QByteArray("[a]\r\nk=first\r\n[a]\r\nonly=dup\r\n") << QStringLiteral("a")
        << QStringLiteral("only") << absent;
    QTest::newRow("comment is no key") << QByteArray("[a]\r\n;k=1\r\n#k=2\r\n")
                                       << QStringLiteral("a") << QStringLiteral(";k") << absent;
    QTest::newRow("key before any section belongs to none")
        << QByteArray("k=1\r\n[a]\r\n") << QStringLiteral("a") << QStringLiteral("k") << absent;
    // The search for k must stop at the header of [b]; running on would return 1 for a section
    // that is empty.
    QTest::newRow("key of the next section not read")
        << QByteArray("[a]\r\n[b]\r\nk=1\r\n") << QStringLiteral("a") << QStringLiteral("k")
        << absent;
}

void TestIniFile::readsTolerantly()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const QString path = file(QStringLiteral("tolerant.ini"));
    writeBytes(path, content);
    QCOMPARE(iniRead(path, section, key, QStringLiteral("<none>")), expected);
}

// Covers the edits a hand-written file has to survive. The input has LF line ends and the result
// CR LF throughout, while the text of untouched lines stays as it was.
void TestIniFile::rewriteKeepsOrderCommentsAndUnknownLines()
{
    const QString path = file(QStringLiteral("keep.ini"));
    writeBytes(path, QByteArray("; written by hand\n"
                                "[A]\n"
                                "x = 1\n"
                                "something odd\n"
                                "\n"
                                "[B]\n"
                                "y=2\n"
                                "[C]\n"
                                "Z=3\n"));
    IniFile ini(path);
    QVERIFY(ini.isLoaded());
    // The section and the value match what is stored, so the line keeps its own spacing, "x = 1",
    // instead of being written anew as "x=1".
    ini.setValue(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("1")); // unchanged
    // The new key goes directly after the last key of [A], ahead of the odd line and the blank
    // line, not at the end of the section.
    ini.setValue(QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("n"));
    // Found regardless of case, but the spelling in the file wins: the result is Z=33 under [C],
    // not z=33 under [c].
    ini.setValue(QStringLiteral("c"), QStringLiteral("z"), QStringLiteral("33"));
    ini.setValue(QStringLiteral("D"), QStringLiteral("w"), QStringLiteral("4"));
    QVERIFY(ini.removeSection(QStringLiteral("b")));
    // The return value tells whether anything was removed. iniDeleteSection differs here: it also
    // succeeds for a section that is absent.
    QVERIFY(!ini.removeSection(QStringLiteral("b")));
    QString error;
    QVERIFY2(ini.save(&error), qPrintable(error));

    QCOMPARE(readBytes(path), QByteArray("; written by hand\r\n"
                                         "[A]\r\n"
                                         "x = 1\r\n"
                                         "new=n\r\n"
                                         "something odd\r\n"
                                         "\r\n"
                                         "[C]\r\n"
                                         "Z=33\r\n"
                                         "[D]\r\n"
                                         "w=4\r\n"));
}

// iniSections gives the sections in file order, so that order is the order of the list. A deleted
// village that is added again comes last and does not return to its old place.
void TestIniFile::villageListOrderAfterDeleteAndAdd()
{
    const QString path = file(QStringLiteral("pz.ini"));
    const QStringList villages{QStringLiteral("东村"), QStringLiteral("西村"),
                               QStringLiteral("南村"), QStringLiteral("北村")};
    for (const QString& village : villages)
        QVERIFY(iniWrite(path, village, QStringLiteral("yy"), village));
    QCOMPARE(iniSections(path), villages);

    QVERIFY(iniDeleteSection(path, QStringLiteral("西村")));
    QVERIFY(iniDeleteSection(path, QStringLiteral("不存在"))); // absent: nothing to do
    QCOMPARE(iniSections(path),
             (QStringList{QStringLiteral("东村"), QStringLiteral("南村"), QStringLiteral("北村")}));

    QVERIFY(iniWrite(path, QStringLiteral("西村"), QStringLiteral("yy"), QStringLiteral("西村")));
    QCOMPARE(iniSections(path), (QStringList{QStringLiteral("东村"), QStringLiteral("南村"),
                                             QStringLiteral("北村"), QStringLiteral("西村")}));
    QCOMPARE(iniRead(path, QStringLiteral("南村"), QStringLiteral("yy")), QStringLiteral("南村"));

    // A duplicated village is gone entirely once deleted.
    QVERIFY(iniWrite(path, QStringLiteral("x"), QStringLiteral("yy"), QStringLiteral("x")));
    // The duplicate is appended as raw bytes because iniWrite would find [x] for the name X and
    // change that section instead of adding another.
    QFile append(path);
    QVERIFY(append.open(QIODevice::Append));
    append.write("[X]\r\nyy=x\r\n");
    // Closing writes out the buffered bytes; without it the deletion below could read the file
    // before the duplicate is in it.
    append.close();
    // Reading uses only the first section of a name, so deleting just that one would bring the
    // second into view. The deletion therefore has to take every spelling.
    QVERIFY(iniDeleteSection(path, QStringLiteral("x")));
    QVERIFY(!iniSections(path).contains(QStringLiteral("x"), Qt::CaseInsensitive));
}

void TestIniFile::missingFile()
{
    const QString path = file(QStringLiteral("missing.ini"));
    IniFile ini(path);
    // A file that does not exist counts as loaded and empty, not as an error. This is what lets
    // iniWrite create it, while a file that exists but cannot be read is refused.
    QVERIFY(ini.isLoaded());
    QCOMPARE(ini.path(), path);
    QVERIFY(ini.sections().isEmpty());
    QCOMPARE(
        iniRead(path, QStringLiteral("q窗口1z"), QStringLiteral("q窗口1.z"), QStringLiteral("28")),
        QStringLiteral("28"));
    // Deleting from a missing file succeeds, since the section is absent afterwards either way.
    QVERIFY(iniDeleteSection(path, QStringLiteral("a")));
    QVERIFY(!QFile::exists(path)); // reading and deleting never create the file
}

void TestIniFile::unwritableTargetFails()
{
    // A plain file stands where the path needs a directory, so nothing can be created below it,
    // whatever the user's permissions are.
    const QString notDir = file(QStringLiteral("file-not-dir"));
    writeBytes(notDir, "plain file");
    const QString path = notDir + QStringLiteral("/a.ini");
    QVERIFY(!iniWrite(path, QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("v")));
    IniFile ini(path);
    ini.setValue(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("v"));
    QString error;
    // Changes in memory are accepted even though the target cannot be written; the failure comes
    // out only in save(), which must also fill in the error text.
    QVERIFY(!ini.save(&error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readBytes(notDir), QByteArray("plain file"));
}

void TestIniFile::failedSaveLeavesOldFileIntact()
{
    // The save goes through a temporary file named after the target plus a suffix; with a
    // target name at the file-system limit the temporary file cannot be made, which fails the
    // save after the old file has been read (tests run as root, so permissions cannot).
    const QString path = file(QString(251, QLatin1Char('p')) + QStringLiteral(".ini"));
    // The name is 251 + 4 = 255 characters, the usual limit for one name on Linux file systems, so
    // the file itself can still be made here and only a longer name fails.
    const QByteArray old("[a]\r\nk=old\r\n");
    writeBytes(path, old);
    QVERIFY(!iniWrite(path, QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("new")));
    QCOMPARE(readBytes(path), old);
    QCOMPARE(iniRead(path, QStringLiteral("a"), QStringLiteral("k")), QStringLiteral("old"));
}

// sectionValues must give the same pairs as asking for each section in turn, so the expected list
// is built with sections() and value() on a file full of repeated and differently spelled names.
void TestIniFile::sectionValuesInOnePass()
{
    const QString path = file(QStringLiteral("values.ini"));
    writeBytes(path, gbk::encode(QStringLiteral("yy=before any section\r\n"
                                                "[东村]\r\nYY = 东村\r\n"
                                                "[空]\r\nzz=1\r\n"
                                                "[b]\r\nyy=first\r\nyy=second\r\n"
                                                "[东村]\r\nyy=again\r\n"
                                                "[B]\r\nyy=other spelling\r\n"
                                                "[空]\r\nyy=later\r\n")));
    const IniFile ini(path);
    std::vector<std::pair<QString, QString>> expected;
    for (const QString& section : ini.sections())
        expected.emplace_back(section, ini.value(section, QStringLiteral("yy")));
    // The key is passed with blanks around it, which must be ignored just like blanks around a key
    // in the file.
    QCOMPARE(ini.sectionValues(QStringLiteral(" yy ")), expected);
    // Fixed values guard against both routes being wrong in the same way. Seven lines of input
    // text give three sections: the repeated 东村, the [B] that repeats [b] and the second [空] add
    // none, and the key before any section belongs to nobody.
    QCOMPARE(expected.size(), size_t(3));
    QCOMPARE(expected.at(0).second, QStringLiteral("东村"));
    // The first [空] has no yy; the one in its later duplicate does not count, so the value is
    // empty but the section still has its entry.
    QCOMPARE(expected.at(1).second, QString());
    QCOMPARE(expected.at(2).second, QStringLiteral("first"));
}

void TestIniFile::unreadableFileIsNeverOverwritten_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: a folder in the file's place
    QTest::addColumn<QString>("reason");

    QTest::newRow("a folder") << QByteArray() << QStringLiteral("不是文件");
    // The size is given because the constructor would otherwise stop at the first zero byte and
    // drop the section text. The literal is cut after \x7f since the E would be read as a further
    // hex digit.
    QTest::newRow("binary bytes") << QByteArray("\x7f"
                                                "ELF\x02\x01\x01\0\0\0[a]\r\nk=v\r\n",
                                                19)
                                  << QStringLiteral("不是文本文件");
    // Ten UTF-16 units make 20 bytes. Every second one is zero, which is why the size has to be
    // passed here as well.
    QTest::newRow("UTF-16 text") << QByteArray(reinterpret_cast<const char*>(u"[a]\r\nk=v\r\n"), 20)
                                 << QStringLiteral("不是文本文件");
}

// An IniFile that could not be loaded has no sections, so saving it would replace the real content
// with next to nothing. Both writing functions must therefore refuse, and the bytes on disk must
// stay the same.
void TestIniFile::unreadableFileIsNeverOverwritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = file(QStringLiteral("unreadable.ini"));
    if (bytes.isEmpty())
        QVERIFY(QDir().mkpath(path));
    else
        writeBytes(path, bytes);

    IniFile ini(path);
    QVERIFY(!ini.isLoaded());
    QVERIFY(ini.sections().isEmpty());
    // The message starts with the reason and ends with the path, so whoever sees it can tell which
    // file is meant.
    QVERIFY2(ini.errorString().startsWith(reason) && ini.errorString().endsWith(path),
             qPrintable(ini.errorString()));
    QVERIFY(!iniWrite(path, QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY(!iniDeleteSection(path, QStringLiteral("a")));
    if (bytes.isEmpty()) {
        QVERIFY(QFileInfo(path).isDir());
        // The next row writes a plain file at the same path, which would fail if the folder were
        // still there.
        QVERIFY(QDir(path).removeRecursively());
    } else {
        QCOMPARE(readBytes(path), bytes);
        QVERIFY(QFile::remove(path));
    }
}

void TestIniFile::unstorableNamesAreRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Stored as it stands, this value would end its own line and add a section [b] with a key of
    // its own.
    QTest::newRow("line break in value")
        << QStringLiteral("a") << QStringLiteral("k") << QStringLiteral("v\r\n[b]\r\nk=x");
    QTest::newRow("line break in section")
        << QStringLiteral("a]\n[b") << QStringLiteral("k") << QStringLiteral("v");
    // The line would be k=j=v, which reads back as key k with the value j=v.
    QTest::newRow("equals in key")
        << QStringLiteral("a") << QStringLiteral("k=j") << QStringLiteral("v");
    QTest::newRow("key that reads as a section")
        << QStringLiteral("a") << QStringLiteral("[b]") << QStringLiteral("v");
    QTest::newRow("key that reads as a comment")
        << QStringLiteral("a") << QStringLiteral(";k") << QStringLiteral("v");
    // Blanks around a key are dropped when reading, so a key made only of blanks is the same as no
    // key at all.
    QTest::newRow("empty key") << QStringLiteral("a") << QStringLiteral("  ")
                               << QStringLiteral("v");
}

void TestIniFile::unstorableNamesAreRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString path = file(QStringLiteral("refuse.ini"));
    const QByteArray old("[a]\r\nk=old\r\n");
    writeBytes(path, old);
    QVERIFY(!iniWrite(path, section, key, value));
    IniFile ini(path);
    // setValue has no result to check: it leaves the document as it was, so the save() after it
    // succeeds and writes the old bytes. Only iniWrite reports the refusal.
    ini.setValue(section, key, value);
    QVERIFY(ini.save());
    QCOMPARE(readBytes(path), old);
}

// Creates a QCoreApplication only, so this test runs without a display. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_ini_file.moc"
