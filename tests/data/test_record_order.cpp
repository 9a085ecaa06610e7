// Record numbers are positions in an order kept apart from the rows' ids: records put between
// others, removed or rolled back must leave every record at the number a plain list would give it,
// and every operation that goes by record numbers must reach the records at those numbers.
#include "data/record_store.h"
#include "data/sqlite_util.h"
#include "platform/scripted_work.h"
#include "tests/support/killed_writer.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <vector>

namespace {

// One password serves every table here. OldTable::write keys its hand-made files with these same
// UTF-8 bytes, because the stores and formatVersion later open them with it.
const QString kPassword = QStringLiteral("7654321");

// The tests address fields by position: 1 is the name that identifies a record, 2 its amount, 3
// its memo. OldTable writes the same three definitions by hand, so a change here has to be made in
// its SQL and in matches() too. All names used stay under the 8 characters of field 1.
QVector<FieldDef> fields()
{
    return {{QStringLiteral("名"), FieldType::Text, 8},
            {QStringLiteral("金"), FieldType::Double, 0},
            {QStringLiteral("备"), FieldType::Memo, 0}};
}

// Names of the records in record order, read by a walk.
QStringList walk(RecordStore& store)
{
    QStringList result;
    // The end is tested before each read, so an empty table gives an empty list. The walk moves
    // the current record and leaves the store after the last one; callers that need a position
    // must go to it again.
    for (store.first(); !store.isAfterLast(); store.skip())
        result << store.text(1);
    return result;
}

// The same read by going to each record from the last to the first.
QStringList walkBackwards(RecordStore& store)
{
    QStringList result;
    // Each record is reached by its number alone, not by stepping from a neighbour, so this checks
    // the way from number to row separately from walk(). Prepending restores ascending order,
    // which lets both results be compared with the same model.
    for (int record = store.recordCount(); record >= 1; --record) {
        store.goTo(record);
        result.prepend(store.text(1));
    }
    return result;
}

// The same read by a pass over the names column from a record on; the record numbers it gives
// must count up from there.
QStringList columnWalk(RecordStore& store, int fromRecord = 1)
{
    QStringList result;
    int expected = fromRecord;
    store.readColumnsOfAll(
        {1},
        [&](int record, bool, const QVariantList& values) {
            // expected goes up on every call, matching or not. A record that arrives under a wrong
            // number leaves "?" in the list, so the caller's comparison with the model fails at
            // that place.
            result << (record == expected++ ? values.at(0).toString() : QStringLiteral("?"));
            return true;
        },
        fromRecord);
    return result;
}

// In the models, index i holds the name of record i + 1.
QStringList toList(const std::vector<QString>& model)
{
    return QStringList(model.begin(), model.end());
}

// The records of an older file: the row id is the record number, so the order is the row order.
struct OldTable
{
    int count = 0;
    bool withSideValue = false;

    // These four functions must give the same values as the SELECT in write(), since matches()
    // compares the two. Record 7, for example, is "r7" with 10.5, a memo ending in CR LF, and is
    // marked deleted because 7 % 7 is 0.
    static QString name(int record) { return QStringLiteral("r%1").arg(record); }
    static double amount(int record) { return record * 1.5; }
    static QString memo(int record) { return QStringLiteral("第%1笔\r\n").arg(record); }
    static bool deleted(int record) { return record % 7 == 0; }

    // Writes the table at path in the layout of format version 1.
    bool write(const QString& path) const
    {
        // A file left at this path would already hold the tables, and CREATE TABLE would fail on
        // it.
        QFile::remove(path);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            return false;
        const QByteArray key = kPassword.toUtf8();
        // The key has to be set before the first statement touches the database; only then are the
        // pages written encrypted with it.
        sqlite3_key(db, key.constData(), int(key.size()));
        const QByteArray n = QByteArray::number(count);
        // Everything goes into one transaction. The recursive query starts from an unconditional
        // row 1 and counts up to count, so count must be at least 1: with 0 it would still write
        // one record. The INSERT names its columns because the table declares c2 before c1.
        QByteArray sql =
            "BEGIN;"
            "CREATE TABLE tb_meta (key TEXT PRIMARY KEY, value TEXT);"
            "INSERT INTO tb_meta VALUES ('format', 'taliborn-table'), ('version', '1'), "
            "('created', '2011-01-02T03:04:05');"
            "CREATE TABLE tb_fields (num INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER NOT "
            "NULL, maxlen INTEGER NOT NULL, col TEXT NOT NULL);"
            "INSERT INTO tb_fields VALUES (1, '名', 10, 8, 'c1'), (2, '金', 6, 0, 'c2'), "
            "(3, '备', 12, 0, 'c3');"
            "CREATE TABLE tb_records (pos INTEGER PRIMARY KEY, del INTEGER NOT NULL DEFAULT 0, c2 "
            "REAL, c1 TEXT, c3 TEXT);"
            "INSERT INTO tb_records (pos, del, c1, c2, c3) WITH RECURSIVE n(i) AS (SELECT 1 "
            "UNION ALL SELECT i + 1 FROM n WHERE i < " +
            n +
            ") SELECT i, i % 7 = 0, 'r' || i, i * 1.5, '第' || i || '笔' || char(13, 10) "
            "FROM n;";
        // The side table is appended before the COMMIT and so belongs to the same transaction. Its
        // value starts with a zero byte, which shows up any handling of it as a C string.
        if (withSideValue)
            sql += "CREATE TABLE tb_side (key TEXT PRIMARY KEY, value BLOB NOT NULL);"
                   "INSERT INTO tb_side VALUES ('mark', X'00FF');";
        sql += "COMMIT;";
        const bool ok = sqlite_util::exec(db, sql);
        sqlite3_close_v2(db);
        return ok;
    }

    // Every record and field as written, in the same order.
    bool matches(RecordStore& store) const
    {
        // Works on an older file opened for reading and on an upgraded one alike, since it uses
        // only the store's own calls. It moves the current record.
        if (store.recordCount() != count || store.fieldCount() != 3 ||
            store.fieldName(1) != QStringLiteral("名") || store.fieldDef(1).maxLength != 8)
            return false;
        int record = 0;
        for (store.first(); !store.isAfterLast(); store.skip()) {
            ++record;
            // The amounts can be compared exactly: multiples of 1.5 this small have an exact
            // double value, in SQLite's REAL as well as here.
            if (store.recordNumber() != record || store.text(1) != name(record) ||
                store.number(2) != amount(record) || store.text(3) != memo(record) ||
                store.isDeleted() != deleted(record))
                return false;
        }
        // A walk that stops early passes every check inside the loop; only the count of visited
        // records shows it.
        return record == count;
    }
};

// Reads the version through a connection of its own, so the answer comes from the file and not
// from what an open store remembers. The result is empty when the file can't be opened or has no
// such row, which equals neither "1" nor "2".
QByteArray formatVersion(const QString& path)
{
    QString error;
    sqlite3* db = sqlite_util::openConnection(path, kPassword, &error);
    if (!db)
        return {};
    sqlite_util::Statement stmt;
    QByteArray version;
    if (stmt.prepare(db, "SELECT value FROM tb_meta WHERE key = 'version'") &&
        sqlite3_step(stmt.get()) == SQLITE_ROW)
        version = sqlite_util::columnBytes(stmt.get(), 0);
    // The statement must be finalized first: sqlite3_close_v2 keeps a connection alive for as long
    // as one of its statements exists.
    stmt.finalize();
    sqlite3_close_v2(db);
    return version;
}

// Opens an older table for writing, once; its progress byte goes out before the open, so that a
// kill after it lands in the upgrade or after it.
[[noreturn]] void upgradeOnce(const QString& path, int progress)
{
    // This runs in the child process of a KilledWriter. _exit ends it at once, without exit
    // handlers or destructors, and the codes tell a failed report (4) from a failed open (2).
    if (write(progress, "x", 1) != 1)
        _exit(4);
    RecordStore store;
    if (!store.open(path, QStringLiteral("t"), kPassword))
        _exit(2);
    if (write(progress, "x", 1) != 1)
        _exit(4);
    // The store stays open until the kill arrives. pause() returns after a handled signal, hence
    // the loop.
    for (;;)
        pause();
}

} // namespace

// Checks the record order against a plain list: each test makes the same change to a RecordStore
// and to a vector of names, then compares the vector with what the store gives when read forwards,
// backwards or by column. makeTable and makeMixedTable build the starting tables and insertAll
// applies inserts to both sides. Some tests reopen the file to see that the order was stored, and
// the last three start from files in the older layout written by OldTable. The tests share one
// temporary directory, so their file names must differ.
class TestRecordOrder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Stores are given its address; as a member it outlives those created inside the tests.
    FixedClock m_clock{naiveTime(2012, 3, 5, 9, 30)};

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A table of count records named n1…n<count> with 金 = their number, open as "t".
    void makeTable(RecordStore& store, const QString& file, int count, std::vector<QString>* model)
    {
        QVERIFY2(store.create(path(file), fields(), kPassword), qPrintable(store.lastError()));
        QVERIFY(store.open(path(file), QStringLiteral("t"), kPassword));
        // Records are only appended here, so rows and records start out in the same order. Names
        // are added to the end of model, which must be empty at the start for the two to match.
        for (int i = 1; i <= count; ++i) {
            QVERIFY(store.addRecord({QStringLiteral("n%1").arg(i), double(i)}));
            model->push_back(QStringLiteral("n%1").arg(i));
        }
    }

    // Records put before the given numbers, one after the other, named i1, i2, …; the model
    // takes them at the same places.
    static bool insertAll(RecordStore& store, const QVector<int>& before,
                          std::vector<QString>* model, const QString& prefix = QStringLiteral("i"))
    {
        // Each number counts in the table as the earlier inserts left it and may run from 1 to the
        // record count plus 1, which means the end. The result is a bool so that the caller's
        // QVERIFY ends the test; a QVERIFY in here would leave only this function.
        for (int i = 0; i < before.size(); ++i) {
            const QString name = prefix + QString::number(i + 1);
            // The store must also stand on the new record after the insert, under the number asked
            // for.
            if (!store.insertRecord(before[i], {name, 100.0 + i}) ||
                store.recordNumber() != before[i] || store.text(1) != name)
                return false;
            // Number 1 is index 0, and the record count plus 1 gives end(), so the model accepts
            // the same range as the store.
            model->insert(model->begin() + (before[i] - 1), name);
        }
        return true;
    }

    // A table whose order differs much from the order the rows were made in.
    void makeMixedTable(RecordStore& store, const QString& file, std::vector<QString>* model)
    {
        makeTable(store, file, 10, model);
        // The result has 45 records. Thirty inserts before number 4 put i30 down to i1 between n3
        // and n4; the last five go elsewhere. The table then begins i32, i35, i31, n1, n2, n3,
        // i30, so record 7 is i30, a row made long after n4.
        QVector<int> before;
        for (int i = 0; i < 30; ++i)
            before << 4;
        before << 1 << 1 << 12 << 25 << 2;
        Transaction tx(store);
        QVERIFY(insertAll(store, before, model));
        QVERIFY(tx.commit());
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void insertsKeepRecordOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QVector<int>>("before");
        QTest::addColumn<bool>("inOneTransaction");
        QVector<int> sameMiddle;
        QVector<int> afterFirst;
        QVector<int> alternating;
        QVector<int> atFront;
        // With the same number each time, every new record lands directly before the previous one,
        // so the names come out descending. The alternating case goes 3, 4, 3, 4: each new pair
        // lands before the pair made just before it.
        for (int i = 0; i < 100; ++i) {
            sameMiddle << 3;
            afterFirst << 2;
            alternating << 3 + i % 2;
            atFront << 1;
        }
        QTest::newRow("before the first") << 5 << QVector<int>{1} << false;
        QTest::newRow("in the middle") << 5 << QVector<int>{3} << false;
        QTest::newRow("before the last") << 5 << QVector<int>{5} << false;
        QTest::newRow("after the last") << 5 << QVector<int>{6} << false;
        // Traced, this gives i1; then i2 i1; i2 i3 i1; i2 i3 i1 i4, where 4 is the place after the
        // last; and finally i2 i5 i3 i1 i4.
        QTest::newRow("into an empty table") << 0 << QVector<int>{1, 1, 2, 4, 2} << false;
        // Many inserts at one place run out of room between the keys there.
        QTest::newRow("100 in a row at the same place") << 5 << sameMiddle << true;
        QTest::newRow("100 in a row in the middle of a longer table")
            << 60 << QVector<int>(100, 30) << true;
        QTest::newRow("100 in a row right after the first") << 5 << afterFirst << true;
        QTest::newRow("100 alternating between two places") << 5 << alternating << true;
        QTest::newRow("100 before the first") << 5 << atFront << true;
        // Without an outer transaction each insert stands by itself, so making room between keys
        // can't rely on one surrounding all of them.
        QTest::newRow("40 at the same place, each committed")
            << 5 << sameMiddle.mid(0, 40) << false;
    }

    void insertsKeepRecordOrder()
    {
        QFETCH(int, count);
        QFETCH(QVector<int>, before);
        QFETCH(bool, inOneTransaction);
        // The row's tag becomes the file name, so tags must be unique and valid in a file name.
        const QString file =
            QStringLiteral("%1.qmv").arg(QString::fromUtf8(QTest::currentDataTag()));
        std::vector<QString> model;
        {
            RecordStore store(&m_clock);
            makeTable(store, file, count, &model);
            {
                // The transaction begins only for the rows that ask for one. It ends with this
                // block, before the order is read; if an insert fails, QVERIFY returns and the
                // uncommitted transaction is rolled back.
                std::optional<Transaction> tx;
                if (inOneTransaction)
                    tx.emplace(store);
                QVERIFY(insertAll(store, before, &model));
                QVERIFY(!tx || tx->commit());
            }
            QCOMPARE(store.recordCount(), int(model.size()));
            QCOMPARE(walk(store), toList(model));
            QCOMPARE(walkBackwards(store), toList(model));
            QCOMPARE(columnWalk(store), toList(model));
            // Starting part-way checks that the pass begins at the right record and numbers from
            // there. With 105 records middle is 53, and the expected names start at index 52.
            const int middle = (store.recordCount() + 1) / 2;
            QCOMPARE(columnWalk(store, middle), toList(model).mid(middle - 1));
            QCOMPARE(store.integrityReport(), QStringLiteral("ok"));
        }
        // The first store is gone by now, so this order comes from the file alone.
        RecordStore reopened(&m_clock);
        QVERIFY(reopened.open(path(file), QStringLiteral("t"), kPassword, Access::ReadOnly));
        QCOMPARE(walk(reopened), toList(model));
    }

    // Writes, marks and changes from a record on reach the records at those numbers, however the
    // rows were made; a purge then closes the gaps in the same order.
    void changesByRecordNumberAfterInserts()
    {
        RecordStore store(&m_clock);
        std::vector<QString> model;
        makeMixedTable(store, QStringLiteral("changes.qmv"), &model);
        const int n = int(model.size());

        // Every record gets its own number as amount and memo. Reading back waits for a second
        // loop: checked at once, a write to a wrong row would be read from that same wrong row and
        // look right.
        for (int record = 1; record <= n; ++record) {
            QVERIFY(store.goTo(record));
            QVERIFY(store.write(2, double(record)));
            QVERIFY(store.appendMemo(3, {QStringLiteral("#%1").arg(record)}));
        }
        for (int record = 1; record <= n; ++record) {
            QVERIFY(store.goTo(record));
            QCOMPARE(store.text(1), model[size_t(record - 1)]);
            QCOMPARE(store.number(2), double(record));
            QCOMPARE(store.text(3), QStringLiteral("#%1").arg(record));
        }

        // From record 20 on: 金 of every record becomes 0 and the records with 金 near 0 are
        // marked; earlier records keep their numbers.
        QCOMPARE(store.writeWhereEqual(3, QStringLiteral("#21"), 1, QStringLiteral("x21"), 20), 1);
        // "#3" stands only in record 3, before the start at 20, so nothing may change. The memos
        // "#30" to "#39" don't count, as the whole value has to be equal.
        QCOMPARE(store.writeWhereEqual(3, QStringLiteral("#3"), 1, QStringLiteral("x3"), 20), 0);
        model[20] = QStringLiteral("x21");
        QVERIFY(store.writeToAll({{2, 0.0}}, 20));
        QVERIFY(store.markDeletedWhereNear(2, 0.0, 1e-7, 20));
        // One more mark among the records that stay, so that the purge has to close a gap in the
        // middle as well as drop the end.
        QVERIFY(store.goTo(2));
        QVERIFY(store.deleteRecord());
        for (int record = 1; record <= n; ++record) {
            QVERIFY(store.goTo(record));
            QCOMPARE(store.text(1), model[size_t(record - 1)]);
            QCOMPARE(store.number(2), record >= 20 ? 0.0 : double(record));
            QCOMPARE(store.isDeleted(), record >= 20 || record == 2);
        }

        // The purge keeps the number, not the row: record 2 goes, so the old record 5 becomes
        // number 4 and the store stands on the one after it.
        QVERIFY(store.goTo(5));
        QVERIFY(store.purge());
        // The tail goes first, while index 19 is still record 20. Of 45 records 18 remain.
        model.erase(model.begin() + 19, model.end());
        model.erase(model.begin() + 1);
        QCOMPARE(store.recordCount(), int(model.size()));
        QCOMPARE(store.recordNumber(), 5);
        QCOMPARE(walk(store), toList(model));

        // The gaps left by the purge take new records like any other.
        QVERIFY(insertAll(store, {3, 3, 1, store.recordCount() + 1}, &model, QStringLiteral("p")));
        QCOMPARE(walk(store), toList(model));
    }

    // Copies, sorts and appends take the records in record order, not in the order the rows were
    // made.
    void copiesFollowRecordOrder()
    {
        RecordStore store(&m_clock);
        std::vector<QString> model;
        makeMixedTable(store, QStringLiteral("source.qmv"), &model);
        QVERIFY(store.goTo(7));
        QVERIFY(store.deleteRecord());
        // This is i30. The mark alone doesn't change the source's numbering, but the copies, the
        // sort and the append below are all expected to leave the record out.
        const QString deleted = model[6];
        std::vector<QString> kept = model;
        kept.erase(kept.begin() + 6);

        const auto namesOf = [&](const QString& file) {
            RecordStore copy(&m_clock);
            // A copy that can't be opened gives "?", which no expected list contains, so the
            // comparison fails.
            return copy.open(path(file), QStringLiteral("c"), kPassword)
                       ? walk(copy)
                       : QStringList{QStringLiteral("?")};
        };
        QVERIFY(store.copyRecords(path(QStringLiteral("copy.qmv"))));
        QCOMPARE(namesOf(QStringLiteral("copy.qmv")), toList(kept));
        QVERIFY(store.copyRecordsContaining(path(QStringLiteral("found.qmv")), QStringLiteral("名"),
                                            QStringLiteral("I")));
        QStringList withI;
        for (const QString& name : kept) {
            if (name.startsWith(u'i'))
                withI << name;
        }
        QCOMPARE(namesOf(QStringLiteral("found.qmv")), withI);
        // 金 of the inserted records is 100, 101, …: the sort puts the first ten first.
        QVERIFY(store.sort(path(QStringLiteral("sorted.qmv")),
                           [](const RecordStore& s) { return -s.number(2); }));
        // The sort key is minus the amount, so the largest amount comes first: i35 with 134 down
        // to i1 with 100, then n10 with 10 down to n1 with 1.
        QStringList descending;
        for (int i = 35; i >= 1; --i) {
            if (QStringLiteral("i%1").arg(i) != deleted)
                descending << QStringLiteral("i%1").arg(i);
        }
        for (int i = 10; i >= 1; --i)
            descending << QStringLiteral("n%1").arg(i);
        QCOMPARE(namesOf(QStringLiteral("sorted.qmv")), descending);

        // The sorted copy takes a record between two others like its source.
        {
            RecordStore sorted(&m_clock);
            QVERIFY(
                sorted.open(path(QStringLiteral("sorted.qmv")), QStringLiteral("s"), kPassword));
            QVERIFY(sorted.insertRecord(2, {QStringLiteral("new")}));
            descending.insert(1, QStringLiteral("new"));
            QCOMPARE(walk(sorted), descending);
        }

        RecordStore target(&m_clock);
        std::vector<QString> targetModel;
        makeMixedTable(target, QStringLiteral("target.qmv"), &targetModel);
        QVERIFY(target.open(path(QStringLiteral("source.qmv")), QStringLiteral("src"), kPassword));
        // Opening the source made it the current table of this store; append adds to the current
        // one, so "t" has to be chosen again first.
        QVERIFY(target.setCurrent(QStringLiteral("t")));
        QVERIFY(target.append(QStringLiteral("src")));
        targetModel.insert(targetModel.end(), kept.begin(), kept.end());
        QCOMPARE(walk(target), toList(targetModel));
        // The list of numbers is built before the first insert. With 45 + 44 = 89 records its last
        // entry is 90, and by then the table has 91, so that record goes in near the end and not
        // after it.
        QVERIFY(insertAll(target, {1, 40, target.recordCount() + 1}, &targetModel,
                          QStringLiteral("a")));
        QCOMPARE(walk(target), toList(targetModel));
    }

    void recordsAddedFromValuesFollowTheLast()
    {
        RecordStore store(&m_clock);
        std::vector<QString> model;
        makeMixedTable(store, QStringLiteral("added.qmv"), &model);
        std::vector<QVector<QVariant>> records;
        for (int i = 1; i <= 300; ++i) {
            records.push_back({QStringLiteral("v%1").arg(i), double(i)});
            model.push_back(QStringLiteral("v%1").arg(i));
        }
        // Takes an index from 0, not a record number. It refers to records without copying them,
        // and both addRecords calls below use it.
        const auto recordAt = [&](qint64 i) { return records[size_t(i)]; };
        QVERIFY(store.addRecords(qint64(records.size()), recordAt));
        // After the batch the store stands on the last record added, as it does after a single
        // insert.
        QCOMPARE(store.recordNumber(), store.recordCount());
        QCOMPARE(store.text(1), QStringLiteral("v300"));
        QCOMPARE(walk(store), toList(model));
        QVERIFY(insertAll(store, {2, store.recordCount() + 1}, &model, QStringLiteral("a")));
        QCOMPARE(walk(store), toList(model));

        // Cancelled part-way, none of them is added.
        WorkRecord record;
        ScriptedWork work(record, {1, 256});
        store.watchProgress(&work);
        work.beginStep(QStringLiteral("添加"), qint64(records.size()),
                       WorkProgress::Cancel::Offered);
        QVERIFY(!store.addRecords(qint64(records.size()), recordAt));
        // The store holds a pointer to work, so it is detached before work goes out of scope.
        store.watchProgress(nullptr);
        // Shows that addRecords returned false because of the cancellation and not through some
        // other failure.
        QVERIFY(record.cancelled);
        QCOMPARE(walk(store), toList(model));
    }

    void rolledBackInsertsLeaveTheOrder()
    {
        RecordStore store(&m_clock);
        std::vector<QString> model;
        makeMixedTable(store, QStringLiteral("rollback.qmv"), &model);
        const std::vector<QString> before = model;
        // Round brackets matter here: sixty times the number 5, where braces would make a list of
        // 60 and 5.
        QVector<int> many(60, 5);
        {
            // Enough at one place for the keys to be written afresh inside the transaction.
            Transaction tx(store);
            // The inserts are recorded in a throwaway copy, because the rollback must bring the
            // store back to the untouched model.
            std::vector<QString> scratch = model;
            QVERIFY(insertAll(store, many, &scratch, QStringLiteral("t")));
            QVERIFY(store.goTo(3));
            QVERIFY(store.deleteRecord());
            // The block ends without a commit, so the inserts, the mark and the purge are all
            // undone together.
            QVERIFY(store.purge());
        }
        QCOMPARE(store.recordCount(), int(before.size()));
        QCOMPARE(walk(store), toList(before));
        QCOMPARE(walkBackwards(store), toList(before));

        // A rolled-back inner transaction inside a committed outer one.
        {
            Transaction outer(store);
            QVERIFY(insertAll(store, {2}, &model, QStringLiteral("o")));
            {
                Transaction inner(store);
                std::vector<QString> scratch = model;
                QVERIFY(insertAll(store, many, &scratch, QStringLiteral("t")));
            }
            // Read while the outer transaction is still open: o1 must be there, and none of the
            // inner sixty.
            QCOMPARE(walk(store), toList(model));
            // Inserting again right after the inner rollback shows that the store works from the
            // restored keys and not from those the inner transaction made.
            QVERIFY(insertAll(store, {5, 5}, &model, QStringLiteral("q")));
            QVERIFY(outer.commit());
        }
        QCOMPARE(walk(store), toList(model));
        RecordStore reopened(&m_clock);
        QVERIFY(reopened.open(path(QStringLiteral("rollback.qmv")), QStringLiteral("r"), kPassword,
                              Access::ReadOnly));
        QCOMPARE(walk(reopened), toList(model));
    }

    void olderTableIsUpgradedWhenOpenedForWriting()
    {
        const QString file = path(QStringLiteral("old.qmv"));
        const OldTable old{30, true};
        QVERIFY(old.write(file));
        QCOMPARE(formatVersion(file), QByteArray("1"));

        RecordStore store(&m_clock);
        QVERIFY2(store.open(file, QStringLiteral("t"), kPassword), qPrintable(store.lastError()));
        // Opening is enough to upgrade; nothing has been written through the store yet.
        QCOMPARE(formatVersion(file), QByteArray("2"));
        QVERIFY(old.matches(store));
        // The length is given because the value starts with a zero byte, where a C string would
        // end.
        QCOMPARE(store.sideValue(QStringLiteral("mark")), QByteArray("\x00\xff", 2));
        QCOMPARE(store.creationTime(), QDateTime(QDate(2011, 1, 2), QTime(3, 4, 5), Qt::UTC));
        QCOMPARE(store.integrityReport(), QStringLiteral("ok"));
        QVERIFY(!QFile::exists(file + QStringLiteral(".tmp")));

        QVERIFY(store.insertRecord(2, {QStringLiteral("new")}));
        // The new record took number 2, so the old record 2 is now 3 and the old record 30 is 31.
        QVERIFY(store.goTo(3));
        QCOMPARE(store.text(1), OldTable::name(2));
        QVERIFY(store.goTo(31));
        QCOMPARE(store.text(1), OldTable::name(30));
    }

    void olderTableReadOnlyIsLeftAsItIs()
    {
        const QString file = path(QStringLiteral("old-read.qmv"));
        const OldTable old{30, false};
        QVERIFY(old.write(file));
        const QByteArray before = fileHash(file);
        {
            // The block closes the store before the file is hashed, so anything written on closing
            // would show as well.
            RecordStore store(&m_clock);
            QVERIFY(store.open(file, QStringLiteral("t"), kPassword, Access::ReadOnly));
            QVERIFY(old.matches(store));
            // The list starts with r1 only if going to numbers directly also works in the older
            // layout.
            QVERIFY(walkBackwards(store).startsWith(OldTable::name(1)));
            // Copies from it are made in the current layout.
            QVERIFY(store.copyRecords(path(QStringLiteral("old-copy.qmv"))));
            QVERIFY(store.copyRecordsContaining(path(QStringLiteral("old-found.qmv")),
                                                QStringLiteral("名"), QStringLiteral("r2")));
        }
        QCOMPARE(fileHash(file), before);
        QCOMPARE(formatVersion(file), QByteArray("1"));

        RecordStore copy(&m_clock);
        QVERIFY(copy.open(path(QStringLiteral("old-copy.qmv")), QStringLiteral("c"), kPassword));
        QCOMPARE(formatVersion(path(QStringLiteral("old-copy.qmv"))), QByteArray("2"));
        QStringList kept;
        for (int record = 1; record <= 30; ++record) {
            if (!OldTable::deleted(record))
                kept << OldTable::name(record);
        }
        QCOMPARE(walk(copy), kept);
        // Opening a second table in the same store makes it the current one, so walk() now reads
        // the search result.
        QVERIFY(copy.open(path(QStringLiteral("old-found.qmv")), QStringLiteral("f"), kPassword));
        // r21 and r28 contain "r2" too, but are multiples of 7 and so marked deleted.
        QCOMPARE(
            walk(copy),
            QStringList({QStringLiteral("r2"), QStringLiteral("r20"), QStringLiteral("r22"),
                         QStringLiteral("r23"), QStringLiteral("r24"), QStringLiteral("r25"),
                         QStringLiteral("r26"), QStringLiteral("r27"), QStringLiteral("r29")}));
    }

    void killedUpgradeLeavesTheOldTableUsable()
    {
        const QString pristine = path(QStringLiteral("pristine.qmv"));
        const QString file = path(QStringLiteral("upgrading.qmv"));
        const OldTable old{1500, true};
        QVERIFY(old.write(pristine));
        // The file is written once and its bytes are kept, so that each round starts from exactly
        // the same table.
        const QByteArray bytes = readBytes(pristine);

        // How long an upgrade takes here, to aim the kills across it.
        writeBytes(file, bytes);
        QElapsedTimer timer;
        timer.start();
        {
            RecordStore store;
            QVERIFY(store.open(file, QStringLiteral("t"), kPassword));
        }
        // In microseconds, the unit usleep takes. The added 1 keeps the bound passed to the random
        // generator above zero.
        const quint32 span = quint32(timer.nsecsElapsed() / 1000) + 1;

        QRandomGenerator random(20120305);
        int upgraded = 0;
        for (int round = 1; round <= 6; ++round) {
            writeBytes(file, bytes);
            KilledWriter writer([&](int progress) { upgradeOnce(file, progress); });
            QVERIFY(writer.started());
            // The child reports right before it opens the table, so the delay is counted from
            // there and not from the start of the process.
            QVERIFY(writer.awaitReports(1));
            // Delays run from 0 to just under 1.25 times the measured span: with a span of 8000
            // they reach 9999. That spreads the kills over the upgrade and a little past its end.
            usleep(useconds_t(random.bounded(span + span / 4)));
            QVERIFY2(writer.kill() >= 0, "the child stopped by itself");

            RecordStore store;
            // Read-only first, since opening for writing would upgrade the file and hide the state
            // the kill left. Either version is accepted, as long as every record matches.
            QVERIFY2(store.open(file, QStringLiteral("t"), kPassword, Access::ReadOnly),
                     qPrintable(store.lastError()));
            upgraded += formatVersion(file) == "2" ? 1 : 0;
            QVERIFY2(old.matches(store), qPrintable(QStringLiteral("round %1").arg(round)));
            store.closeAll();
            // Opening for writing now has to finish the job: an interrupted upgrade is made again,
            // and a completed one is taken as it is.
            QVERIFY2(store.open(file, QStringLiteral("t"), kPassword),
                     qPrintable(store.lastError()));
            QVERIFY(old.matches(store));
            QCOMPARE(store.sideValue(QStringLiteral("mark")), QByteArray("\x00\xff", 2));
            QCOMPARE(store.integrityReport(), QStringLiteral("ok"));
        }
        // Reported, not checked: where the kills land depends on the speed of the machine.
        qInfo("%d of 6 kills came after the upgrade", upgraded);
    }
};

QTEST_GUILESS_MAIN(TestRecordOrder)
#include "test_record_order.moc"
