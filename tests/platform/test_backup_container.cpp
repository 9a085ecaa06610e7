#include "platform/backup_container.h"

#include <QTest>

// Sealing costs one key derivation (about 0.1 s), so the refusals share one container.
namespace {

const QString kKey = QStringLiteral("8023");

QVector<BackupPart> sampleParts()
{
    // A content holding the old separator text and a frame's magic, and a missing file.
    return {{QStringLiteral("lnbk.qmv"),
             QByteArray("SQLite format 3") + QByteArray("qmvsep\x28\xb5\x2f\xfd").repeated(500)},
            {QStringLiteral("lnbk.edt"), std::nullopt},
            {QStringLiteral("pz.ini"), QByteArray()},
            {QStringLiteral("peizi.ini"), QStringLiteral("[窗口1]\r\n").toUtf8()}};
}

QByteArray flipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = char(bytes.at(at) ^ 0x01);
    return bytes;
}

} // namespace

class TestBackupContainer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip();
    void refused_data();
    void refused();
    void bodyFramingChecked_data();
    void bodyFramingChecked();

private:
    QByteArray m_container;
};

void TestBackupContainer::initTestCase()
{
    m_container = writeBackupContainer(sampleParts(), kKey);
    QVERIFY(m_container.startsWith("TLBACKUP"));
}

void TestBackupContainer::roundTrip()
{
    QString error;
    const std::optional<QVector<BackupPart>> parts = readBackupContainer(m_container, kKey, &error);
    QVERIFY2(parts, qPrintable(error));
    const QVector<BackupPart> expected = sampleParts();
    QCOMPARE(parts->size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(parts->at(i).name, expected[i].name);
        QCOMPARE(parts->at(i).content.has_value(), expected[i].content.has_value());
        if (expected[i].content)
            QCOMPARE(*parts->at(i).content, *expected[i].content);
    }
    // The content is compressed inside the seal.
    QVERIFY(m_container.size() < 1000);
}

void TestBackupContainer::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reason");
    const QString damaged = QStringLiteral("所选备份文件已损坏、不完整或被改动过，或者不是用本机的"
                                           "备份密钥做的");
    QTest::newRow("empty") << QByteArray() << kKey
                           << QStringLiteral("所选文件不是本程序的备份文件");
    QTest::newRow("foreign") << QByteArray("qmvsep").repeated(10) << kKey
                             << QStringLiteral("所选文件不是本程序的备份文件");
    QByteArray later = m_container;
    later[11] = 2;
    QTest::newRow("later version")
        << later << kKey << QStringLiteral("所选备份文件的格式（第2版）本程序不认识");
    QTest::newRow("byte changed in the middle")
        << flipped(m_container, m_container.size() / 2) << kKey << damaged;
    QTest::newRow("last byte changed")
        << flipped(m_container, m_container.size() - 1) << kKey << damaged;
    QTest::newRow("cut off") << m_container.left(m_container.size() - 1) << kKey << damaged;
    QTest::newRow("header only") << m_container.left(12) << kKey << damaged;
    QTest::newRow("another key") << m_container << QStringLiteral("8024") << damaged;
}

void TestBackupContainer::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, key);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(!readBackupContainer(bytes, key, &error));
    QCOMPARE(error, reason);
}

void TestBackupContainer::bodyFramingChecked_data()
{
    QTest::addColumn<QByteArray>("body");
    auto number = [](quint32 n) {
        return QByteArray(1, char(n >> 24)) + char(n >> 16) + char(n >> 8) + char(n);
    };
    const QByteArray head = number(1) + number(1) + number(1) + "a";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("other version") << number(2) + number(0);
    QTest::newRow("more parts claimed than held")
        << number(1) + number(2) + number(1) + "a" + char(0);
    QTest::newRow("presence byte not 0 or 1") << head + char(2);
    QTest::newRow("frame longer than the body")
        << head + char(1) + number(0) + number(100) + QByteArray(10, 'x');
    QTest::newRow("frame not zstd") << head + char(1) + number(0) + number(3) + "abc";
    QTest::newRow("bytes after the last part") << head + char(0) + "z";
    QTest::newRow("empty name") << number(1) + number(1) + number(0) + char(0);
}

void TestBackupContainer::bodyFramingChecked()
{
    QFETCH(QByteArray, body);
    QVERIFY(!parseBackupBody(body));
}

QTEST_APPLESS_MAIN(TestBackupContainer)
#include "test_backup_container.moc"
