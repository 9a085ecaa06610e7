/*
 * Checks how window positions and sizes are kept in an ini-style file, through the read and write
 * functions on real files in one temporary directory. Reading is tested on bytes the test encodes
 * itself and writing on the exact bytes produced, so a mistake shared by reader and writer cannot
 * hide as it could in a round trip alone. The last test covers a save that fails, which must leave
 * the file as it was.
 */
#include "platform/gbk.h"
#include "platform/window_geometry.h"
#include "tests/support/test_files.h"
#include "tests/support/window_geometry_text.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestWindowGeometry : public QObject
{
    Q_OBJECT

private slots:
    // When this check fails, Qt Test skips the remaining tests, so none of them runs without a
    // directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Qt Test pairs this with the slot of the same name less the suffix and runs that slot once
    // for each row.
    void readsValuesOrDefaults_data();
    void readsValuesOrDefaults();
    void roundTrip();
    void sectionsAreGbkOnDisk();
    void resizeWritesAllFourTogether();

private:
    // Tests share the directory, so each uses its own file names.
    QString file(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestWindowGeometry::readsValuesOrDefaults_data()
{
    QTest::addColumn<QString>("content"); // null: no file at all
    QTest::addColumn<WindowGeometry>("expected");
    const auto entry = [](char letter, const QString& value) {
        // Each value has a section of its own, and its key repeats the prefix: z with 40 gives
        // [q窗口1z] and then q窗口1.z=40.
        return QStringLiteral("[q窗口1%1]\r\nq窗口1.%1=%2\r\n")
            .arg(QString(QLatin1Char(letter)), value);
    };
    const QString all = entry('z', QStringLiteral("40")) + entry('d', QStringLiteral("50")) +
                        entry('k', QStringLiteral("800")) + entry('g', QStringLiteral("600"));

    QTest::newRow("missing file") << QString() << WindowGeometry{28, 12, 988, 718};
    // This string is empty but not null, so a file of zero bytes is written, unlike in the row
    // above.
    QTest::newRow("empty file") << QString(QLatin1String("")) << WindowGeometry{28, 12, 988, 718};
    QTest::newRow("all four") << all << WindowGeometry{40, 50, 800, 600};
    QTest::newRow("left and width only")
        << entry('z', QStringLiteral("40")) + entry('k', QStringLiteral("800"))
        << WindowGeometry{40, 12, 800, 718};
    // The second section is the right one, but its key lacks the prefix, so z=6 is ignored too.
    QTest::newRow("other window's sections are not this window's")
        << QStringLiteral("[窗口1z]\r\n窗口1.z=5\r\n[q窗口1z]\r\nz=6\r\n")
        << WindowGeometry{28, 12, 988, 718};
    // A key that is present but unusable, even with an empty value, gives 0 and not the default.
    QTest::newRow("not a number reads 0")
        << entry('z', QStringLiteral("abc")) + entry('d', QStringLiteral("")) +
               entry('k', QStringLiteral("x800")) + entry('g', QStringLiteral("--3"))
        << WindowGeometry{0, 0, 0, 0};
    // The fraction is cut, not rounded: +800.9 gives 800.
    QTest::newRow("leading whole number")
        << entry('z', QStringLiteral("12px")) + entry('d', QStringLiteral("-30")) +
               entry('k', QStringLiteral("+800.9")) + entry('g', QStringLiteral(" 600 "))
        << WindowGeometry{12, -30, 800, 600};
    // The width and height are absent here and keep their defaults. The lowest int is written as a
    // subtraction because 2147483648 itself does not fit an int.
    QTest::newRow("beyond int is clamped") << entry('z', QStringLiteral("99999999999999999999")) +
                                                  entry('d', QStringLiteral("-99999999999"))
                                           << WindowGeometry{2147483647, -2147483647 - 1, 988, 718};
}

void TestWindowGeometry::readsValuesOrDefaults()
{
    QFETCH(QString, content);
    QFETCH(WindowGeometry, expected);
    const QString path = file(QStringLiteral("read.ini"));
    // All rows use the same path, so a row without content must not find the file of an earlier
    // row.
    QFile::remove(path);
    if (!content.isNull())
        writeBytes(path, gbk::encode(content));
    QCOMPARE(readWindowGeometry(path, windows::main()), expected);
}

void TestWindowGeometry::roundTrip()
{
    const QString path = file(QStringLiteral("round.ini"));
    QFile::remove(path);

    QVERIFY(writeWindowGeometry(path, windows::loanForm().prefix, {-8, 7, 640, 480}));
    QCOMPARE(readWindowGeometry(path, windows::loanForm()), (WindowGeometry{-8, 7, 640, 480}));

    // Saving only the position must leave the 640 by 480 stored above untouched.
    QVERIFY(writeWindowPosition(path, windows::loanForm().prefix, 100, 200));
    QCOMPARE(readWindowGeometry(path, windows::loanForm()), (WindowGeometry{100, 200, 640, 480}));

    // A window's values do not leak into another window's.
    QCOMPARE(readWindowGeometry(path, windows::repayment()), windows::repayment().defaults);
}

void TestWindowGeometry::sectionsAreGbkOnDisk()
{
    const QString path = file(QStringLiteral("gbk.ini"));
    QFile::remove(path);
    // The expected literal is split after \xDA because a hex escape takes in every hex digit that
    // follows, and the 1 would become part of it.
    QVERIFY(writeWindowPosition(path, windows::main().prefix, 28, 12));
    // "窗口" is B4B0 BFDA in GBK.
    QCOMPARE(readBytes(path), QByteArray("[q\xB4\xB0\xBF\xDA"
                                         "1z]\r\n"
                                         "q\xB4\xB0\xBF\xDA"
                                         "1.z=28\r\n"
                                         "[q\xB4\xB0\xBF\xDA"
                                         "1d]\r\n"
                                         "q\xB4\xB0\xBF\xDA"
                                         "1.d=12\r\n"));
}

void TestWindowGeometry::resizeWritesAllFourTogether()
{
    // Other windows' sections and unknown lines survive; all four values change.
    const QString path = file(QStringLiteral("resize.ini"));
    writeBytes(path,
               gbk::encode(QStringLiteral("; kept\r\n[窗口5z]\r\n窗口5.z=194\r\n"
                                          "[窗口4z]\r\n窗口4.z=1\r\n[窗口4k]\r\n窗口4.k=2\r\n")));
    QVERIFY(writeWindowGeometry(path, windows::resultList().prefix, {30, 40, 900, 700}));
    QCOMPARE(readWindowGeometry(path, windows::resultList()), (WindowGeometry{30, 40, 900, 700}));
    // 194 is the value seeded under 窗口5 above.
    QCOMPARE(readWindowGeometry(path, windows::segmentCalculator()).left, 194);
    QVERIFY(readBytes(path).startsWith("; kept\r\n"));

    // When the one save fails, none of the four has changed. The temporary file of a save is named
    // after the target plus a suffix, so a target name at the file-system limit cannot be saved
    // (tests run as root, so permissions cannot make it fail).
    const QString longPath = file(QString(251, QLatin1Char('p')) + QStringLiteral(".ini"));
    // The name has 251 + 4 = 255 characters, the usual limit, so the file itself can be created
    // but a longer temporary name cannot.
    writeBytes(longPath, readBytes(path));
    const QByteArray before = readBytes(longPath);
    QVERIFY(!writeWindowGeometry(longPath, windows::resultList().prefix, {1, 2, 3, 4}));
    QCOMPARE(readBytes(longPath), before);
}

QTEST_GUILESS_MAIN(TestWindowGeometry)
#include "test_window_geometry.moc"
