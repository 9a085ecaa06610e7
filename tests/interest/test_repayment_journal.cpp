/*
 * Checks the bytes of a journal entry, how entries are appended to the text file, and how an entry
 * recorded as pending in the ledger reaches that file exactly once. An entry is built first,
 * recorded as pending inside a transaction, and later written by appendPending(), which may run
 * after a stop at any point in between. The tests imitate such a stop by rewriting the journal
 * file between the two calls. Comparisons are made on raw GBK bytes, so a change of encoding,
 * order or line ending shows up.
 */
#include "data/ledger.h"
#include "data/record_store.h"
#include "interest/pending_journal.h"
#include "interest/repayment_journal.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The source folder comes from the environment. If the variable is unset, QDir falls back to the
// current directory, and the fixture is then looked for below that.
QString fixturePath(const QString& name)
{
    return QDir(qEnvironmentVariable("TALIBORN_TEST_SOURCE_DIR"))
        .filePath(QStringLiteral("tests/interest/fixtures/") + name);
}

// Date and name are fixed and the principal is empty, so two entries differ only in their interest
// amount, and equal amounts give identical bytes.
QByteArray entryOf(const QString& interest)
{
    return journal::entryBytes(QDate(2012, 3, 5), QStringLiteral("张三"), QString(), interest);
}

// Records entry as pending in the ledger of dir the way a posting does, in a transaction of its
// own, and appends nothing.
void recordPending(RecordStore& store, const QString& journalPath, const QByteArray& entry)
{
    Transaction transaction(store);
    QVERIFY(journal::recordPending(store, journalPath, entry));
    QVERIFY(transaction.commit());
}

} // namespace

class TestRepaymentJournal : public QObject
{
    Q_OBJECT

private slots:
    void entryBytes_data();
    void entryBytes();
    void appendsToTheJournal();
    void createsAMissingJournal();
    void pendingEntryIsAppendedOnce_data();
    void pendingEntryIsAppendedOnce();
    void earlierPendingEntryIsKept_data();
    void earlierPendingEntryIsKept();
};

void TestRepaymentJournal::entryBytes_data()
{
    QTest::addColumn<QString>("principal");
    QTest::addColumn<QString>("interest");
    QTest::addColumn<QByteArray>("expected");

    // CR LF, "2012年3月5日张三" in GBK, then the entry's own words.
    const QByteArray start = QByteArray::fromHex("0d0a32303132c4ea33d4c235c8d5d5c5c8fd");
    // The expected words are spelled out as bytes so that the test does not rely on the same GBK
    // conversion it is checking.
    const QByteArray payInterest = QByteArray::fromHex("bbb9c0fbcfa2");  // 还利息
    const QByteArray payPrincipal = QByteArray::fromHex("bbb9b1bebdf0"); // 还本金
    const QByteArray yuan = QByteArray::fromHex("d4aa");                 // 元

    QTest::newRow("principal only") << "2000"
                                    << "" << start + payPrincipal + "2000" + yuan;
    QTest::newRow("interest only") << ""
                                   << "150" << start + payInterest + "150" + yuan;
    // Interest comes first, then "; " and the principal. The second part does not repeat the date
    // and the name.
    QTest::newRow("interest continued by principal")
        << "2000"
        << "150" << start + payInterest + "150" + yuan + "; " + payPrincipal + "2000" + yuan;
    // The full-width digit is two GBK bytes, a3 b2, and the space after the zero is kept. The
    // literal is split because a hex escape takes in every hex digit that follows: "\xb20" would
    // be read as one escape.
    QTest::newRow("texts kept as typed, full-width digits too") << QStringLiteral("２0 ") << ""
                                                                << start + payPrincipal +
                                                                       "\xa3\xb2"
                                                                       "0 " +
                                                                       yuan;
    // Without an amount the result is completely empty; not even the line break, date and name are
    // produced.
    QTest::newRow("no money, no entry") << ""
                                        << "" << QByteArray();
}

void TestRepaymentJournal::entryBytes()
{
    QFETCH(QString, principal);
    QFETCH(QString, interest);
    QTEST(journal::entryBytes(QDate(2012, 3, 5), QStringLiteral("张三"), principal, interest),
          "expected");
}

void TestRepaymentJournal::appendsToTheJournal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("liushui.txt"));
    // An empty file is written first so that this test covers an existing journal;
    // createsAMissingJournal() covers the other case.
    writeBytes(path, QByteArray()); // created empty at start-up

    QVERIFY(
        journal::append(path, journal::entryBytes(QDate(2012, 3, 5), QStringLiteral("张三"),
                                                  QStringLiteral("2000"), QStringLiteral("150"))));
    // The second entry differs in date, length of name and kind of digits. No separator is passed,
    // since each entry brings its own CR LF at the front.
    QVERIFY(
        journal::append(path, journal::entryBytes(QDate(2012, 12, 31), QStringLiteral("欧阳李四"),
                                                  QStringLiteral("３00.5"), QString())));

    const QByteArray expected = readBytes(fixturePath(QStringLiteral("journal_two_entries.txt")));
    // Makes sure the fixture has content, so that two empty byte arrays cannot pass as equal.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(readBytes(path), expected);
}

void TestRepaymentJournal::createsAMissingJournal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("liushui.txt"));
    const QByteArray entry = journal::entryBytes(QDate(2012, 3, 5), QStringLiteral("张三"),
                                                 QStringLiteral("1"), QString());
    QString error;
    QVERIFY2(journal::append(path, entry, &error), qPrintable(error));
    // The first entry of a new file also keeps its leading CR LF, so such a journal begins with an
    // empty line.
    QCOMPARE(readBytes(path), entry);

    // A missing file is created but a missing folder is not: append() then returns false and fills
    // in the error text.
    QVERIFY(!journal::append(dir.filePath(QStringLiteral("no/such/folder/liushui.txt")), entry,
                             &error));
    QVERIFY(!error.isEmpty());
}

void TestRepaymentJournal::pendingEntryIsAppendedOnce_data()
{
    QTest::addColumn<QByteArray>("atPosting"); // the journal when the entry was recorded
    QTest::addColumn<QByteArray>("atStart");   // the journal the next start finds
    QTest::addColumn<QByteArray>("expected");

    const QByteArray old = entryOf(QStringLiteral("80"));
    const QByteArray entry = entryOf(QStringLiteral("150"));
    // The two entries are for 80 and 150. With the journal unchanged since the recording, the
    // entry is still owed and is appended.
    QTest::newRow("stopped before the append") << old << old << old + entry;
    QTest::newRow("stopped after the append, before the clear")
        << old << old + entry << old + entry;
    // The next start finds old + entry here, just as in the row above, yet the entry must be
    // appended this time. Only the journal at posting differs, so looking at the end of the file
    // is not enough to decide.
    QTest::newRow("the same entry just before it, stopped before the append")
        << old + entry << old + entry << old + entry + entry;
    QTest::newRow("the same entry just before it, stopped after the append")
        << old + entry << old + entry + entry << old + entry + entry;
    // A journal shorter than it was at posting still receives the pending entry; the old content
    // is not restored.
    QTest::newRow("journal found empty") << old << QByteArray() << entry;
}

void TestRepaymentJournal::pendingEntryIsAppendedOnce()
{
    QFETCH(QByteArray, atPosting);
    QFETCH(QByteArray, atStart);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("liushui.txt"));
    RecordStore store;
    QVERIFY(ledger::openOrCreate(store, dir.path()));
    // The order matters: the journal must hold atPosting while the entry is recorded, because
    // recordPending() is given the path and the outcome depends on that state. Only then is the
    // file replaced by what the next start finds.
    writeBytes(path, atPosting);
    recordPending(store, path, entryOf(QStringLiteral("150")));
    writeBytes(path, atStart);

    QString error;
    QVERIFY2(journal::appendPending(store, path, &error), qPrintable(error));
    QTEST(readBytes(path), "expected");
    // A second call succeeds and changes nothing, so it can be repeated at each start.
    QVERIFY(journal::appendPending(store, path)); // nothing pending any more
    QTEST(readBytes(path), "expected");
}

void TestRepaymentJournal::earlierPendingEntryIsKept_data()
{
    // Both rows expect the same file. In the first the earlier entry exists only as pending and
    // must not be lost; in the second it is already in the journal and must not be written twice.
    QTest::addColumn<bool>("earlierAppended");
    QTest::newRow("earlier entry never appended") << false;
    QTest::newRow("earlier entry appended, not cleared") << true;
}

void TestRepaymentJournal::earlierPendingEntryIsKept()
{
    QFETCH(bool, earlierAppended);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("liushui.txt"));
    RecordStore store;
    QVERIFY(ledger::openOrCreate(store, dir.path()));
    const QByteArray old = entryOf(QStringLiteral("80"));
    const QByteArray earlier = entryOf(QStringLiteral("90"));
    const QByteArray entry = entryOf(QStringLiteral("150"));
    writeBytes(path, old);
    recordPending(store, path, earlier);
    if (earlierAppended)
        QVERIFY(journal::append(path, earlier));

    // A new entry is recorded while the earlier one has not been cleared. Afterwards 90 must stand
    // before 150, each once, in the order of posting.
    recordPending(store, path, entry);
    QVERIFY(journal::appendPending(store, path));
    QCOMPARE(readBytes(path), old + earlier + entry);
}

// No widgets are used, so the guiless main with a QCoreApplication is enough and the test needs no
// display.
QTEST_GUILESS_MAIN(TestRepaymentJournal)
#include "test_repayment_journal.moc"
