/*
 * Calls loannotes::writeNote directly, without its window, and checks everything one call may
 * touch: the loan's notes, its follow-up date, the stamp in the header record, the trail and the
 * messages. The fixture leaves the store standing on its only loan, record 2, and the call works
 * on that loan. The table covers accepted and turned-down input; a separate test reopens the
 * ledger read-only. In both, a call either stores all it was given or leaves notes, date and stamp
 * as they were.
 */
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "maintenance/loan_notes.h"
#include "tests/support/empty_ledger.h"

#include <QTest>

namespace {

// Ends in a line break, so new text can be joined straight on. It also shows the stored form of a
// note: text, three spaces, the day, then "\r\n".
const QString kOldNotes = QStringLiteral("借款人外出务工   2008年3月1日\r\n");
// A week before the fixture's clock, so a renewed stamp cannot be mistaken for the old one.
const QDateTime kEarlierStamp = naiveTime(2008, 8, 1, 16);

// A ledger with one loan that already has a note, standing on it, on 8 August 2008.
struct NotesFixture : EmptyLedger
{
    NotesFixture()
    {
        clock.set(naiveTime(2008, 8, 8, 10, 30));
        QVERIFY(ledger::stampHeader(store, kEarlierStamp));
        addLoan({{ledger::名, QStringLiteral("张三")}, {ledger::笔记, kOldNotes}});
    }

    // The stamp is a field of the header record, so reading it moves the store. It returns to
    // record 2 whatever the position was before; check the position left by writeNote before
    // calling this.
    QDateTime headerStamp()
    {
        store.goTo(ledger::kHeaderRecord);
        const QDateTime stamp = store.dateTime(ledger::本息日);
        store.goTo(2);
        return stamp;
    }
};

} // namespace

class TestLoanNotes : public QObject
{
    Q_OBJECT

private slots:
    void write_data();
    void write();
    void refusedWriteStoresNothing();
};

void TestLoanNotes::write_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("followUp");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("appended");
    QTest::addColumn<QDate>("reminder"); // null: 约 left unset

    const int written = int(loannotes::WriteOutcome::Written);
    QTest::newRow("entry") << QStringLiteral("已走访") << QString() << written
                           << QStringLiteral("已走访   2008年8月8日\r\n") << QDate();
    // A date without text counts as written: the notes stay as they are and the date alone is
    // stored.
    QTest::newRow("follow-up date alone, check box unticked")
        << QString() << QStringLiteral("2008年9月1日") << written << QString() << QDate(2008, 9, 1);
    QTest::newRow("entry and date in the 20080808 form")
        << QStringLiteral("担保人同意继续担保") << QStringLiteral("20080915") << written
        << QStringLiteral("担保人同意继续担保   2008年8月8日\r\n") << QDate(2008, 9, 15);
    QTest::newRow("lines of an entry end like the memo's")
        << QStringLiteral("第一行\n第二行") << QString() << written
        << QStringLiteral("第一行\r\n第二行   2008年8月8日\r\n") << QDate();
    QTest::newRow("both boxes empty")
        << QString() << QString() << int(loannotes::WriteOutcome::Nothing) << QString() << QDate();
    // Spaces and line breaks alone count as empty in both boxes, so the result is the same as for
    // two empty ones.
    QTest::newRow("blanks only") << QStringLiteral(" \n ") << QStringLiteral("  ")
                                 << int(loannotes::WriteOutcome::Nothing) << QString() << QDate();
    QTest::newRow("unreadable date keeps the entry back too")
        << QStringLiteral("已走访") << QStringLiteral("2008年13月1日")
        << int(loannotes::WriteOutcome::BadDate) << QString() << QDate();
}

void TestLoanNotes::write()
{
    QFETCH(QString, entry);
    QFETCH(QString, followUp);
    QFETCH(int, outcome);
    QFETCH(QString, appended);
    QFETCH(QDate, reminder);
    NotesFixture f;

    QCOMPARE(int(loannotes::writeNote(f.session, entry, followUp)), outcome);

    QCOMPARE(f.store.recordNumber(), 2);
    QCOMPARE(f.store.text(ledger::笔记), kOldNotes + appended);
    // A day is stored as its midnight in UTC: 20080915 must come back as 15 September 2008, 00:00
    // UTC.
    if (reminder.isValid())
        QCOMPARE(f.store.dateTime(ledger::约), QDateTime(reminder, QTime(0, 0), Qt::UTC));
    else
        QVERIFY(isNoDate(f.store.dateTime(ledger::约)));
    const bool stored = outcome == int(loannotes::WriteOutcome::Written);
    QCOMPARE(f.headerStamp(), stored ? f.clock.now() : kEarlierStamp);
    // A note written is in the trail: the text added to the notes and the follow-up date.
    const std::vector<trail::Entry> entries = trail::loanTrail(f.store, f.store.recordId());
    QCOMPARE(entries.size(), size_t(stored ? 1 : 0));
    if (stored) {
        QCOMPARE(entries.front().command, QStringLiteral("写备忘录"));
        // Adds two truth values: entry and date together give 2 changes, either one alone gives 1.
        QCOMPARE(entries.front().changes.size(), size_t(!appended.isEmpty() + reminder.isValid()));
        // The notes come first among the changes, and the trail holds just the added text, not the
        // whole of the notes.
        if (!appended.isEmpty())
            QCOMPARE(entries.front().changes.front().after, appended);
    }
    // An unreadable date is the one outcome in the table with a message; having nothing to write
    // passes silently.
    const QStringList expectedMessages = outcome == int(loannotes::WriteOutcome::BadDate)
                                             ? QStringList{loannotes::kBadDate}
                                             : QStringList{};
    QCOMPARE(f.prompts.shownTexts(), expectedMessages);
}

// A ledger that cannot be written: neither the entry nor the date nor the stamp is kept.
void TestLoanNotes::refusedWriteStoresNothing()
{
    NotesFixture f;
    // The fixture needs a writable ledger to add its loan, so the read-only state is brought about
    // afterwards by closing and reopening.
    f.store.closeAll();
    QVERIFY(f.store.open(f.path(ledger::kFileName), ledger::kAlias, tablekeys::ledgerPassword(),
                         Access::ReadOnly));
    // The reopened table has to be put back on the loan, because writeNote works on the record the
    // store stands on.
    QVERIFY(f.store.goTo(2));

    QCOMPARE(
        loannotes::writeNote(f.session, QStringLiteral("已走访"), QStringLiteral("2008年9月1日")),
        loannotes::WriteOutcome::Failed);

    QCOMPARE(f.store.recordNumber(), 2);
    QCOMPARE(f.store.text(ledger::笔记), kOldNotes);
    QVERIFY(isNoDate(f.store.dateTime(ledger::约)));
    QCOMPARE(f.headerStamp(), kEarlierStamp);
    QCOMPARE(f.prompts.shown().size(), 1);
    // Compares the beginning only, so the message may carry further detail after the fixed text.
    QVERIFY(f.prompts.shown().at(0).text.startsWith(loannotes::kWriteFailed));
}

QTEST_GUILESS_MAIN(TestLoanNotes)
#include "test_loan_notes.moc"
