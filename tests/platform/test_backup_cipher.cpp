/*
 * Seals byte arrays and files under a text key and checks that the same key gives the same bytes
 * back, while another key, altered bytes or a foreign file is refused. One text of about 4 KB is
 * sealed before the other cases run, and the refusal and box-key cases work on it or on altered
 * copies. The file cases write into a temporary folder shared by the whole run, so a refusal row
 * overwrites the file the row before it left there.
 */
#include "platform/backup_cipher.h"
#include "tests/support/test_files.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// Each sealing or opening runs the key derivation once (about 0.1 s), so the cases share one
// sealed text where they can.
namespace {

const QString kKey = QStringLiteral("8023");

// Takes the bytes by value, so the caller's array stays as it was. The XOR changes the byte
// whatever it held, so the result differs from the input; `at` must lie inside the array.
QByteArray flipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = char(bytes.at(at) ^ 0x01);
    return bytes;
}

} // namespace

class TestBackupCipher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void refusesAndLeavesFileUntouched_data();
    void refusesAndLeavesFileUntouched();
    void boxKeyDerivedOnceOpensItsSaltOnly();
    void fileRoundTripInPlace();
    void missingFile();

private:
    QTemporaryDir m_dir;
    QByteArray m_plain;
    QByteArray m_sealed;
};

void TestBackupCipher::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_plain = QByteArray("SQLite format 3") + QByteArray(4000, '\x5a');
    m_sealed = encipher(m_plain, kKey);
    QVERIFY(isEnciphered(m_sealed));
    // A run of 64 equal bytes would show up here if the body were stored as plain text.
    QVERIFY(!m_sealed.contains(QByteArray(64, '\x5a')));
    // The sealed text is 64 bytes longer than the plain one, here 4015 + 64 = 4079, so nothing is
    // compressed or padded.
    QCOMPARE(m_sealed.size(), m_plain.size() + 8 + 16 + 24 + 16);
}

void TestBackupCipher::roundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QString>("key");
    QTest::newRow("empty file") << QByteArray() << kKey;
    QTest::newRow("empty key") << QByteArray("data") << QString();
    QByteArray random(300 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(7);
    // Fills whole 32-bit words: 307200 / 4 = 76800 leaves no uninitialised tail. The fixed seed
    // gives the same bytes in every run.
    generator.fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    QTest::newRow("300 KiB, Chinese key") << random << QStringLiteral("密钥");
}

void TestBackupCipher::roundTrip()
{
    QFETCH(QByteArray, plain);
    QFETCH(QString, key);
    const QByteArray sealed = encipher(plain, key);
    QVERIFY(!sealed.isEmpty());
    const std::optional<QByteArray> opened = decipher(sealed, key);
    // Told apart from the comparison below, because an opened empty file is a value and a refusal
    // is none.
    QVERIFY(opened.has_value());
    QCOMPARE(*opened, plain);
}

void TestBackupCipher::refusesAndLeavesFileUntouched_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    // The offsets follow the size sum in initTestCase(): salt at 8, nonce at 24, body at 64.
    const qsizetype saltAt = 8;
    const qsizetype nonceAt = 8 + 16;
    const qsizetype bodyAt = 8 + 16 + 24 + 16;
    QTest::newRow("wrong key") << m_sealed << QStringLiteral("8024");
    QTest::newRow("flipped byte in the body") << flipped(m_sealed, bodyAt + 100) << kKey;
    QTest::newRow("flipped byte in the salt") << flipped(m_sealed, saltAt) << kKey;
    QTest::newRow("flipped byte in the nonce") << flipped(m_sealed, nonceAt + 3) << kKey;
    QTest::newRow("flipped last byte") << flipped(m_sealed, m_sealed.size() - 1) << kKey;
    QTest::newRow("truncated by one byte") << m_sealed.left(m_sealed.size() - 1) << kKey;
    // Ends 6 bytes into the nonce, which starts at 24.
    QTest::newRow("truncated inside the header") << m_sealed.left(30) << kKey;
    QTest::newRow("extra byte appended") << m_sealed + QByteArray(1, '\0') << kKey;
    // Longer than the 64 bytes of header, so its length alone does not give it away.
    QTest::newRow("foreign file") << m_plain << kKey;
    QTest::newRow("magic alone") << QByteArray("TLBCIPH1") << kKey;
    QTest::newRow("empty file") << QByteArray() << kKey;
}

void TestBackupCipher::refusesAndLeavesFileUntouched()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QVERIFY(!decipher(content, key).has_value());

    const QString path = m_dir.filePath(QStringLiteral("lnbk.qmv"));
    writeBytes(path, content);
    QString error;
    QVERIFY(!decipherFile(path, key, &error));
    QVERIFY(!error.isEmpty());
    // Opening in place may replace the file only once the content has proved good.
    QCOMPARE(readBytes(path), content);
}

void TestBackupCipher::boxKeyDerivedOnceOpensItsSaltOnly()
{
    const std::optional<BackupBoxKey> boxKey = deriveBackupBoxKey(m_sealed, kKey);
    QVERIFY(boxKey.has_value());
    QCOMPARE(decipherWithBoxKey(m_sealed, *boxKey), std::optional<QByteArray>(m_plain));
    // The second opening shows that a box key is not used up by the first.
    QCOMPARE(decipherWithBoxKey(m_sealed, *boxKey), std::optional<QByteArray>(m_plain));

    // The same plain text and key sealed again carries a fresh salt, so its box key differs.
    const QByteArray resealed = encipher(m_plain, kKey);
    QVERIFY(!decipherWithBoxKey(resealed, *boxKey).has_value());
    QVERIFY(!decipherWithBoxKey(flipped(m_sealed, m_sealed.size() - 1), *boxKey).has_value());
    QVERIFY(!decipherWithBoxKey(m_sealed.left(m_sealed.size() - 1), *boxKey).has_value());
    QVERIFY(!decipherWithBoxKey(m_plain, *boxKey).has_value());

    const std::optional<BackupBoxKey> wrongKey =
        deriveBackupBoxKey(m_sealed, QStringLiteral("8024"));
    // Derivation cannot tell a wrong key: it still yields a box key, and only opening with it
    // fails.
    QVERIFY(wrongKey.has_value());
    QVERIFY(!decipherWithBoxKey(m_sealed, *wrongKey).has_value());
    // Derivation needs the salt from the header, so a foreign file, or one that ends after the
    // magic, yields nothing.
    QVERIFY(!deriveBackupBoxKey(m_plain, kKey).has_value());
    QVERIFY(!deriveBackupBoxKey(QByteArray("TLBCIPH1"), kKey).has_value());
}

void TestBackupCipher::fileRoundTripInPlace()
{
    const QString path = m_dir.filePath(QStringLiteral("lnbk1.qmv"));
    writeBytes(path, m_plain);
    QString error;
    QVERIFY2(encipherFile(path, kKey, &error), qPrintable(error));
    // The first eight bytes are enough to recognise a sealed file.
    QVERIFY(isEnciphered(readBytes(path).left(8)));
    QVERIFY2(decipherFile(path, kKey, &error), qPrintable(error));
    QCOMPARE(readBytes(path), m_plain);
}

void TestBackupCipher::missingFile()
{
    const QString path = m_dir.filePath(QStringLiteral("missing.qmv"));
    QString error;
    QVERIFY(!encipherFile(path, kKey, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!decipherFile(path, kKey));
    // Neither failed call may leave a new file behind.
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestBackupCipher)
#include "test_backup_cipher.moc"
