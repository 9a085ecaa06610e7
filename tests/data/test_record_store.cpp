/*
 * Runs a RecordStore through reading and writing by field type, moving between records, bulk
 * changes, deletion and purge, transactions, side values and aliases. A test makes a table with
 * create and open, or through makeFive or makeAddresses, and then works through the store's
 * current record, so the order of goTo, skip and the reads matters. Many results are compared
 * right after the change and again after closeAll and a new open, which shows that they reached
 * the file. Refused calls are expected to return false or -1.
 */
#include "tests/data/record_store_fixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test runs the private slots that take no arguments, and a slot whose name ends in _data
// supplies the rows for the slot named without it. The tests share the fixture's m_dir, so they
// keep apart by the file names they choose.
class TestRecordStore : public RecordStoreFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs no test function once initTestCase has failed, so a bad directory shows up as
    // one failure here and not as one in each test.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void valuesRoundTripByType()
    {
        RecordStore store(&m_clock);
        QVERIFY(store.create(path(QStringLiteral("types.qmv")), sampleFields(), kPassword));
        QVERIFY(store.open(path(QStringLiteral("types.qmv")), QStringLiteral("t"), kPassword));
        QCOMPARE(store.recordCount(), 0);
        QVERIFY(store.isAfterLast());
        QCOMPARE(store.creationTime(), m_clock.now());

        // The length has to be given because the data begins with a zero byte, at which a plain C
        // string would end. Three escaped bytes and four letters make 7.
        const QByteArray photo("\x00\xff\x10jpeg", 7);
        // Eleven values for twelve fields, in field order, so field 12 stays blank. The name takes
        // 8 bytes in GBK, two for each Chinese character and one for each letter, and comes back
        // as the first 6. The value for field 4 is too big for 32 bits.
        QVERIFY(store.addRecord({QStringLiteral("张三丰ab"), 1234.56,
                                 naiveTime(2012, 3, 5, 8, 0, 5), qint64(101001000123), 5.1, 9.99,
                                 QStringLiteral("原贷金额：5元"), photo, 40000, true, 300}));
        QCOMPARE(store.recordNumber(), 1);
        // Texts are cut to the field's length in GBK bytes, never inside a character.
        QCOMPARE(store.text(1), QStringLiteral("张三丰"));
        QCOMPARE(store.number(2), 1234.56);
        QCOMPARE(store.dateTime(3), naiveTime(2012, 3, 5, 8, 0, 5));
        QCOMPARE(store.integer(4), qint64(101001000123));
        // read() keeps the stored type, here a float, so the value is compared with 5.1f; 5.1 as a
        // double is a different number.
        QCOMPARE(store.read(5).metaType().id(), int(QMetaType::Float));
        QCOMPARE(store.read(5).toFloat(), 5.1f);
        QCOMPARE(store.integer(6), qint64(9)); // a real becomes whole by truncation
        QCOMPARE(store.text(7), QStringLiteral("原贷金额：5元"));
        QCOMPARE(store.bytes(8), photo);
        QCOMPARE(store.integer(9), qint64(32767)); // clamped to a short
        QCOMPARE(store.read(10).toBool(), true);
        // 300 is held at the top of the byte range as well; keeping the low eight bits would have
        // given 44.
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
        // Twelve characters make 24 bytes in GBK, so the last two are dropped and ten remain.
        QVERIFY(store.write(12, QStringLiteral("一二三四五六七八九十十一")));
        QCOMPARE(store.text(12), QStringLiteral("一二三四五六七八九十"));

        // From here on the values come from the file. Opening puts the store on record 1, so the
        // reads below need no goTo.
        store.closeAll();
        QVERIFY(store.open(path(QStringLiteral("types.qmv")), QStringLiteral("t"), kPassword));
        QCOMPARE(store.recordCount(), 2);
        QCOMPARE(store.text(1), QStringLiteral("张三丰"));
        QCOMPARE(store.fieldCount(), 12);
        QCOMPARE(store.fieldType(8), FieldType::Bytes);
        QCOMPARE(store.fieldDef(12).maxLength, 20); // a text without a length holds 20 bytes
        QCOMPARE(store.fieldNumber(QStringLiteral("JL")), 6);
        // Field numbers start at 1, which leaves 0 free to mean that no field has the name.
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
        // From record 2 this would land on -3, but the position stops before the first record. The
        // next skip stops in the same way one past the last, at 6, a number that goTo itself
        // refuses.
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
        // Values come in the order the fields are asked for, so values.at(0) is field 2, at(1) is
        // field 1 and at(2) is field 3. The last argument starts the walk at record 2, and 4 is
        // deleted, which leaves 2, 3 and 5.
        QVERIFY(store.readColumns(
            {2, 1, 3},
            [&](int record, const QVariantList& values) {
                walked << QStringLiteral("%1 %2 %3 %4")
                              .arg(record)
                              .arg(values.at(1).toString())
                              .arg(values.at(0).toDouble())
                              .arg(values.at(2).toDateTime().date().toString(Qt::ISODate));
                // Returning false ends the walk but is no error: readColumns still returns true.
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

        // Rows read by type give what the typed readers give, a never-written field its blank.
        QStringList rows;
        // A ColumnRow counts from 0 in the order asked for and the store counts fields from 1, so
        // row.number(0) stands against store.number(2). The callback moves the current record
        // while the walk is under way, and the walk must go on undisturbed. Field 2 is a number,
        // hence the empty row.text(0).
        QVERIFY(store.readRows({2, 1, 3, 4}, [&](int record, const ColumnRow& row) {
            const bool same = store.goTo(record) && row.number(0) == store.number(2) &&
                              row.text(1) == store.text(1) &&
                              row.dateTime(2) == store.dateTime(3) &&
                              row.integer(3) == store.integer(4) && row.text(0).isEmpty() &&
                              row.value(1) == store.read(1);
            rows << QStringLiteral("%1%2%3").arg(record).arg(row.isDeleted() ? u"*"_s : QString(),
                                                             same ? u""_s : u" differs"_s);
            return true;
        }));
        QCOMPARE(rows, QStringList({u"1"_s, u"2"_s, u"3"_s, u"4*"_s, u"5"_s}));
        QVERIFY(store.goTo(2));

        int visits = 0;
        // The first visit gives 1 < 2 and goes on, the second gives 2 < 2 and stops, leaving three
        // records unvisited.
        QVERIFY(store.readColumns({1}, [&](int, const QVariantList&) { return ++visits < 2; }));
        QCOMPARE(visits, 2);
        QVERIFY(!store.readColumns({13}, [](int, const QVariantList&) { return true; }));
        QVERIFY(!store.lastError().isEmpty());
    }

    // Follows one table through modify, appendMemo, insertRecord, deletion and purge. Record
    // numbers are positions: an insert or a purge shifts the records behind it, while marking a
    // record deleted shifts none.
    void changesKeepOtherFieldsAndPositions()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("change.qmv"));
        QVERIFY(store.goTo(2));
        QVERIFY(store.modify({{2, 41.5}, {6, 7}}));
        QCOMPARE(store.text(1), QStringLiteral("乙"));
        QCOMPARE(store.number(2), 41.5);
        QCOMPARE(store.integer(6), qint64(7));
        // The pieces are joined with nothing between them, so a line break appears only where a
        // piece brings one, after 二.
        QVERIFY(store.appendMemo(7, {QStringLiteral("一"), QStringLiteral("二\r\n")}));
        QVERIFY(store.appendMemo(7, {QStringLiteral("三")}));
        QCOMPARE(store.text(7), QStringLiteral("一二\r\n三"));
        QVERIFY(!store.appendMemo(1, {QStringLiteral("x")})); // not a memo field

        QVERIFY(store.insertRecord(2, {QStringLiteral("新")}));
        QCOMPARE(store.recordNumber(), 2);
        QCOMPARE(names(store), QStringLiteral("甲,新,乙,丙,丁,戊").split(QLatin1Char(',')));
        QVERIFY(store.goTo(3));
        QCOMPARE(store.number(2), 41.5); // the moved record kept its values

        // The table now reads 甲, 新, 乙, 丙, 丁, 戊. Marking record 1 does not renumber the others, so
        // goTo(4) still finds 丙, and the purge takes out 甲 and 丙.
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
        // The sixth value puts 5 into field 6. Record 1 keeps it to the end, because the
        // successful writes to the column start at record 2.
        for (const auto& [name, balance] : records)
            QVERIFY(store.addRecord({name, balance, QVariant(), QVariant(), QVariant(), 5}));

        QVERIFY(!store.markDeletedWhereNear(1, 0.0, 1e-7, 2)); // a text field
        QVERIFY(!store.markDeletedWhereNear(99, 0.0, 1e-7, 2));
        QVERIFY(store.goTo(7));
        // Marks the records from 2 on whose field 2 lies within 1e-7 of 0, the limit included: 乙
        // at 5e-8, 戊 at -5e-8 and 庚 at exactly 1e-7. 丙 is blank and counts as 0, while 丁 and 己, at
        // 1e-6 and -1e-6, are too far away.
        QVERIFY(store.markDeletedWhereNear(2, 0.0, 1e-7, 2));
        QCOMPARE(store.recordCount(), 8);
        // Record 7 is 庚, marked while it was current, so the change must show without moving away
        // and back.
        QVERIFY(store.isDeleted());
        QVERIFY(store.purge());
        QCOMPARE(names(store), QStringLiteral("甲,丁,己,辛").split(QLatin1Char(',')));

        QVERIFY(store.writeToAll({{6, 7.9}, {9, 2}}, 2));               // an Int field truncates
        // One bad pair refuses the whole call. Field 6 is not set to 1 either, as the 5 still in
        // record 1 shows at the end.
        QVERIFY(!store.writeToAll({{6, 1}, {3, QStringLiteral("x")}})); // no date
        QVERIFY(!store.writeToAll({{0, 1}}));
        // A record that holds one of the values but not the other is written again.
        QVERIFY(store.goTo(3));
        QVERIFY(store.write(9, 4));
        QVERIFY(store.writeToAll({{6, 7}, {9, 2}}, 2));
        store.closeAll();
        QVERIFY(store.open(path(QStringLiteral("column.qmv")), QStringLiteral("t"), kPassword));
        QList<qint64> written;
        for (store.first(); !store.isAfterLast(); store.skip())
            written << store.integer(6) << store.integer(9);
        QCOMPARE(written, QList<qint64>({5, 0, 7, 2, 7, 2, 7, 2}));
    }

    // Each record takes its own value in one statement (the last one when named twice), converted
    // to the field's type; a record outside the table or a value the field cannot take writes
    // nothing at all, and inside a transaction the write goes with it.
    void writeToRecords()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("each.qmv"));
        QVERIFY(store.goTo(4));
        QVERIFY(store.writeToRecords(6, {{2, 7.9}, {4, 3}, {2, 8}}));
        QCOMPARE(store.recordNumber(), 4);
        // Record 1 exists and 6 does not. The 0 expected for record 1 at the end shows that its
        // part was not written either.
        QVERIFY(!store.writeToRecords(6, {{1, 1}, {6, 1}}));
        QVERIFY(!store.writeToRecords(6, {{1, 1}, {0, 1}}));
        QVERIFY(!store.writeToRecords(3, {{1, QStringLiteral("x")}}));
        QVERIFY(!store.writeToRecords(0, {{1, 1}}));
        QVERIFY(store.writeToRecords(6, {}));
        {
            Transaction taken(store);
            QVERIFY(store.writeToRecords(6, {{5, 9}}));
        }
        QVERIFY(store.writeToRecords(2, {{3, 31.5}}));
        store.closeAll();
        QVERIFY(store.open(path(QStringLiteral("each.qmv")), QStringLiteral("t"), kPassword));
        QList<qint64> jl;
        QList<double> balances;
        for (store.first(); !store.isAfterLast(); store.skip()) {
            jl << store.integer(6);
            balances << store.number(2);
        }
        QCOMPARE(jl, QList<qint64>({0, 8, 0, 3, 0}));
        QCOMPARE(balances, QList<double>({50, 40, 31.5, 20, 10}));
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
        // Holds the 300 inserts in one transaction. It stays in scope after its commit, to the end
        // of the test, so its destructor must then have nothing to undo. Being declared after
        // store, it is destroyed before it.
        Transaction adding(store);
        for (int i = 1; i <= 300; ++i) {
            // Chooses both ends, the multiples of 7 and the run from 100 to 139. That is 42
            // multiples and 40 in the run, less the 5 in both, plus 1 and 300: 79 marked and 221
            // kept.
            const bool marked = i == 1 || i == 300 || i % 7 == 0 || (i >= 100 && i < 140);
            all << QString::number(i);
            if (!marked)
                kept << QString::number(i);
            // The amount carries the choice: 0 for a record to be removed and its own number, at
            // least 2, for the others, so the search near 0 below finds exactly the chosen ones.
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
        // The marks come back with the records, and names lists marked records too, so the next
        // purge needs no new marking.
        QCOMPARE(names(store), all);

        // 200 is still a valid number among the 221 left. The number stays, not the record:
        // earlier ones have gone, so a later record now stands there.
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

    // Lists field 12 in record order. It leaves the store after the last record, so a position has
    // to be checked before this is called. Like makeAddresses it takes arguments, so Qt Test does
    // not run it as a test.
    static QStringList addresses(RecordStore& store)
    {
        QStringList result;
        for (store.first(); !store.isAfterLast(); store.skip())
            result << store.text(12);
        return result;
    }

    // Each row looks in matchField for matchValue, from fromRecord on, and writes setValue into
    // field 12. changed is the count the call must return and after is the six addresses expected,
    // in record order.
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
        // 甲 holds the text too but lies before record 2, and the trailing blank of 戊 counts as a
        // difference, so only 丁 changes.
        QTest::newRow("exact text from record 2")
            << 12 << QVariant(east) << QVariant(QStringLiteral("西村")) << 2 << 1
            << QStringList{east, {}, {}, QStringLiteral("西村"), QStringLiteral("东村 "), full};
        QTest::newRow("empty text matches written-empty and never-written")
            << 12 << QVariant(QString()) << QVariant(QStringLiteral("南村")) << 1 << 2
            << QStringList{east, QStringLiteral("南村"),  QStringLiteral("南村"),
                           east, QStringLiteral("东村 "), full};
        // The value sought takes 24 bytes and the field holds 20. Cutting it first, as a write
        // does, would make it equal to the address of 己, so it must be compared whole.
        QTest::newRow("text longer than the field matches nothing")
            << 12 << QVariant(full + QStringLiteral("十一")) << QVariant(QStringLiteral("x")) << 1
            << 0 << QStringList{east, {}, {}, east, QStringLiteral("东村 "), full};
        // 甲 has 50. 乙 was written 0 and the four after it were never written, which makes 5. Here
        // the field searched is not the field written.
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
        // after counts from 0, so 3 is record 4. A value remembered from the read above would fail
        // here in the rows that change this record.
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

        // -1 stands for failure, because 0 is a proper result when nothing matches.
        QCOMPARE(store.writeWhereEqual(99, QString(), 12, QString()), -1);
        QVERIFY(store.lastError().contains(QStringLiteral("99")));
        QCOMPARE(store.writeWhereEqual(12, QString(), 3, QStringLiteral("2012-3-5")), -1);

        // Opens the file a second time, read-only, while it is still open as t. The new table
        // becomes current, so the refused write and the last comparison go through it.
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
            // The inner commit does not make the new name final; it goes back with the outer
            // transaction.
            QVERIFY(store.commit());
        } // no commit: everything goes back
        QCOMPARE(store.recordCount(), 5);
        QCOMPARE(store.fieldName(1), QStringLiteral("名"));
        QVERIFY(store.goTo(1));
        QCOMPARE(store.number(2), 50.0);

        // The outer level writes 2.0 and the inner one 3.0. The rollback returns the value to 2.0,
        // the commit saves that, and a further commit fails because nothing is open.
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

    // Side values are bytes stored under a key beside the records. The test takes them through
    // rollback, replacement, a change of password, a copy, a read-only opening and removal.
    void sideValuesGoWithTheirTransaction()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("side.qmv"));
        const QString key = QStringLiteral("journal.pending");
        QVERIFY(store.sideValue(key).isEmpty());
        QVERIFY(store.setSideValue(key, {})); // removing what was never there
        {
            Transaction tx(store);
            // These bytes are not valid UTF-8, so passing them through text decoded as UTF-8 would
            // change them.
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
        // A change of password must carry the side values along, whereas a copy takes none of
        // them. The copy is given no password of its own and opens with the one just set.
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
        // Nine characters of two bytes make 18.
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
        // A refused list must leave no file behind, whichever of the checks it fails.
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

    void aliasesAndCurrentTable()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("a1.qmv"));
        // makeFive has opened the table as t, and aliases are compared regardless of case, so T is
        // taken.
        QVERIFY(!store.open(path(QStringLiteral("a1.qmv")), QStringLiteral("T"), kPassword));
        QVERIFY(store.open(path(QStringLiteral("a1.qmv")), QString(), kPassword));
        QCOMPARE(store.current(), QStringLiteral("a1.qmv")); // no alias: the file name
        QVERIFY(store.openReplacingCurrent(path(QStringLiteral("a1.qmv")), QStringLiteral("u"),
                                           kPassword));
        QCOMPARE(store.current(), QStringLiteral("u"));
        QVERIFY(store.isOpen(QStringLiteral("t")));
        // Closing the current table makes no other one current, although t is open; goTo fails
        // until setCurrent chooses a table.
        store.close(QStringLiteral("u"));
        QCOMPARE(store.current(), QString());
        QVERIFY(!store.goTo(1));
        QVERIFY(store.setCurrent(QStringLiteral("t")));
        QCOMPARE(store.recordCount(), 5);
        QVERIFY(!store.setCurrent(QStringLiteral("u")));
    }
};

// Supplies a main without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecordStore)
#include "test_record_store.moc"
