/*
 * Packs named parts into one sealed backup container, reads them back and checks the exact reason
 * given for each container that cannot be read. One container sealed under a login password is
 * made first, and most refusal rows change, cut or misread a copy of it. The edits rely on the
 * header's layout: eight bytes of magic, the version up to byte 11 and the seal at byte 12. Faults
 * in the framing of the parts are tried on hand-built bodies given straight to the parser, with no
 * sealing in between.
 */
#include "platform/backup_container.h"
#include "tests/support/first_version_container.h"

#include <QTest>

// Sealing costs one key derivation (about 0.1 s), so the refusals share one container, sealed as
// a backup made under a login password.
namespace {

const QString kKey = QStringLiteral("8023");

// The missing file (no content) and the empty one (content of zero bytes) must stay distinct
// through a round trip. The test compares by position, so the order of the parts counts too.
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
    void roundTrip_data();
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
    m_container = writeBackupContainer(sampleParts(), BackupSeal::LoginPassword, kKey);
    QVERIFY(m_container.startsWith("TLBACKUP"));
}

void TestBackupContainer::roundTrip_data()
{
    QTest::addColumn<QByteArray>("container");
    QTest::addColumn<BackupSeal>("seal");
    QTest::newRow("login password") << m_container << BackupSeal::LoginPassword;
    QTest::newRow("built-in key") << writeBackupContainer(sampleParts(), BackupSeal::BuiltInKey,
                                                          kKey)
                                  << BackupSeal::BuiltInKey;
    // The first version is expected to report the built-in key as its seal.
    QTest::newRow("first version")
        << firstVersionContainer(sampleParts(), kKey) << BackupSeal::BuiltInKey;
}

void TestBackupContainer::roundTrip()
{
    QFETCH(QByteArray, container);
    QFETCH(BackupSeal, seal);
    // The seal is read without a key, so a caller can learn which key is needed before opening.
    QCOMPARE(backupSeal(container), std::optional<BackupSeal>(seal));
    QString error;
    const std::optional<QVector<BackupPart>> parts = readBackupContainer(container, kKey, &error);
    QVERIFY2(parts, qPrintable(error));
    const QVector<BackupPart> expected = sampleParts();
    QCOMPARE(parts->size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(parts->at(i).name, expected[i].name);
        // Presence is compared before content, so a missing file cannot pass for an empty one and
        // the dereference below has a value on both sides.
        QCOMPARE(parts->at(i).content.has_value(), expected[i].content.has_value());
        if (expected[i].content)
            QCOMPARE(*parts->at(i).content, *expected[i].content);
    }
    // The content is compressed inside the seal.
    QVERIFY(container.size() < 1000);
}

void TestBackupContainer::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reason");
    // A wrong password and damaged bytes both show up as a seal that does not open, so they share
    // one message.
    const QString damaged = kBackupNotOpenedByPassword;
    QTest::newRow("empty") << QByteArray() << kKey
                           << QStringLiteral("所选文件不是本程序的备份文件");
    QTest::newRow("foreign") << QByteArray("qmvsep").repeated(10) << kKey
                             << QStringLiteral("所选文件不是本程序的备份文件");
    QByteArray later = m_container;
    // Byte 11 is the low byte of the version, so this reads as version 3, the number the expected
    // message names.
    later[11] = 3;
    QTest::newRow("later version")
        << later << kKey << QStringLiteral("所选备份文件的格式（第3版）本程序不认识");
    QTest::newRow("byte changed in the middle")
        << flipped(m_container, m_container.size() / 2) << kKey << damaged;
    QTest::newRow("last byte changed")
        << flipped(m_container, m_container.size() - 1) << kKey << damaged;
    QTest::newRow("cut off") << m_container.left(m_container.size() - 1) << kKey << damaged;
    // Thirteen bytes keep the seal byte, so the reader still knows that a password was used and
    // answers with the password message.
    QTest::newRow("header only") << m_container.left(13) << kKey << damaged;
    QTest::newRow("another key") << m_container << QStringLiteral("8024") << damaged;
    // The seal byte is repeated inside the seal, so the header cannot be made to name another key.
    QByteArray otherSeal = m_container;
    // The expected reason is not one of the two for a seal that did not open: kKey does open it,
    // and the mismatch is found afterwards.
    otherSeal[12] = char(BackupSeal::BuiltInKey);
    QTest::newRow("header names the built-in key")
        << otherSeal << kKey << QStringLiteral("所选备份文件的内容已损坏");
    QByteArray unknownSeal = m_container;
    unknownSeal[12] = 7;
    QTest::newRow("unknown seal") << unknownSeal << kKey << kBackupNotOpenedByKey;
    // One byte shorter than "header only": without the seal byte a password cannot be assumed,
    // hence the message about the key.
    QTest::newRow("seal byte cut off") << m_container.left(12) << kKey << kBackupNotOpenedByKey;
    QTest::newRow("first version under another key")
        << firstVersionContainer(sampleParts(), kKey) << QStringLiteral("8024")
        << kBackupNotOpenedByKey;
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
    QTest::addColumn<quint32>("version");
    // Writes four bytes, high byte first: 100 becomes 00 00 00 64. Starting from a QByteArray
    // makes each + append a byte instead of adding integers.
    auto number = [](quint32 n) {
        return QByteArray(1, char(n >> 24)) + char(n >> 16) + char(n >> 8) + char(n);
    };
    // Version 1, one part, a name of length 1 and the name "a"; the presence byte comes next.
    const QByteArray head = number(1) + number(1) + number(1) + "a";
    QTest::newRow("empty") << QByteArray() << 1u;
    QTest::newRow("other version") << number(2) + number(0) << 1u;
    // Two parts are claimed, but the body ends after the first, whose presence byte 0 says that no
    // content follows.
    QTest::newRow("more parts claimed than held")
        << number(1) + number(2) + number(1) + "a" + char(0) << 1u;
    QTest::newRow("presence byte not 0 or 1") << head + char(2) << 1u;
    // The length claims 100 bytes where 10 are left.
    QTest::newRow("frame longer than the body")
        << head + char(1) + number(0) + number(100) + QByteArray(10, 'x') << 1u;
    // The length 3 fits "abc", so only the content itself can be refused.
    QTest::newRow("frame not zstd") << head + char(1) + number(0) + number(3) + "abc" << 1u;
    QTest::newRow("bytes after the last part") << head + char(0) + "z" << 1u;
    // The second version repeats the header's seal byte (here the built-in key's) after the
    // version.
    QTest::newRow("second version under another seal")
        << number(2) + char(BackupSeal::LoginPassword) + number(0) << 2u;
    QTest::newRow("empty name") << number(1) + number(1) + number(0) + char(0) << 1u;
}

void TestBackupContainer::bodyFramingChecked()
{
    QFETCH(QByteArray, body);
    QFETCH(quint32, version);
    QVERIFY(!parseBackupBody(body, version, BackupSeal::BuiltInKey));
}

QTEST_APPLESS_MAIN(TestBackupContainer)
#include "test_backup_container.moc"
