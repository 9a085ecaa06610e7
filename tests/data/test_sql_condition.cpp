#include "data/gbk_order.h"
#include "data/record_store.h"
#include "data/values.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "tests/support/session_fixture.h"

#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(SqlCondition)

namespace {

QVector<FieldDef> fields()
{
    return {
        {QStringLiteral("名"), FieldType::Text, 20},
        {QStringLiteral("金"), FieldType::Double, 0},
        {QStringLiteral("借"), FieldType::DateTime, 0},
        {QStringLiteral("科"), FieldType::Int64, 0},
        {QStringLiteral("类"), FieldType::Text, 20},
        {QStringLiteral("相片"), FieldType::Bytes, 0},
        {QStringLiteral("数"), FieldType::Int, 0},
    };
}

// The 数 of every record of the table at path, in record order: each record carries its number
// in the source table there.
QString numbersIn(RecordStore& store, const QString& path)
{
    if (!store.open(path, QStringLiteral("out"), QString()))
        return QStringLiteral("cannot open: ") + store.lastError();
    QStringList numbers;
    for (store.first(); !store.isAfterLast(); store.skip())
        numbers << QString::number(store.integer(QStringLiteral("数")));
    store.close(QStringLiteral("out"));
    return numbers.join(QLatin1Char(','));
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

class TestSqlCondition : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FixedClock m_clock{naiveTime(2012, 3, 5, 9, 30)};

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Eight loans whose values sit on the edges the conditions must get right: a balance within
    // the tolerance of 20, fields never written, the never-set and the empty date, names whose GBK
    // order is not their Unicode order, an equal name, an empty one. Record 7 is marked deleted.
    void makeLoans(RecordStore& store)
    {
        const QString file = path(QStringLiteral("loans.qmv"));
        QVERIFY2(store.create(file, fields()), qPrintable(store.lastError()));
        QVERIFY(store.open(file, QStringLiteral("t")));
        const QVariant none;
        const QVector<QVector<QVariant>> loans = {
            {QStringLiteral("张三"), 20.0, naiveTime(2012, 3, 5, 10), qint64(3),
             QStringLiteral("正常"), QByteArray("b")},
            {QStringLiteral("李四"), 20.00000001, naiveTime(2011, 12, 31, 23, 59, 59), qint64(1),
             QStringLiteral("次级"), QByteArray("a")},
            {QStringLiteral("王五"), 20.000001, none, qint64(2), none, none},
            {QString(), -5.0, naiveTime(2012, 1, 1), qint64(3), QStringLiteral("O'Neil"), none},
            {QStringLiteral("赵六"), none, emptyDate(), none, QStringLiteral("可疑"), none},
            {QStringLiteral("李四"), 30.0, naiveTime(2012, 12, 31), qint64(1),
             QStringLiteral("正常"), none},
            {QStringLiteral("钱七"), 99.0, naiveTime(2012, 6, 1), qint64(9), QStringLiteral("正常"),
             none},
            {QStringLiteral("a"), 25.0, naiveTime(2013, 1, 1), qint64(-1), QString(), none},
        };
        for (int i = 0; i < loans.size(); ++i) {
            QVector<QVariant> values = loans.at(i);
            values.append(i + 1);
            QVERIFY2(store.addRecord(values), qPrintable(store.lastError()));
        }
        QVERIFY(store.goTo(7));
        QVERIFY(store.deleteRecord());
        QVERIFY(store.goTo(2));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void gbkOrderIsTheOrderOfTheEncodedBytes()
    {
        // Unicode puts 张 before 李, 王 and 赵; GBK puts it after them. Full-width letters, a
        // character outside GBK proper, one beyond the basic plane, prefixes, and bytes that are
        // no UTF-8 at all (read as the replacement character) complete the set.
        const QList<QByteArray> texts = {
            QByteArray(),
            QByteArray("a"),
            QByteArray("ab"),
            QByteArray("B"),
            QStringLiteral("张").toUtf8(),
            QStringLiteral("李").toUtf8(),
            QStringLiteral("李四").toUtf8(),
            QStringLiteral("王").toUtf8(),
            QStringLiteral("赵").toUtf8(),
            QStringLiteral("ａ").toUtf8(),
            QStringLiteral("€").toUtf8(),
            QStringLiteral("〇").toUtf8(),
            QStringLiteral("\U00020000").toUtf8(),
            QStringLiteral("\U0001F600x").toUtf8(),
            QByteArray("a\xff"),
            QByteArray("\xe5\xbc"),
            QByteArray("\xef\xbf\xbd"),
        };
        for (const QByteArray& a : texts) {
            for (const QByteArray& b : texts) {
                const QByteArray left = gbk::encode(QString::fromUtf8(a));
                const QByteArray right = gbk::encode(QString::fromUtf8(b));
                const int expected = left < right ? -1 : (right < left ? 1 : 0);
                const int got = sign(gbkorder::compareUtf8(a.constData(), int(a.size()),
                                                           b.constData(), int(b.size())));
                QVERIFY2(got == expected,
                         qPrintable(QStringLiteral("%1 vs %2")
                                        .arg(QString::fromUtf8(a), QString::fromUtf8(b))));
            }
        }
    }

    void copiesWhatTheReadersSee_data()
    {
        QTest::addColumn<SqlCondition>("condition");
        QTest::addColumn<QString>("copied");
        const QString name = QStringLiteral("名");
        const QString amount = QStringLiteral("金");
        const QString date = QStringLiteral("借");
        const QString kind = QStringLiteral("类");
        const QDateTime y2012 = naiveTime(2012, 1, 1);
        const QDateTime y2013 = naiveTime(2013, 1, 1);
        QTest::newRow("everything") << SqlCondition() << QStringLiteral("1,2,3,4,5,6,8");
        QTest::newRow("nothing") << SqlCondition::nothing() << QString();
        QTest::newRow("text not empty")
            << SqlCondition::textNotEmpty(name) << QStringLiteral("1,2,3,5,6,8");
        QTest::newRow("text of a field the table lacks")
            << SqlCondition::textNotEmpty(QStringLiteral("无此")) << QString();
        QTest::newRow("text of a number field") << SqlCondition::textNotEmpty(amount) << QString();
        QTest::newRow("contains a quote, bound not pasted")
            << SqlCondition::textContains(kind, QStringLiteral("'N")) << QStringLiteral("4");
        QTest::newRow("contains one of two")
            << (SqlCondition::textContains(kind, QStringLiteral("正常")) ||
                SqlCondition::textContains(kind, QStringLiteral("可疑")))
            << QStringLiteral("1,5,6");
        QTest::newRow("above 20 beyond the tolerance")
            << SqlCondition::numberAbove(amount, 20) << QStringLiteral("3,6,8");
        QTest::newRow("at most 20 within the tolerance, blank as 0")
            << SqlCondition::numberAtMost(amount, 20) << QStringLiteral("1,2,4,5");
        QTest::newRow("whole number above")
            << SqlCondition::numberAbove(QStringLiteral("科"), 1) << QStringLiteral("1,3,4");
        QTest::newRow("number of a text field reads 0")
            << SqlCondition::numberAtMost(name, 0) << QStringLiteral("1,2,3,4,5,6,8");
        QTest::newRow("date within a year")
            << SqlCondition::dateIn(date, y2012, y2013) << QStringLiteral("1,4,6");
        QTest::newRow("date open before, never-set and empty dates included")
            << SqlCondition::dateIn(date, QDateTime(), y2012) << QStringLiteral("2,3,5");
        QTest::newRow("date open after")
            << SqlCondition::dateIn(date, y2013, QDateTime()) << QStringLiteral("8");
        QTest::newRow("has a date") << SqlCondition::hasDate(date) << QStringLiteral("1,2,4,6,8");
        QTest::newRow("date of a text field is never set")
            << SqlCondition::hasDate(name) << QString();
        QTest::newRow("and within or")
            << ((SqlCondition::textNotEmpty(name) && SqlCondition::numberAbove(amount, 20)) ||
                SqlCondition::textContains(kind, QStringLiteral("次级")))
            << QStringLiteral("2,3,6,8");
    }

    // The engine's copy and a copy through the store's readers (matches()) take the same
    // records, in record order, leaving out the deleted one.
    void copiesWhatTheReadersSee()
    {
        QFETCH(SqlCondition, condition);
        QFETCH(QString, copied);
        RecordStore store(&m_clock);
        makeLoans(store);
        const QString inEngine = path(QStringLiteral("engine.qmv"));
        QVERIFY2(store.copyRecordsWhere(inEngine, condition, {QStringLiteral("数")}, QString()),
                 qPrintable(store.lastError()));
        QCOMPARE(store.recordNumber(), 2);
        const QString read = path(QStringLiteral("read.qmv"));
        QVERIFY(store.copyRecords(
            read, [&](const RecordStore& s) { return condition.matches(s); },
            {QStringLiteral("数")}, QString()));
        QCOMPARE(numbersIn(store, inEngine), copied);
        QCOMPARE(numbersIn(store, read), copied);
    }

    void sortsAsBefore_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<SqlCondition>("condition");
        QTest::addColumn<QString>("sorted");
        // Texts by GBK bytes, empty first, equal names in record order.
        QTest::newRow("names") << QStringLiteral("名") << SqlCondition()
                               << QStringLiteral("4,8,2,6,3,1,5");
        QTest::newRow("texts never written")
            << QStringLiteral("类") << SqlCondition() << QStringLiteral("3,8,4,2,5,1,6");
        QTest::newRow("numbers, a blank one as 0")
            << QStringLiteral("金") << SqlCondition() << QStringLiteral("4,5,1,2,3,8,6");
        QTest::newRow("whole numbers")
            << QStringLiteral("科") << SqlCondition() << QStringLiteral("8,5,2,6,3,1,4");
        QTest::newRow("dates") << QStringLiteral("借") << SqlCondition()
                               << QStringLiteral("5,3,2,4,1,6,8");
        QTest::newRow("bytes keep record order")
            << QStringLiteral("相片") << SqlCondition() << QStringLiteral("1,2,3,4,5,6,8");
        QTest::newRow("names of loans above 20")
            << QStringLiteral("名") << SqlCondition::numberAbove(QStringLiteral("金"), 20)
            << QStringLiteral("8,6,3");
    }

    // The engine's sort gives the order of the sort through the store's readers.
    void sortsAsBefore()
    {
        QFETCH(QString, key);
        QFETCH(SqlCondition, condition);
        QFETCH(QString, sorted);
        RecordStore store(&m_clock);
        makeLoans(store);
        const QString inEngine = path(QStringLiteral("sorted.qmv"));
        QVERIFY2(store.sortWhere(inEngine, key, condition, QString()),
                 qPrintable(store.lastError()));
        const QString read = path(QStringLiteral("sorted_read.qmv"));
        QVERIFY(store.sort(
            read, key, [&](const RecordStore& s) { return condition.matches(s); }, QString()));
        QCOMPARE(numbersIn(store, inEngine), sorted);
        QCOMPARE(numbersIn(store, read), sorted);
    }

    void sortByAFieldTheTableLacksFails()
    {
        RecordStore store(&m_clock);
        makeLoans(store);
        QVERIFY(!store.sortWhere(path(QStringLiteral("none.qmv")), QStringLiteral("无此"),
                                 SqlCondition()));
        QVERIFY(!store.lastError().isEmpty());
        QVERIFY(!QFile::exists(path(QStringLiteral("none.qmv"))));
    }
};

QTEST_GUILESS_MAIN(TestSqlCondition)
#include "test_sql_condition.moc"
