#include "data/record_store.h"
#include "data/sqlite_util.h"
#include "platform/backup_cipher.h"
#include "platform/clock.h"
#include "tests/support/damaged_file.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = QStringLiteral("7654321");

// Whether the engine itself, deriving the key from the password and the file's salt, reads the
// file: a copy keyed with a key derived beforehand must open anywhere the password does.
bool opensWithPassphrase(const QString& path, const QString& password)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY,
                              nullptr) == SQLITE_OK;
    const QByteArray key = password.toUtf8();
    ok =
        ok && sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK &&
        sqlite3_exec(db, "SELECT count(*) FROM tb_records", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return ok;
}

QByteArray saltOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(16) : QByteArray();
}

QVector<FieldDef> sampleFields()
{
    return {
        {QStringLiteral("名"), FieldType::Text, 6},
        {QStringLiteral("金"), FieldType::Double, 0},
        {QStringLiteral("借"), FieldType::DateTime, 0},
        {QStringLiteral("科"), FieldType::Int64, 0},
        {QStringLiteral("利率"), FieldType::Float, 0},
        {QStringLiteral("jl"), FieldType::Int, 0},
        {QStringLiteral("备"), FieldType::Memo, 0},
        {QStringLiteral("相片"), FieldType::Bytes, 0},
        {QStringLiteral("打印"), FieldType::Short, 0},
        {QStringLiteral("ok"), FieldType::Bool, 0},
        {QStringLiteral("by"), FieldType::Byte, 0},
        {QStringLiteral("址"), FieldType::Text, 0},
    };
}

// Names of the records of the current table, in record order.
QStringList names(RecordStore& store)
{
    QStringList result;
    for (store.first(); !store.isAfterLast(); store.skip())
        result << store.text(1);
    return result;
}

} // namespace

class TestRecordStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    FixedClock m_clock{naiveTime(2012, 3, 5, 9, 30)};

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A table of five loans named 甲乙丙丁戊 with balances 50, 40, 30, 20, 10.
    void makeFive(RecordStore& store, const QString& file, const QString& password = kPassword)
    {
        QVERIFY2(store.create(path(file), sampleFields(), password), qPrintable(store.lastError()));
        QVERIFY(store.open(path(file), QStringLiteral("t"), password));
        const QString names = QStringLiteral("甲乙丙丁戊");
        for (int i = 0; i < 5; ++i)
            QVERIFY(store.addRecord({QString(names.at(i)), 50.0 - 10 * i}));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void valuesRoundTripByType()
    {
        RecordStore store(&m_clock);
        QVERIFY(store.create(path(QStringLiteral("types.qmv")), sampleFields(), kPassword));
        QVERIFY(store.open(path(QStringLiteral("types.qmv")), QStringLiteral("t"), kPassword));
        QCOMPARE(store.recordCount(), 0);
        QVERIFY(store.isAfterLast());
        QCOMPARE(store.creationTime(), m_clock.now());

        const QByteArray photo("\x00\xff\x10jpeg", 7);
        QVERIFY(store.addRecord({QStringLiteral("张三丰ab"), 1234.56,
                                 naiveTime(2012, 3, 5, 8, 0, 5), qint64(101001000123), 5.1, 9.99,
                                 QStringLiteral("原贷金额：5元"), photo, 40000, true, 300}));
        QCOMPARE(store.recordNumber(), 1);
        // Texts are cut to the field's length in GBK bytes, never inside a character.
        QCOMPARE(store.text(1), QStringLiteral("张三丰"));
        QCOMPARE(store.number(2), 1234.56);
        QCOMPARE(store.dateTime(3), naiveTime(2012, 3, 5, 8, 0, 5));
        QCOMPARE(store.integer(4), qint64(101001000123));
        QCOMPARE(store.read(5).metaType().id(), int(QMetaType::Float));
        QCOMPARE(store.read(5).toFloat(), 5.1f);
        QCOMPARE(store.integer(6), qint64(9)); // a real becomes whole by truncation
        QCOMPARE(store.text(7), QStringLiteral("原贷金额：5元"));
        QCOMPARE(store.bytes(8), photo);
        QCOMPARE(store.integer(9), qint64(32767)); // clamped to a short
        QCOMPARE(store.read(10).toBool(), true);
        QCOMPARE(store.integer(11), qint64(255));

        // A blank record reads each type's blank value; a never-set date is 1899-12-30.
        QVERIFY(store.addBlankRecord());
        QCOMPARE(store.recordNumber(), 2);
        QCOMPARE(store.text(1), QString());
        QCOMPARE(store.number(2), 0.0);
        QCOMPARE(store.dateTime(3), naiveTime(1899, 12, 30));
        QCOMPARE(store.read(3).toDateTime(), naiveTime(1899, 12, 30));
        QCOMPARE(store.text(12), QString());

        // Dates before the never-set date still hold: the empty date is 1 January of year 100.
        QVERIFY(store.write(3, naiveTime(100, 1, 1)));
        QCOMPARE(store.dateTime(3), naiveTime(100, 1, 1));
        QVERIFY(!store.write(3, QStringLiteral("2012-3-5"))); // texts go through the converters
        QVERIFY(!store.lastError().isEmpty());

        // By name, regardless of case; writing a 20-byte text field keeps 20 bytes.
        QVERIFY(store.write(QStringLiteral("OK"), false));
        QCOMPARE(store.read(QStringLiteral("ok")).toBool(), false);
        QVERIFY(store.write(12, QStringLiteral("一二三四五六七八九十十一")));
        QCOMPARE(store.text(12), QStringLiteral("一二三四五六七八九十"));

        store.closeAll();
        QVERIFY(store.open(path(QStringLiteral("types.qmv")), QStringLiteral("t"), kPassword));
        QCOMPARE(store.recordCount(), 2);
        QCOMPARE(store.text(1), QStringLiteral("张三丰"));
        QCOMPARE(store.fieldCount(), 12);
        QCOMPARE(store.fieldType(8), FieldType::Bytes);
        QCOMPARE(store.fieldDef(12).maxLength, 20); // a text without a length holds 20 bytes
        QCOMPARE(store.fieldNumber(QStringLiteral("JL")), 6);
        QCOMPARE(store.fieldNumber(QStringLiteral("无")), 0);
    }

    void navigation()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("nav.qmv"));
        QVERIFY(store.goTo(3));
        QCOMPARE(store.text(1), QStringLiteral("丙"));
        QVERIFY(store.skip(-1));
        QCOMPARE(store.text(1), QStringLiteral("乙"));
        store.skip(-5);
        QVERIFY(store.isBeforeFirst());
        QCOMPARE(store.text(1), QString()); // nothing to read outside the records
        store.skip(100);
        QVERIFY(store.isAfterLast());
        QCOMPARE(store.recordNumber(), 6);
        QVERIFY(!store.goTo(6));
        QVERIFY(!store.goTo(0));
        QVERIFY(store.goTo(5));
        QVERIFY(!store.isAfterLast());
        QCOMPARE(names(store), QStringLiteral("甲,乙,丙,丁,戊").split(QLatin1Char(',')));
    }

    // A walk over some columns: typed values as read() gives them (a never-written date reads
    // as the never-set date), deleted records passed over unless asked for, the current record
    // left alone.
    void readColumnsWalksTheChosenFields()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("columns.qmv"));
        QVERIFY(store.goTo(3));
        QVERIFY(store.write(3, naiveTime(2012, 3, 1)));
        QVERIFY(store.goTo(4));
        QVERIFY(store.deleteRecord());
        QVERIFY(store.goTo(2));

        QStringList walked;
        QVERIFY(store.readColumns(
            {2, 1, 3},
            [&](int record, const QVariantList& values) {
                walked << QStringLiteral("%1 %2 %3 %4")
                              .arg(record)
                              .arg(values.at(1).toString())
                              .arg(values.at(0).toDouble())
                              .arg(values.at(2).toDateTime().date().toString(Qt::ISODate));
                return record < 5;
            },
            2));
        QCOMPARE(walked, QStringList({u"2 乙 40 1899-12-30"_s, u"3 丙 30 2012-03-01"_s,
                                      u"5 戊 10 1899-12-30"_s}));
        QCOMPARE(store.recordNumber(), 2);
        QCOMPARE(store.text(1), u"乙"_s);

        // The walk of every record visits the deleted one too, and says so.
        QStringList all;
        QVERIFY(
            store.readColumnsOfAll({1}, [&](int record, bool deleted, const QVariantList& values) {
                all << QStringLiteral("%1 %2%3").arg(record).arg(values.at(0).toString(),
                                                                 deleted ? u"*"_s : QString());
                return true;
            }));
        QCOMPARE(all, QStringList({u"1 甲"_s, u"2 乙"_s, u"3 丙"_s, u"4 丁*"_s, u"5 戊"_s}));
        QCOMPARE(store.recordNumber(), 2);

        int visits = 0;
        QVERIFY(store.readColumns({1}, [&](int, const QVariantList&) { return ++visits < 2; }));
        QCOMPARE(visits, 2);
        QVERIFY(!store.readColumns({13}, [](int, const QVariantList&) { return true; }));
        QVERIFY(!store.lastError().isEmpty());
    }

    void changesKeepOtherFieldsAndPositions()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("change.qmv"));
        QVERIFY(store.goTo(2));
        QVERIFY(store.modify({{2, 41.5}, {6, 7}}));
        QCOMPARE(store.text(1), QStringLiteral("乙"));
        QCOMPARE(store.number(2), 41.5);
        QCOMPARE(store.integer(6), qint64(7));
        QVERIFY(store.appendMemo(7, {QStringLiteral("一"), QStringLiteral("二\r\n")}));
        QVERIFY(store.appendMemo(7, {QStringLiteral("三")}));
        QCOMPARE(store.text(7), QStringLiteral("一二\r\n三"));
        QVERIFY(!store.appendMemo(1, {QStringLiteral("x")})); // not a memo field

        QVERIFY(store.insertRecord(2, {QStringLiteral("新")}));
        QCOMPARE(store.recordNumber(), 2);
        QCOMPARE(names(store), QStringLiteral("甲,新,乙,丙,丁,戊").split(QLatin1Char(',')));
        QVERIFY(store.goTo(3));
        QCOMPARE(store.number(2), 41.5); // the moved record kept its values

        QVERIFY(store.goTo(1));
        QVERIFY(store.deleteRecord());
        QVERIFY(store.goTo(4));
        QVERIFY(store.deleteRecord());
        QVERIFY(store.isDeleted());
        QCOMPARE(store.recordCount(), 6); // marked, still there until purged
        QVERIFY(store.purge());
        QCOMPARE(store.recordCount(), 4);
        QCOMPARE(names(store), QStringLiteral("新,乙,丁,戊").split(QLatin1Char(',')));
        store.closeAll();
        QVERIFY(store.open(path(QStringLiteral("change.qmv")), QStringLiteral("t"), kPassword));
        QCOMPARE(names(store), QStringLiteral("新,乙,丁,戊").split(QLatin1Char(',')));
    }

    void wholeColumnChanges()
    {
        RecordStore store(&m_clock);
        QVERIFY(store.create(path(QStringLiteral("column.qmv")), sampleFields(), kPassword));
        QVERIFY(store.open(path(QStringLiteral("column.qmv")), QStringLiteral("t"), kPassword));
        // Record 1 is settled too but lies before fromRecord; 丙 was never given a balance.
        const QVector<QPair<QString, QVariant>> records = {
            {QStringLiteral("甲"), 0.0},   {QStringLiteral("乙"), 5e-8},
            {QStringLiteral("丙"), {}},    {QStringLiteral("丁"), 1e-6},
            {QStringLiteral("戊"), -5e-8}, {QStringLiteral("己"), -1e-6},
            {QStringLiteral("庚"), 1e-7},  {QStringLiteral("辛"), 300.0},
        };
        for (const auto& [name, balance] : records)
            QVERIFY(store.addRecord({name, balance, QVariant(), QVariant(), QVariant(), 5}));

        QVERIFY(!store.markDeletedWhereNear(1, 0.0, 1e-7, 2)); // a text field
        QVERIFY(!store.markDeletedWhereNear(99, 0.0, 1e-7, 2));
        QVERIFY(store.goTo(7));
        QVERIFY(store.markDeletedWhereNear(2, 0.0, 1e-7, 2));
        QCOMPARE(store.recordCount(), 8);
        QVERIFY(store.isDeleted());
        QVERIFY(store.purge());
        QCOMPARE(names(store), QStringLiteral("甲,丁,己,辛").split(QLatin1Char(',')));

        QVERIFY(store.writeToAll({{6, 7.9}, {9, 2}}, 2));               // an Int field truncates
        QVERIFY(!store.writeToAll({{6, 1}, {3, QStringLiteral("x")}})); // no date
        QVERIFY(!store.writeToAll({{0, 1}}));
        store.closeAll();
        QVERIFY(store.open(path(QStringLiteral("column.qmv")), QStringLiteral("t"), kPassword));
        QList<qint64> written;
        for (store.first(); !store.isAfterLast(); store.skip())
            written << store.integer(6) << store.integer(9);
        QCOMPARE(written, QList<qint64>({5, 0, 7, 2, 7, 2, 7, 2}));
    }

    // Many scattered marks, runs of neighbours and both ends: the rest keep their order and take
    // contiguous numbers, the position stays, and a purge rolled back with its transaction
    // leaves the table and its count as they were.
    void purgeOfManyMarkedRecords()
    {
        RecordStore store(&m_clock);
        QVERIFY(store.create(path(QStringLiteral("many.qmv")), sampleFields(), kPassword));
        QVERIFY(store.open(path(QStringLiteral("many.qmv")), QStringLiteral("t"), kPassword));
        QStringList all;
        QStringList kept;
        Transaction adding(store);
        for (int i = 1; i <= 300; ++i) {
            const bool marked = i == 1 || i == 300 || i % 7 == 0 || (i >= 100 && i < 140);
            all << QString::number(i);
            if (!marked)
                kept << QString::number(i);
            QVERIFY(store.addRecord({QString::number(i), marked ? 0.0 : double(i)}));
        }
        QVERIFY(adding.commit());
        QVERIFY(store.markDeletedWhereNear(2, 0.0, 1e-7));
        {
            Transaction tx(store);
            QVERIFY(store.purge());
            QCOMPARE(store.recordCount(), kept.size());
        }
        QCOMPARE(store.recordCount(), 300);
        QCOMPARE(names(store), all);

        QVERIFY(store.goTo(200));
        QVERIFY(store.purge());
        QCOMPARE(store.recordNumber(), 200);
        QCOMPARE(store.recordCount(), kept.size());
        QCOMPARE(names(store), kept);
        QVERIFY(store.goTo(kept.size()));
        QCOMPARE(store.text(1), kept.last());
        QVERIFY(store.purge()); // nothing marked
        QCOMPARE(store.integrityReport(), QStringLiteral("ok"));
        store.closeAll();
        QVERIFY(store.open(path(QStringLiteral("many.qmv")), QStringLiteral("t"), kPassword));
        QCOMPARE(store.recordCount(), kept.size());
        QCOMPARE(names(store), kept);
    }

    // Six records: 名 甲…己; 址 东村, written empty, never written, 东村, "东村 ", and a text
    // filling the field's 20 bytes; 金 written 0 on 乙 only, 50 on 甲, never on the others.
    void makeAddresses(RecordStore& store, const QString& file)
    {
        QVERIFY(store.create(path(file), sampleFields(), kPassword));
        QVERIFY(store.open(path(file), QStringLiteral("t"), kPassword));
        const QStringList addresses = {QStringLiteral("东村"),
                                       QString(),
                                       QString(),
                                       QStringLiteral("东村"),
                                       QStringLiteral("东村 "),
                                       QStringLiteral("一二三四五六七八九十")};
        const QString names = QStringLiteral("甲乙丙丁戊己");
        for (int i = 0; i < addresses.size(); ++i) {
            QVERIFY(store.addRecord({QString(names.at(i))}));
            if (i != 2)
                QVERIFY(store.write(12, addresses.at(i)));
        }
        QVERIFY(store.goTo(1));
        QVERIFY(store.write(2, 50.0));
        QVERIFY(store.goTo(2));
        QVERIFY(store.write(2, 0.0));
    }

    static QStringList addresses(RecordStore& store)
    {
        QStringList result;
        for (store.first(); !store.isAfterLast(); store.skip())
            result << store.text(12);
        return result;
    }

    void writeWhereEqual_data()
    {
        QTest::addColumn<int>("matchField");
        QTest::addColumn<QVariant>("matchValue");
        QTest::addColumn<QVariant>("setValue");
        QTest::addColumn<int>("fromRecord");
        QTest::addColumn<int>("changed");
        QTest::addColumn<QStringList>("after");

        const QString east = QStringLiteral("东村");
        const QString full = QStringLiteral("一二三四五六七八九十");
        QTest::newRow("exact text from record 2")
            << 12 << QVariant(east) << QVariant(QStringLiteral("西村")) << 2 << 1
            << QStringList{east, {}, {}, QStringLiteral("西村"), QStringLiteral("东村 "), full};
        QTest::newRow("empty text matches written-empty and never-written")
            << 12 << QVariant(QString()) << QVariant(QStringLiteral("南村")) << 1 << 2
            << QStringList{east, QStringLiteral("南村"),  QStringLiteral("南村"),
                           east, QStringLiteral("东村 "), full};
        QTest::newRow("text longer than the field matches nothing")
            << 12 << QVariant(full + QStringLiteral("十一")) << QVariant(QStringLiteral("x")) << 1
            << 0 << QStringList{east, {}, {}, east, QStringLiteral("东村 "), full};
        QTest::newRow("zero matches a never-written number")
            << 2 << QVariant(0) << QVariant(QStringLiteral("零")) << 1 << 5
            << QStringList{east,
                           QStringLiteral("零"),
                           QStringLiteral("零"),
                           QStringLiteral("零"),
                           QStringLiteral("零"),
                           QStringLiteral("零")};
        QTest::newRow("set text is cut to the field")
            << 12 << QVariant(east) << QVariant(full + QStringLiteral("十一")) << 1 << 2
            << QStringList{full, {}, {}, full, QStringLiteral("东村 "), full};
    }

    void writeWhereEqual()
    {
        QFETCH(int, matchField);
        QFETCH(QVariant, matchValue);
        QFETCH(QVariant, setValue);
        QFETCH(int, fromRecord);
        QFETCH(int, changed);
        QFETCH(QStringList, after);

        RecordStore store(&m_clock);
        makeAddresses(store, QStringLiteral("where.qmv"));
        QVERIFY(store.goTo(4));
        QCOMPARE(store.text(12), QStringLiteral("东村")); // the record is read before the change
        QCOMPARE(store.writeWhereEqual(matchField, matchValue, 12, setValue, fromRecord), changed);
        QCOMPARE(store.recordNumber(), 4);
        QCOMPARE(store.text(12), after.at(3));
        QCOMPARE(addresses(store), after);
        store.closeAll();
        QVERIFY(store.open(path(QStringLiteral("where.qmv")), QStringLiteral("t"), kPassword));
        QCOMPARE(addresses(store), after);
    }

    void writeWhereEqualInATransactionAndItsFailures()
    {
        RecordStore store(&m_clock);
        makeAddresses(store, QStringLiteral("where-tx.qmv"));
        const QStringList before = addresses(store);
        {
            Transaction tx(store);
            QCOMPARE(store.writeWhereEqual(12, QStringLiteral("东村"), 1, QStringLiteral("改"), 1),
                     2);
            QCOMPARE(names(store), QStringLiteral("改,乙,丙,改,戊,己").split(QLatin1Char(',')));
        } // rolled back
        QCOMPARE(names(store), QStringLiteral("甲,乙,丙,丁,戊,己").split(QLatin1Char(',')));

        QCOMPARE(store.writeWhereEqual(99, QString(), 12, QString()), -1);
        QVERIFY(store.lastError().contains(QStringLiteral("99")));
        QCOMPARE(store.writeWhereEqual(12, QString(), 3, QStringLiteral("2012-3-5")), -1);

        QVERIFY(store.open(path(QStringLiteral("where-tx.qmv")), QStringLiteral("ro"), kPassword,
                           Access::ReadOnly));
        QCOMPARE(store.writeWhereEqual(12, QStringLiteral("东村"), 12, QStringLiteral("西村")), -1);
        QVERIFY(store.lastError().contains(QStringLiteral("只读")));
        QCOMPARE(addresses(store), before);
    }

    void transactionsCommitOrRollBackTogether()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("tx.qmv"));
        QVERIFY(store.goTo(1));
        {
            Transaction tx(store);
            QVERIFY(tx.isOpen());
            QVERIFY(store.write(2, 1.0));
            QVERIFY(store.addRecord({QStringLiteral("己")}));
            QVERIFY(store.begin()); // nested
            QVERIFY(store.renameField(1, QStringLiteral("客户名称")));
            QVERIFY(store.commit());
        } // no commit: everything goes back
        QCOMPARE(store.recordCount(), 5);
        QCOMPARE(store.fieldName(1), QStringLiteral("名"));
        QVERIFY(store.goTo(1));
        QCOMPARE(store.number(2), 50.0);

        QVERIFY(store.begin());
        QVERIFY(store.write(2, 2.0));
        QVERIFY(store.begin());
        QVERIFY(store.write(2, 3.0));
        QVERIFY(store.rollback()); // only the inner change goes
        QVERIFY(store.commit());
        QVERIFY(!store.commit());
        store.closeAll();
        QVERIFY(store.open(path(QStringLiteral("tx.qmv")), QStringLiteral("t"), kPassword));
        QCOMPARE(store.number(2), 2.0);
    }

    void sideValuesGoWithTheirTransaction()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("side.qmv"));
        const QString key = QStringLiteral("journal.pending");
        QVERIFY(store.sideValue(key).isEmpty());
        QVERIFY(store.setSideValue(key, {})); // removing what was never there
        {
            Transaction tx(store);
            QVERIFY(store.setSideValue(key, "\r\n\xd5\xc5"));
            QVERIFY(store.goTo(2));
            QVERIFY(store.write(2, 1.0));
            QCOMPARE(store.sideValue(key), QByteArray("\r\n\xd5\xc5"));
        } // rolled back with the record
        QVERIFY(store.sideValue(key).isEmpty());
        QVERIFY(store.goTo(2));
        QCOMPARE(store.number(2), 40.0);

        {
            Transaction tx(store);
            QVERIFY(store.setSideValue(key, "first"));
            QVERIFY(store.setSideValue(key, "second"));
            QVERIFY(store.setSideValue(QStringLiteral("other"), "x"));
            QVERIFY(tx.commit());
        }
        QVERIFY(store.setPassword(QStringLiteral("0000001")));
        QVERIFY(store.copyRecords(path(QStringLiteral("side_copy.qmv"))));
        store.closeAll();
        QVERIFY(store.open(path(QStringLiteral("side.qmv")), QStringLiteral("t"),
                           QStringLiteral("0000001"), Access::ReadOnly));
        QCOMPARE(store.sideValue(key), QByteArray("second"));
        QCOMPARE(store.integrityReport(), QStringLiteral("ok"));
        QVERIFY(!store.setSideValue(key, {}));
        store.closeAll();
        QVERIFY(store.open(path(QStringLiteral("side_copy.qmv")), QStringLiteral("c"),
                           QStringLiteral("0000001")));
        QVERIFY(store.sideValue(key).isEmpty());
        QVERIFY(store.open(path(QStringLiteral("side.qmv")), QStringLiteral("t"),
                           QStringLiteral("0000001")));
        QVERIFY(store.setSideValue(key, {}));
        QVERIFY(store.sideValue(key).isEmpty());
        QCOMPARE(store.sideValue(QStringLiteral("other")), QByteArray("x"));
    }

    void fieldDefinitionsAreChecked_data()
    {
        QTest::addColumn<QVector<FieldDef>>("fields");
        QTest::newRow("names equal regardless of case") << QVector<FieldDef>{
            {QStringLiteral("Ab"), FieldType::Int, 0}, {QStringLiteral("aB"), FieldType::Text, 0}};
        QTest::newRow("name longer than 16 GBK bytes")
            << QVector<FieldDef>{{QStringLiteral("一二三四五六七八九"), FieldType::Int, 0}};
        QTest::newRow("empty name") << QVector<FieldDef>{{QString(), FieldType::Int, 0}};
        QTest::newRow("unknown type code")
            << QVector<FieldDef>{{QStringLiteral("a"), FieldType(9), 0}};
        QTest::newRow("text longer than 1024")
            << QVector<FieldDef>{{QStringLiteral("a"), FieldType::Text, 1025}};
        QTest::newRow("no fields") << QVector<FieldDef>{};
    }

    void fieldDefinitionsAreChecked()
    {
        QFETCH(QVector<FieldDef>, fields);
        RecordStore store(&m_clock);
        QVERIFY(!store.create(path(QStringLiteral("bad.qmv")), fields));
        QVERIFY(!store.lastError().isEmpty());
        QVERIFY(!QFile::exists(path(QStringLiteral("bad.qmv"))));
    }

    void renameField()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("rename.qmv"));
        QVERIFY(store.renameField(QStringLiteral("金"), QStringLiteral("借款金额")));
        QVERIFY(!store.renameField(QStringLiteral("名"), QStringLiteral("借款金额")));
        QVERIFY(!store.renameField(QStringLiteral("没有"), QStringLiteral("x")));
        store.closeAll();
        QVERIFY(store.open(path(QStringLiteral("rename.qmv")), QStringLiteral("t"), kPassword));
        QCOMPARE(store.number(QStringLiteral("借款金额")), 50.0);
        QCOMPARE(store.fieldNumber(QStringLiteral("金")), 0);
    }

    void copySortAndAppend()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("src.qmv"));
        QVERIFY(store.goTo(3));
        QVERIFY(store.deleteRecord()); // 丙 is marked and left out of every copy

        const Condition atLeast20 = [](const RecordStore& s) { return s.number(2) >= 20; };
        QVERIFY2(
            store.copyRecords(path(QStringLiteral("copy.qmv")), atLeast20,
                              {QStringLiteral("金"), QStringLiteral("名"), QStringLiteral("无此")},
                              QString()),
            qPrintable(store.lastError()));
        QCOMPARE(store.recordNumber(), 3); // the source keeps its position
        QVERIFY(!RecordStore::isEncrypted(path(QStringLiteral("copy.qmv"))));
        QVERIFY(store.open(path(QStringLiteral("copy.qmv")), QStringLiteral("copy")));
        QCOMPARE(store.fieldCount(), 2);
        QCOMPARE(store.fieldName(1), QStringLiteral("金"));
        QStringList copied;
        for (store.first(); !store.isAfterLast(); store.skip())
            copied << store.text(2);
        QCOMPARE(copied, QStringLiteral("甲,乙,丁").split(QLatin1Char(',')));
        QCOMPARE(store.creationTime(), m_clock.now());

        // Sorting by a text key follows GBK order (甲 before 乙 before 丁 …); by a computed key
        // ascending, equal keys keeping their order.
        QVERIFY(store.setCurrent(QStringLiteral("t")));
        QVERIFY(store.sort(path(QStringLiteral("byname.qmv")), QStringLiteral("名")));
        QVERIFY(RecordStore::isEncrypted(path(QStringLiteral("byname.qmv"))));
        QVERIFY(store.sort(path(QStringLiteral("bykey.qmv")), NumericKey([](const RecordStore& s) {
                               return s.number(2) > 25 ? 1 : 0;
                           }),
                           [](const RecordStore& s) { return s.text(1) != QStringLiteral("甲"); }));
        QVERIFY(store.open(path(QStringLiteral("byname.qmv")), QStringLiteral("n"), kPassword));
        QCOMPARE(names(store), QStringLiteral("丁,甲,戊,乙").split(QLatin1Char(',')));
        // A keyed copy takes its source's salt, so its key needs no second derivation; a copy of
        // a table without password gets a salt of its own, not the engine's plain header.
        QCOMPARE(saltOf(path(QStringLiteral("byname.qmv"))),
                 saltOf(path(QStringLiteral("src.qmv"))));
        QVERIFY(opensWithPassphrase(path(QStringLiteral("byname.qmv")), kPassword));
        QVERIFY(!opensWithPassphrase(path(QStringLiteral("byname.qmv")), QStringLiteral("1")));
        QVERIFY(store.setCurrent(QStringLiteral("copy")));
        QVERIFY(store.copyRecords(path(QStringLiteral("keyedcopy.qmv")), {}, {}, kPassword));
        const QByteArray salt = saltOf(path(QStringLiteral("keyedcopy.qmv")));
        QVERIFY(!salt.startsWith("SQLite format 3"));
        QVERIFY(salt != saltOf(path(QStringLiteral("src.qmv"))));
        QVERIFY(opensWithPassphrase(path(QStringLiteral("keyedcopy.qmv")), kPassword));
        QVERIFY(store.open(path(QStringLiteral("bykey.qmv")), QStringLiteral("k"), kPassword));
        QCOMPARE(names(store), QStringLiteral("丁,戊,乙").split(QLatin1Char(',')));

        // Append matches fields by name; fields the source lacks stay blank.
        QVERIFY(store.setCurrent(QStringLiteral("copy")));
        QVERIFY(store.append(QStringLiteral("t"), [](const RecordStore& s) {
            return s.text(1) == QStringLiteral("戊");
        }));
        QCOMPARE(store.recordCount(), 4);
        QVERIFY(store.goTo(4));
        QCOMPARE(store.text(QStringLiteral("名")), QStringLiteral("戊"));
        QCOMPARE(store.number(QStringLiteral("金")), 10.0);
        QVERIFY(!store.append(QStringLiteral("nosuch")));

        QVERIFY(store.setCurrent(QStringLiteral("t")));
        QVERIFY(store.copyStructure(path(QStringLiteral("empty.qmv"))));
        QVERIFY(store.open(path(QStringLiteral("empty.qmv")), QStringLiteral("e"), kPassword));
        QCOMPARE(store.recordCount(), 0);
        QCOMPARE(store.fieldCount(), 12);

        // An open table is never overwritten by a copy.
        QVERIFY(store.setCurrent(QStringLiteral("t")));
        QVERIFY(!store.copyRecords(path(QStringLiteral("copy.qmv"))));
    }

    void copyOfRecordsContaining_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("copied");
        QTest::newRow("letters regardless of case")
            << QStringLiteral("abc") << QStringLiteral("甲");
        QTest::newRow("mixed with Chinese") << QStringLiteral("走访Abc") << QStringLiteral("甲");
        QTest::newRow("full-width letters") << QStringLiteral("ａｂｃ") << QStringLiteral("丁");
        QTest::newRow("percent sign literally") << QStringLiteral("0%") << QStringLiteral("乙");
        QTest::newRow("underscore literally") << QStringLiteral("a_b") << QStringLiteral("丙");
        QTest::newRow("no match") << QStringLiteral("无此") << QString();
        QTest::newRow("empty part, memo never written")
            << QString() << QStringLiteral("甲乙丙丁己");
    }

    // 戊 holds "abc" too but is marked deleted; 己's memo was never written.
    void copyOfRecordsContaining()
    {
        QFETCH(QString, part);
        QFETCH(QString, copied);
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("notes.qmv"));
        const QStringList memos = {QStringLiteral("已走访ABC\r\n"), QStringLiteral("还清100%"),
                                   QStringLiteral("a_b"), QStringLiteral("ＡＢＣ"),
                                   QStringLiteral("abc")};
        for (int record = 1; record <= 5; ++record) {
            QVERIFY(store.goTo(record));
            QVERIFY(store.write(QStringLiteral("备"), memos.at(record - 1)));
        }
        QVERIFY(store.addRecord({QStringLiteral("己")}));
        QVERIFY(store.goTo(5));
        QVERIFY(store.deleteRecord());
        QVERIFY(store.goTo(2));

        const QString target = path(QStringLiteral("contains.qmv"));
        QVERIFY2(store.copyRecordsContaining(target, QStringLiteral("备"), part,
                                             {QStringLiteral("名"), QStringLiteral("备")}),
                 qPrintable(store.lastError()));
        QCOMPARE(store.recordNumber(), 2);
        QVERIFY(store.open(target, QStringLiteral("c"), kPassword));
        QCOMPARE(store.fieldCount(), 2);
        QCOMPARE(names(store).join(QString()), copied);
    }

    void copyOfRecordsContainingNeedsATextField()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("fields.qmv"));
        for (const QString& field : {QStringLiteral("金"), QStringLiteral("无此")}) {
            QVERIFY(!store.copyRecordsContaining(path(QStringLiteral("none.qmv")), field,
                                                 QStringLiteral("1")));
            QVERIFY(!store.lastError().isEmpty());
        }
        QVERIFY(!QFile::exists(path(QStringLiteral("none.qmv"))));
    }

    // Sorting every record of a table (no condition, nothing deleted) must still reorder them.
    void sortOfTheWholeTable()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("all.qmv"));
        QVERIFY(store.sort(path(QStringLiteral("allbyname.qmv")), QStringLiteral("名")));
        QVERIFY(store.open(path(QStringLiteral("allbyname.qmv")), QStringLiteral("n"), kPassword));
        QCOMPARE(names(store), QStringLiteral("丙,丁,甲,戊,乙").split(QLatin1Char(',')));
    }

    void passwords()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("pw.qmv"));
        store.closeAll();
        const QString file = path(QStringLiteral("pw.qmv"));
        QVERIFY(RecordStore::isEncrypted(file));
        const QByteArray before = fileHash(file);
        QVERIFY(!store.open(file, QStringLiteral("t"), QStringLiteral("1234567")));
        QVERIFY(!store.open(file, QStringLiteral("t")));
        QVERIFY(!store.lastError().isEmpty());
        QCOMPARE(fileHash(file), before);

        QVERIFY(store.open(file, QStringLiteral("t"), kPassword));
        QVERIFY(store.goTo(4));
        QVERIFY(store.setPassword(QString()));
        QCOMPARE(store.recordNumber(), 4);
        QCOMPARE(store.text(1), QStringLiteral("丁"));
        QVERIFY(!RecordStore::isEncrypted(file));
        QVERIFY(store.setPassword(QStringLiteral("0000001")));
        store.closeAll();
        QVERIFY(RecordStore::isEncrypted(file));
        QVERIFY(!store.open(file, QStringLiteral("t"), kPassword));
        QVERIFY(store.open(file, QStringLiteral("t"), QStringLiteral("0000001")));
        QCOMPARE(store.recordCount(), 5);
        QCOMPARE(store.creationTime(), m_clock.now());

        // A table without password travels in a backup in the cipher's form, which carries no
        // table password either; deciphered it opens again.
        QVERIFY(store.setPassword(QString()));
        store.closeAll();
        QVERIFY(encipherFile(file, QStringLiteral("4682")));
        QVERIFY(!RecordStore::isEncrypted(file));
        QVERIFY(!store.open(file, QStringLiteral("t")));
        QVERIFY(decipherFile(file, QStringLiteral("4682")));
        QVERIFY(store.open(file, QStringLiteral("t")));
        QCOMPARE(store.recordCount(), 5);
    }

    void tableImageRoundTrips()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("img.qmv"));
        RecordStore store(&m_clock);
        QVERIFY(store.create(file, sampleFields(), kPassword));
        QVERIFY(store.open(file, QStringLiteral("t"), kPassword));
        const QByteArray photo("\x00\xff\x10jpeg", 7);
        QVERIFY(store.addRecord({QStringLiteral("甲"), 50.0}));
        QVERIFY(store.addRecord({QStringLiteral("乙"), 40.0, naiveTime(2011, 2, 3),
                                 qint64(101001000123), 5.1, 9, QStringLiteral("原贷金额：5元"),
                                 photo}));
        QVERIFY(store.setSideValue(QStringLiteral("k"), QByteArray("v")));
        // A change in progress on the open table is not part of the image.
        QVERIFY(store.begin());
        QVERIFY(store.addRecord({QStringLiteral("丙")}));

        const std::optional<QByteArray> image = store.tableImage(file, kPassword);
        QVERIFY2(image, qPrintable(store.lastError()));
        QVERIFY(image->startsWith(QByteArray("SQLite format 3\0", 16)));
        QVERIFY(store.rollback());
        // Nothing but the keyed table was written beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("img.qmv")});
        QVERIFY(!store.tableImage(file, QStringLiteral("1234567")));
        QVERIFY(!store.lastError().isEmpty());
        store.closeAll();

        const QString copy = dir.filePath(QStringLiteral("copy.qmv"));
        QVERIFY2(store.writeTableFromImage(copy, *image, QStringLiteral("0000001")),
                 qPrintable(store.lastError()));
        QVERIFY(store.open(copy, QStringLiteral("c"), QStringLiteral("0000001")));
        QCOMPARE(store.fieldCount(), sampleFields().size());
        for (int i = 0; i < store.fieldCount(); ++i) {
            QCOMPARE(store.fieldDef(i + 1).name, sampleFields()[i].name);
            QCOMPARE(store.fieldDef(i + 1).type, sampleFields()[i].type);
        }
        QCOMPARE(store.fieldDef(1).maxLength, 6);
        QCOMPARE(names(store), QStringList({QStringLiteral("甲"), QStringLiteral("乙")}));
        QVERIFY(store.goTo(2));
        QCOMPARE(store.dateTime(3), naiveTime(2011, 2, 3));
        QCOMPARE(store.integer(4), qint64(101001000123));
        QCOMPARE(store.text(7), QStringLiteral("原贷金额：5元"));
        QCOMPARE(store.bytes(8), photo);
        QCOMPARE(store.sideValue(QStringLiteral("k")), QByteArray("v"));
        QCOMPARE(store.creationTime(), m_clock.now());

        // A table without password gives its image the same way.
        QVERIFY(store.setPassword(QString()));
        store.closeAll();
        const std::optional<QByteArray> plain = store.tableImage(copy, QString());
        QVERIFY2(plain, qPrintable(store.lastError()));
        QVERIFY(store.writeTableFromImage(file, *plain, kPassword));
        QVERIFY(store.open(file, QStringLiteral("t"), kPassword));
        QCOMPARE(store.recordCount(), 2);
    }

    void aliasesAndCurrentTable()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("a1.qmv"));
        QVERIFY(!store.open(path(QStringLiteral("a1.qmv")), QStringLiteral("T"), kPassword));
        QVERIFY(store.open(path(QStringLiteral("a1.qmv")), QString(), kPassword));
        QCOMPARE(store.current(), QStringLiteral("a1.qmv")); // no alias: the file name
        QVERIFY(store.openReplacingCurrent(path(QStringLiteral("a1.qmv")), QStringLiteral("u"),
                                           kPassword));
        QCOMPARE(store.current(), QStringLiteral("u"));
        QVERIFY(store.isOpen(QStringLiteral("t")));
        store.close(QStringLiteral("u"));
        QCOMPARE(store.current(), QString());
        QVERIFY(!store.goTo(1));
        QVERIFY(store.setCurrent(QStringLiteral("t")));
        QCOMPARE(store.recordCount(), 5);
        QVERIFY(!store.setCurrent(QStringLiteral("u")));
    }

    void badFilesAreRefusedAndLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("random bytes") << QStringLiteral("random");
        QTest::newRow("truncated") << QStringLiteral("truncated");
        QTest::newRow("damaged page") << QStringLiteral("damaged");
        QTest::newRow("empty file") << QStringLiteral("empty");
    }

    void badFilesAreRefusedAndLeftAlone()
    {
        QFETCH(QString, kind);
        const QString file = path(QStringLiteral("bad-%1.qmv").arg(kind));
        {
            RecordStore maker(&m_clock);
            makeFive(maker, QStringLiteral("bad-%1.qmv").arg(kind));
            for (int i = 0; i < 400; ++i)
                QVERIFY(maker.addRecord({QStringLiteral("人"), double(i)}));
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray whole = f.readAll();
        if (kind == QLatin1String("missing")) {
            f.remove();
        } else if (kind == QLatin1String("random")) {
            f.seek(0);
            QByteArray noise(4096, '\0');
            for (int i = 0; i < noise.size(); ++i)
                noise[i] = char((i * 7919) % 251);
            f.write(noise);
            f.resize(noise.size());
        } else if (kind == QLatin1String("truncated")) {
            f.resize(whole.size() / 2);
        } else if (kind == QLatin1String("damaged")) {
            f.seek(whole.size() - 2000);
            f.write(QByteArray(100, 'x'));
        } else {
            f.resize(0);
        }
        f.close();
        const QByteArray before = fileHash(file);

        RecordStore store(&m_clock);
        bool usable = store.open(file, QStringLiteral("t"), kPassword);
        if (usable) {
            // A damaged page may show only when it is read: the walk then stops with an error.
            int read = 0;
            for (store.first(); !store.isAfterLast(); store.skip())
                read += store.text(1).isEmpty() ? 0 : 1;
            usable = read == store.recordCount();
        }
        QVERIFY(!usable);
        QVERIFY(!store.lastError().isEmpty());
        store.closeAll();
        QCOMPARE(fileHash(file), before);
    }

    // A page that no longer deciphers is found by the check before a command relies on the
    // file; a write that meets it fails with that reason, which the rollback that follows keeps.
    void damagedPageIsFoundAndNamed()
    {
        const QString file = path(QStringLiteral("torn.qmv"));
        {
            RecordStore maker(&m_clock);
            makeFive(maker, QStringLiteral("torn.qmv"));
            Transaction adding(maker);
            for (int i = 0; i < 2000; ++i)
                QVERIFY(maker.addRecord({QStringLiteral("人"), double(i % 3)}));
            QVERIFY(adding.commit());
            QVERIFY(maker.checkWhole());
        }
        QVERIFY(damageMiddlePage(file));
        const QByteArray before = fileHash(file);

        RecordStore store(&m_clock);
        QVERIFY2(store.open(file, QStringLiteral("t"), kPassword), qPrintable(store.lastError()));
        QVERIFY(!store.checkWhole());
        const QString found = store.lastError();
        QVERIFY2(!found.isEmpty() && !found.contains(QLatin1String("not an error")),
                 qPrintable(found));
        QString reason;
        {
            Transaction carryOver(store);
            QVERIFY(carryOver.isOpen());
            QVERIFY(!store.markDeletedWhereNear(2, 0.0, 1e-7) || !store.purge());
            reason = store.lastError();
        }
        QVERIFY2(reason.contains(QStringLiteral("损坏")), qPrintable(reason));
        QCOMPARE(store.lastError(), reason);
        store.closeAll();
        QCOMPARE(fileHash(file), before);
    }

    void unwritablePlaces()
    {
        RecordStore store(&m_clock);
        QFile plain(path(QStringLiteral("plainfile")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // A path below a regular file can never be created, even by root.
        QVERIFY(!store.create(path(QStringLiteral("plainfile/x.qmv")), sampleFields()));
        QVERIFY(!store.lastError().isEmpty());
        makeFive(store, QStringLiteral("w.qmv"));
        QVERIFY(!store.copyRecords(path(QStringLiteral("plainfile/y.qmv"))));
        QCOMPARE(store.recordCount(), 5);
        QVERIFY(store.open(path(QStringLiteral("w.qmv")), QStringLiteral("ro"), kPassword,
                           Access::ReadOnly));
        QVERIFY(!store.write(1, QStringLiteral("x")));
        QVERIFY(!store.addBlankRecord());
    }
};

QTEST_GUILESS_MAIN(TestRecordStore)
#include "test_record_store.moc"
