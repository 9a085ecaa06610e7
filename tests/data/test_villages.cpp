/*
 * Checks how registered village names are matched against addresses, how an ID number is looked up
 * in blacklist text, and how the village list is read from an INI file. The first two are
 * table-driven: a slot ending in _data fills rows, and Qt Test runs the slot of the same name once
 * per row. The file tests share no state, as each writes its own pz.ini in a temporary directory
 * and reads it back by path.
 */
#include "data/villages.h"
#include "platform/gbk.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestVillages : public QObject
{
    Q_OBJECT

private slots:
    void villagesOfAddress_data();
    void villagesOfAddress();
    void blacklist_data();
    void blacklist();
    void readsVillagesInFileOrder();
    void fileThatIsNotTextGivesNoVillages();
};

void TestVillages::villagesOfAddress_data()
{
    // Columns must exist before the first row, and each row streams its values in this order and
    // with these exact types.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("villages");
    QTest::addColumn<QStringList>("expected");

    const QStringList list{QStringLiteral("青山"), QStringLiteral("东山"), QStringLiteral("东山口"),
                           QStringLiteral("Ab")};
    QTest::newRow("one village") << QStringLiteral("青山村三组12号") << list
                                 << QStringList{QStringLiteral("青山")};
    // 东山口村 contains both 东山 and 东山口, so a longer match does not suppress the shorter one.
    QTest::newRow("longer name belongs to both, in list order")
        << QStringLiteral("东山口村") << list
        << QStringList{QStringLiteral("东山"), QStringLiteral("东山口")};
    QTest::newRow("shorter name only")
        << QStringLiteral("东山村") << list << QStringList{QStringLiteral("东山")};
    QTest::newRow("name anywhere in the address")
        << QStringLiteral("县城北街(原青山乡)") << list << QStringList{QStringLiteral("青山")};
    QTest::newRow("no registered village") << QStringLiteral("白水村") << list << QStringList{};
    QTest::newRow("case-sensitive") << QStringLiteral("ab村") << list << QStringList{};
    QTest::newRow("empty address") << QString() << list << QStringList{};
    QTest::newRow("a name found twice lists the village once")
        << QStringLiteral("青山村青山路") << list << QStringList{QStringLiteral("青山")};
    // Ab stands at position 0 of the address but comes last in the result, because order follows
    // the list, not the address.
    QTest::newRow("overlapping names, the later one first in the address")
        << QStringLiteral("Ab东山口") << list
        << QStringList{QStringLiteral("东山"), QStringLiteral("东山口"), QStringLiteral("Ab")};
    QTest::newRow("a name at the very end")
        << QStringLiteral("三组东山") << list << QStringList{QStringLiteral("东山")};
    QTest::newRow("a name longer than the address")
        << QStringLiteral("东山") << QStringList{QStringLiteral("东山口村")} << QStringList{};
    // Results are per list entry, not per distinct name, so a repeated entry is returned twice.
    QTest::newRow("one name registered twice")
        << QStringLiteral("东山村") << QStringList{QStringLiteral("东山"), QStringLiteral("东山")}
        << QStringList{QStringLiteral("东山"), QStringLiteral("东山")};
    // A plain QString::contains is true for an empty string, so an empty name has to be excluded
    // explicitly.
    QTest::newRow("empty village name matches nothing")
        << QStringLiteral("白水村") << QStringList{QString(), QStringLiteral("青山")}
        << QStringList{};
}

void TestVillages::villagesOfAddress()
{
    QFETCH(QString, address);
    QFETCH(QStringList, villages);
    QFETCH(QStringList, expected);

    QCOMPARE(villagesOf(address, villages), expected);
    // The yes/no form must agree with the full list on every row, being true exactly when a
    // village is expected.
    QCOMPARE(hasRegisteredVillage(address, villages), !expected.isEmpty());
}

void TestVillages::blacklist_data()
{
    QTest::addColumn<QString>("idNumber");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("listed");

    const QString text = QStringLiteral("张三11010119900101123X\r\n某某公司MA1234567\r\n");
    QTest::newRow("listed ID") << QStringLiteral("11010119900101123X") << text << true;
    QTest::newRow("organisation code") << QStringLiteral("MA1234567") << text << true;
    // The lookup is a substring match, so the first ten digits of the listed ID are enough.
    QTest::newRow("part of a listed number") << QStringLiteral("1101011990") << text << true;
    // Shares 17 characters with the listed ID and differs only in the last, 0 against X.
    QTest::newRow("different ID") << QStringLiteral("110101199001011230") << text << false;
    QTest::newRow("case-sensitive") << QStringLiteral("11010119900101123x") << text << false;
    QTest::newRow("empty ID is never listed") << QString() << text << false;
    QTest::newRow("empty blacklist") << QStringLiteral("11010119900101123X") << QString() << false;
}

void TestVillages::blacklist()
{
    QFETCH(QString, idNumber);
    QFETCH(QString, text);
    QFETCH(bool, listed);

    QCOMPARE(isBlacklisted(idNumber, text), listed);
}

void TestVillages::readsVillagesInFileOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pz.ini"));
    // The file does not exist yet, and a missing file reads as an empty list.
    QCOMPARE(readVillages(path), QStringList{});

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A section given twice counts once, with the value of its first occurrence.
    file.write(gbk::encode(QStringLiteral("[青山]\r\nyy=青山\r\n[白水]\r\nyy=白水\r\n"
                                          "[空]\r\n[东山口]\r\nyy=东山口\r\n"
                                          "[青山]\r\nyy=别名\r\n[空]\r\nyy=后来\r\n")));
    // Closing flushes the buffered bytes, so the read by path below sees the whole file.
    file.close();

    QString error;
    // 空 is absent because its first occurrence has no yy, and the later yy=后来 does not revive it.
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(
        readVillages(path, &error),
        (QStringList{QStringLiteral("青山"), QStringLiteral("白水"), QStringLiteral("东山口")}));
    QCOMPARE(error, QString());
}

void TestVillages::fileThatIsNotTextGivesNoVillages()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pz.ini"));
    QFile file(path);
    // The byte array written next needs an explicit length, since its zero bytes would otherwise
    // end it early.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Bytes of another kind of file, among them text that would read as a section.
    file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR[青山]\r\nyy=x\r\n", 29));
    file.close();

    QString error;
    QCOMPARE(readVillages(path, &error), QStringList{});
    QVERIFY2(error.contains(QStringLiteral("不是文本文件")) && error.contains(path),
             qPrintable(error));
}

// Supplies a main with no GUI application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestVillages)
#include "test_villages.moc"
