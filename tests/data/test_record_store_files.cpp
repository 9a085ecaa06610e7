// A table file as a whole: passwords, images in memory, bad and damaged files, places that
// cannot be written.
#include "platform/backup_cipher.h"
#include "tests/data/record_store_fixture.h"
#include "tests/support/damaged_file.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Runs RecordStore against real table files and checks both what the store reports and what is
// left on the disk. Slots that need a file in an exact state make it below the store, through raw
// keyed connections, byte edits or the backup cipher, and then give the path back to the store.
// The store that made a file is closed or destroyed before the file is changed by other means.
// Where a refusal must leave a file alone, a hash taken beforehand is compared with one taken
// after the store is closed again.
class TestRecordStoreFiles : public RecordStoreFixture
{
    Q_OBJECT

    static sqlite3* keyedConnection(const QString& file, int pageSize)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // The key is passed as bytes with a length. The returned connection belongs to the caller,
        // who has to close it.
        const QByteArray key = kPassword.toUtf8();
        sqlite3_key(db, key.constData(), int(key.size()));
        // SQLCipher reads no page until the first statement needs one, so the page size has to be
        // given after the key and before that statement. With a size other than the file's own,
        // the first page does not decipher.
        sqlite_util::exec(db, "PRAGMA cipher_page_size = " + QByteArray::number(pageSize));
        return db;
    }

    // Gives 0 when the file does not open with kPassword, which matches no page size, so the
    // caller's comparison fails. sqlite3_close_v2 does nothing on a null handle, so both outcomes
    // share the one close. The size is not passed to openConnection, which has to find it out from
    // the file.
    static int pageSizeOf(const QString& file)
    {
        QString error;
        sqlite3* db = sqlite_util::openConnection(file, kPassword, &error);
        const int size = db ? sqlite_util::pageSize(db) : 0;
        sqlite3_close_v2(db);
        return size;
    }

    // Writes the table at source to target in 1 KiB pages.
    static void writeInOldPages(const QString& source, const QString& target)
    {
        // The source must already be in the current page size, because this connection is told to
        // read it so.
        sqlite3* db = keyedConnection(source, sqlite_util::kCipherPageSize);
        QString error;
        const QByteArray key = kPassword.toUtf8();
        // Path and key go into the statement as quoted literals, so neither may contain a single
        // quote.
        QVERIFY2(sqlite_util::exec(db,
                                   "ATTACH DATABASE '" + QFile::encodeName(target) +
                                       "' AS old KEY '" + key + "'",
                                   &error),
                 qPrintable(error));
        QVERIFY(sqlite_util::exec(db, "PRAGMA old.cipher_page_size = 1024"));
        // The export rebuilds schema and rows page by page in the attached file, which is how the
        // size changes; copying the file would keep it. A failed check returns from this helper
        // only, and the calling slot goes on to its own checks.
        QVERIFY2(sqlite_util::exec(db, "SELECT sqlcipher_export('old')", &error),
                 qPrintable(error));
        sqlite3_close_v2(db);
    }

private slots:
    // Qt Test runs this slot first and skips the tests when it fails, so none of them works in a
    // directory that was never made.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void passwords()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("pw.qmv"));
        store.closeAll();
        const QString file = path(QStringLiteral("pw.qmv"));
        QVERIFY(RecordStore::isEncrypted(file));
        const QByteArray before = fileHash(file);
        // A wrong password and a missing one are both refused with a reason, and the hash shows
        // that neither attempt wrote to the file.
        QVERIFY(!store.open(file, QStringLiteral("t"), QStringLiteral("1234567")));
        QVERIFY(!store.open(file, QStringLiteral("t")));
        QVERIFY(!store.lastError().isEmpty());
        QCOMPARE(fileHash(file), before);

        QVERIFY(store.open(file, QStringLiteral("t"), kPassword));
        QVERIFY(store.goTo(4));
        // Removing the password keeps the table open and the position where it was: record 4 is
        // current before and after, and its field 1 still reads as the fourth name.
        QVERIFY(store.setPassword(QString()));
        QCOMPARE(store.recordNumber(), 4);
        QCOMPARE(store.text(1), QStringLiteral("丁"));
        QVERIFY(!RecordStore::isEncrypted(file));
        QVERIFY(store.setPassword(QStringLiteral("0000001")));
        store.closeAll();
        QVERIFY(RecordStore::isEncrypted(file));
        // The former password has to stop working once another is set, or the change would protect
        // nothing.
        QVERIFY(!store.open(file, QStringLiteral("t"), kPassword));
        QVERIFY(store.open(file, QStringLiteral("t"), QStringLiteral("0000001")));
        QCOMPARE(store.recordCount(), 5);
        // The creation time survives both password changes. The comparison holds only while
        // m_clock gives the same time as when makeFive ran.
        QCOMPARE(store.creationTime(), m_clock.now());

        // A table without password travels in a backup in the cipher's form, which carries no
        // table password either; deciphered it opens again.
        QVERIFY(store.setPassword(QString()));
        store.closeAll();
        QVERIFY(encipherFile(file, QStringLiteral("4682")));
        QVERIFY(!RecordStore::isEncrypted(file));
        // isEncrypted is false for a file in the backup cipher's form as well, so false does not
        // mean that the file opens without a password.
        QVERIFY(!store.open(file, QStringLiteral("t")));
        QVERIFY(decipherFile(file, QStringLiteral("4682")));
        QVERIFY(store.open(file, QStringLiteral("t")));
        QCOMPARE(store.recordCount(), 5);
    }

    // Every connection runs the engine alike: commits through a journal that reaches the disk, so
    // that a kill leaves a whole state; scratch rows kept in memory, never in an unkeyed file;
    // records checked against their pages; the usual cache. A file opened with its key and a
    // table read from a backup's image in memory are asked alike.
    void connectionsHaveTheChosenSettings()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("settings.qmv"));
        store.closeAll();
        const QString file = path(QStringLiteral("settings.qmv"));
        const auto settingsOf = [](sqlite3* db) {
            QStringList values;
            for (const char* pragma :
                 {"journal_mode", "synchronous", "temp_store", "cell_size_check", "cache_size"}) {
                sqlite_util::Statement stmt;
                values << (stmt.prepare(db, QByteArray("PRAGMA main.") + pragma) &&
                                   sqlite3_step(stmt.get()) == SQLITE_ROW
                               ? sqlite_util::columnText(stmt.get(), 0)
                               : QStringLiteral("?"));
            }
            return values;
        };
        const QStringList chosen = {QStringLiteral("delete"), QStringLiteral("2"),
                                    QStringLiteral("2"), QStringLiteral("1"),
                                    QString::number(-sqlite_util::kUsualCacheKb)};
        QString error;
        sqlite3* keyed = sqlite_util::openConnection(file, kPassword, &error);
        QVERIFY2(keyed, qPrintable(error));
        QCOMPARE(settingsOf(keyed), chosen);
        sqlite3_close_v2(keyed);
        // The store is closed here, so tableImage works from the path and password alone, without
        // an open table.
        const std::optional<QByteArray> image = store.tableImage(file, kPassword);
        QVERIFY(image);
        const sqlite_util::ImageConnection fromImage(*image);
        QVERIFY2(fromImage.db(), qPrintable(fromImage.error()));
        QCOMPARE(settingsOf(fromImage.db()), chosen);
    }

    // Takes a table out as an unkeyed image and writes it back under another password, then
    // compares fields, records and side value with what was put in.
    void tableImageRoundTrips()
    {
        // A directory of its own keeps files of other slots out of the listing checked below.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("img.qmv"));
        RecordStore store(&m_clock);
        QVERIFY(store.create(file, sampleFields(), kPassword));
        QVERIFY(store.open(file, QStringLiteral("t"), kPassword));
        // The length is given because the first byte is zero: without it the array would end there
        // and be empty.
        const QByteArray photo("\x00\xff\x10jpeg", 7);
        QVERIFY(store.addRecord({QStringLiteral("甲"), 50.0}));
        // Fills all eight fields. The integer is larger than 32 bits can hold, so a narrowing on
        // the way through the image would show.
        QVERIFY(store.addRecord({QStringLiteral("乙"), 40.0, naiveTime(2011, 2, 3),
                                 qint64(101001000123), 5.1, 9, QStringLiteral("原贷金额：5元"),
                                 photo}));
        QVERIFY(store.setSideValue(QStringLiteral("k"), QByteArray("v")));
        // A change in progress on the open table is not part of the image.
        QVERIFY(store.begin());
        QVERIFY(store.addRecord({QStringLiteral("丙")}));

        // The image holds the last committed state even while the same store has a transaction
        // open on that file: the third name must be missing from the copy made below.
        const std::optional<QByteArray> image = store.tableImage(file, kPassword);
        QVERIFY2(image, qPrintable(store.lastError()));
        // An unkeyed SQLite file begins with these 16 bytes, the last of them zero. The image is
        // therefore readable by anyone who has it, unlike the file it came from.
        QVERIFY(image->startsWith(QByteArray("SQLite format 3\0", 16)));
        // Ends the transaction before the directory is listed, since its journal would count as a
        // second file beside the table.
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
        // The store numbers fields from 1 and the list from 0, so i = 0 compares fieldDef(1) with
        // the first sample field.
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
        // Unlike the copy above, this target already exists and is replaced. The store was closed
        // first, so it holds no connection to the old file.
        QVERIFY(store.writeTableFromImage(file, *plain, kPassword));
        QVERIFY(store.open(file, QStringLiteral("t"), kPassword));
        QCOMPARE(store.recordCount(), 2);
    }

    // Tables written in the engine's 1 KiB pages, as every table was before, are read as they
    // are, a write they were interrupted in is rolled back in their own page size, and they are
    // rewritten in the new page size the first time they are opened for writing.
    void tablesInTheOldPageSize()
    {
        RecordStore store(&m_clock);
        makeFive(store, QStringLiteral("new-pages.qmv"));
        QVERIFY(store.setSideValue(QStringLiteral("k"), QByteArray("v")));
        QVERIFY(store.goTo(3));
        // Deleting only marks the record: all five names are still listed afterwards, and record 3
        // has to keep its mark through the rewrite.
        QVERIFY(store.deleteRecord());
        store.closeAll();
        const QStringList five = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                                  QStringLiteral("丁"), QStringLiteral("戊")};
        QCOMPARE(pageSizeOf(path(QStringLiteral("new-pages.qmv"))), sqlite_util::kCipherPageSize);

        const QString old = path(QStringLiteral("old-pages.qmv"));
        writeInOldPages(path(QStringLiteral("new-pages.qmv")), old);
        QCOMPARE(pageSizeOf(old), sqlite_util::kLegacyCipherPageSize);

        // An interrupted write: the changed pages are in the file, their originals in the journal.
        const QString torn = path(QStringLiteral("torn-old-pages.qmv"));
        {
            sqlite3* db = keyedConnection(old, sqlite_util::kLegacyCipherPageSize);
            // Ten pages of 1 KiB hold about 10 KiB, so the changes below cannot all wait in memory
            // and the engine has to write pages into the file before any commit.
            QVERIFY(sqlite_util::exec(db, "PRAGMA cache_size = 10"));
            QVERIFY(sqlite_util::exec(db, "BEGIN"));
            // Changes existing pages first, so that the journal holds originals which the rollback
            // has to bring back; a lost rollback would show as an x before each name.
            QVERIFY(sqlite_util::exec(db, "UPDATE tb_records SET c1 = 'x' || c1"));
            // 400 rows of 900 random bytes come to 360,000 bytes, far more than the cache set
            // above holds.
            QVERIFY(sqlite_util::exec(
                db, "CREATE TABLE spill AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                    "FROM n WHERE i < 400) SELECT randomblob(900) FROM n"));
            QVERIFY(QFile::exists(old + QStringLiteral("-journal")));
            // File and journal are copied while the transaction is still open, which is the state
            // a kill would leave. The journal must keep the name of its table plus "-journal", or
            // the engine would not find it when the copy is opened.
            QVERIFY(QFile::copy(old, torn));
            QVERIFY(
                QFile::copy(old + QStringLiteral("-journal"), torn + QStringLiteral("-journal")));
            // Puts the source file back as it was, since the loop below uses it as the undamaged
            // case.
            QVERIFY(sqlite_util::exec(db, "ROLLBACK"));
            sqlite3_close_v2(db);
        }
        // The copy is larger by the spilled rows, which proves that uncommitted pages really
        // reached it.
        QVERIFY(readBytes(torn).size() > readBytes(old).size());

        for (const QString& file : {old, torn}) {
            const QByteArray before = fileHash(file);
            // A read-only open must still undo the interrupted write, because without that the
            // names of the torn table would be wrong.
            QVERIFY2(store.open(file, QStringLiteral("r"), kPassword, Access::ReadOnly),
                     qPrintable(store.lastError()));
            QCOMPARE(names(store), five);
            QVERIFY(store.goTo(3));
            QVERIFY(store.isDeleted());
            QCOMPARE(store.integrityReport(), QStringLiteral("ok"));
            store.closeAll();
            QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
            // The torn table is left out because playing back its journal does change the file.
            if (file == old)
                QCOMPARE(fileHash(file), before);
            QCOMPARE(pageSizeOf(file), sqlite_util::kLegacyCipherPageSize);

            // Opening for writing is what rewrites the file, so the new page size is already there
            // before any record is changed.
            QVERIFY2(store.open(file, QStringLiteral("w"), kPassword),
                     qPrintable(store.lastError()));
            QCOMPARE(pageSizeOf(file), sqlite_util::kCipherPageSize);
            QVERIFY(opensWithPassphrase(file, kPassword));
            QCOMPARE(names(store), five);
            QVERIFY(store.goTo(3));
            QVERIFY(store.isDeleted());
            QCOMPARE(store.sideValue(QStringLiteral("k")), QByteArray("v"));
            QCOMPARE(store.creationTime(), m_clock.now());
            QCOMPARE(store.integrityReport(), QStringLiteral("ok"));
            QVERIFY(store.addRecord({QStringLiteral("己"), 1.0}));
            store.closeAll();
        }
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
        // The kind is part of the name, so each row works on a file of its own.
        const QString file = path(QStringLiteral("bad-%1.qmv").arg(kind));
        {
            RecordStore maker(&m_clock);
            makeFive(maker, QStringLiteral("bad-%1.qmv").arg(kind));
            // The extra records make the table large enough that cutting it in half, or damaging
            // it near its end, touches pages with records.
            for (int i = 0; i < 400; ++i)
                QVERIFY(maker.addRecord({QStringLiteral("人"), double(i)}));
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Reading leaves the position at the end of the file, so the branches that write have to
        // seek first.
        const QByteArray whole = f.readAll();
        if (kind == QLatin1String("missing")) {
            f.remove();
        } else if (kind == QLatin1String("random")) {
            f.seek(0);
            QByteArray noise(4096, '\0');
            // A fixed formula gives the same bytes on every run: 0, 138, 25 and so on. The largest
            // product, 4095 * 7919 = 32,428,305, fits an int.
            for (int i = 0; i < noise.size(); ++i)
                noise[i] = char((i * 7919) % 251);
            f.write(noise);
            f.resize(noise.size());
        } else if (kind == QLatin1String("truncated")) {
            f.resize(whole.size() / 2);
        } else if (kind == QLatin1String("damaged")) {
            // SQLCipher authenticates each page as a whole, so 100 changed bytes are enough to
            // make the page they fall in unreadable.
            f.seek(whole.size() - 2000);
            f.write(QByteArray(100, 'x'));
        } else {
            // SQLite itself takes a file of no bytes for a new, empty database, so the refusal has
            // to come from the store.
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
            // Every record was made with a name in field 1, so on a whole file the count of names
            // read equals the record count; a walk that ends early gives fewer.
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
            // One transaction around the 2000 records means one commit instead of one for each
            // record.
            Transaction adding(maker);
            // i % 3 gives 0, 1, 2 in turn, so 667 of the added records have 0 in field 2, spread
            // over the whole table. Marking them later has to pass the damaged page in the middle.
            for (int i = 0; i < 2000; ++i)
                QVERIFY(maker.addRecord({QStringLiteral("人"), double(i % 3)}));
            QVERIFY(adding.commit());
            // Passing here shows that the later failure comes from the damage and not from the way
            // the table was made.
            QVERIFY(maker.checkWhole());
        }
        QVERIFY(damageMiddlePage(file));
        const QByteArray before = fileHash(file);

        RecordStore store(&m_clock);
        // Opening succeeds because it does not read the damaged page, which is why a separate
        // check is needed.
        QVERIFY2(store.open(file, QStringLiteral("t"), kPassword), qPrintable(store.lastError()));
        QVERIFY(!store.checkWhole());
        const QString found = store.lastError();
        // "not an error" is SQLite's text for success. Finding it would mean that the message was
        // fetched after the failing result had been replaced.
        QVERIFY2(!found.isEmpty() && !found.contains(QLatin1String("not an error")),
                 qPrintable(found));
        QString reason;
        {
            Transaction carryOver(store);
            QVERIFY(carryOver.isOpen());
            // The purge runs only when marking succeeded, so either of the two may be the one that
            // meets the page, but one of them has to fail.
            QVERIFY(!store.markDeletedWhereNear(2, 0.0, 1e-7) || !store.purge());
            reason = store.lastError();
        }
        QVERIFY2(reason.contains(QStringLiteral("损坏")), qPrintable(reason));
        // The transaction was never committed and is rolled back at the end of its block; the
        // reason must still be there afterwards.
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
        // The failed copy leaves the open table in place, still with its five records.
        QVERIFY(!store.copyRecords(path(QStringLiteral("plainfile/y.qmv"))));
        QCOMPARE(store.recordCount(), 5);
        // The file's permissions are left as they are, so the refusals below have to come from the
        // access mode alone.
        QVERIFY(store.open(path(QStringLiteral("w.qmv")), QStringLiteral("ro"), kPassword,
                           Access::ReadOnly));
        QVERIFY(!store.write(1, QStringLiteral("x")));
        QVERIFY(!store.addBlankRecord());
    }
};

QTEST_GUILESS_MAIN(TestRecordStoreFiles)
#include "test_record_store_files.moc"
