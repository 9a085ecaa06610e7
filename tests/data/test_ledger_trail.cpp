// The ledger's trail: entries written with the change they describe, loans known by an identity
// that survives inserts and deletes, values that read back exactly, ledgers that never had a
// trail, and kills that leave the trail and the ledger agreeing.
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/record_store.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "tests/support/killed_writer.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/session_fixture.h"

#include <QRandomGenerator>
#include <QTest>
#include <unistd.h>

namespace {

// The moment given to most entries, fixed so that expected texts can be written out.
const QDateTime kNow = naiveTime(2012, 3, 5, 9);

void makeLedger(SessionFixture& f, int loans)
{
    // Loan i lies at record kFirstLoan + i - 1, with the name 户i and the account 100 + i, so 户2
    // has account 102. The tests rely on both.
    QVERIFY(ledger::openOrCreate(f.store, f.dir.path()));
    QVector<Loan> list;
    for (int i = 1; i <= loans; ++i)
        list.append({QStringLiteral("户%1").arg(i), QStringLiteral("东村"), 100 + i, {}, {}});
    QVERIFY(addLoans(f.store, list));
}

// Changes the balance of the current loan to amount, with its trail entry, in one transaction.
bool changeBalance(RecordStore& store, double amount, const QDateTime& at)
{
    // The order is the point here. LoanChange notes the loan's values when it is made, so it must
    // come before the write; made after it, old and new would be equal. The chain stops at the
    // first step that fails, and a transaction that was not committed is rolled back by its
    // destructor, taking the balance and the entry with it.
    Transaction transaction(store);
    trail::LoanChange change(store, QStringLiteral("单笔修改"));
    return transaction.isOpen() && store.write(ledger::金, amount) && change.record(at) != 0 &&
           transaction.commit();
}

} // namespace

class TestLedgerTrail : public QObject
{
    Q_OBJECT

private slots:
    void entryListsTheFieldsThatChanged();
    void storedValuesReadBackExactly_data();
    void storedValuesReadBackExactly();
    void loanIsFoundAfterInsertsAndDeletes();
    void ledgerWithoutTrailReadsAndGetsOneAtItsFirstChange();
    void rolledBackChangeLeavesNoEntry();
    void killedChangesLeaveTrailAndLedgerAgreeing();
};

void TestLedgerTrail::entryListsTheFieldsThatChanged()
{
    SessionFixture f;
    makeLedger(f, 2);
    RecordStore& store = f.store;
    QVERIFY(store.goTo(ledger::kFirstLoan + 1));
    // Written before LoanChange is made, so these values are the starting point and do not appear
    // as changes.
    QVERIFY(store.modify({{ledger::金, 5000.0}, {ledger::备, QStringLiteral("原贷金额：5000元")}}));

    trail::LoanChange change(store, QStringLiteral("还本记帐"));
    // Several writes follow one LoanChange and must end up in one entry, which compares the loan
    // as it was at the start with the loan as it is at record().
    QVERIFY(store.modify({{ledger::金, 3000.0},
                          {ledger::b, 2000.0},
                          {ledger::本日, naiveTime(2012, 3, 5, 9, 30)},
                          {ledger::本息日, kNow},                 // kept as the entry's moment
                          {ledger::到, emptyDate()},              // before the never-set date
                          {ledger::名, QStringLiteral("户2")}})); // written but unchanged
    // Text added at the end of a memo is kept as Appended, holding just the added part; the
    // earlier text is not repeated.
    QVERIFY(store.appendMemo(ledger::备, {QStringLiteral("\r\n还本：2000元")}));
    QVERIFY(store.goTo(ledger::kFirstLoan)); // the entry finds its loan wherever the store is
    QVERIFY(change.record(kNow, QStringLiteral("还本2000元")) > 0);
    // Writing the entry must not move the store away from the record the caller was on.
    QCOMPARE(store.recordNumber(), ledger::kFirstLoan);

    QVERIFY(store.goTo(ledger::kFirstLoan + 1));
    // A trail is looked up by the loan's identity, not by its record number, which shifts with
    // inserts and deletes.
    const std::vector<trail::Entry> entries = trail::loanTrail(store, store.recordId());
    QCOMPARE(entries.size(), size_t(1));
    const trail::Entry& entry = entries.front();
    QCOMPARE(entry.at, kNow);
    QCOMPARE(entry.command, QStringLiteral("还本记帐"));
    QCOMPARE(entry.name, QStringLiteral("户2"));
    QCOMPARE(entry.account, QStringLiteral("102"));
    QCOMPARE(entry.note, QStringLiteral("还本2000元"));
    // Values are kept as text, a field never set as empty text. 9:30 on 5 March 2012 becomes
    // 20120305093000, while the empty date has no time and takes eight digits. The list is in a
    // different order from the writes above, and the comparison minds the order. 名 is missing
    // because it was written with the value it already had.
    const std::vector<trail::FieldChange> expected = {
        {ledger::金, trail::FieldChange::Value, QStringLiteral("5000"), QStringLiteral("3000")},
        {ledger::到, trail::FieldChange::Value, {}, QStringLiteral("01000101")},
        {ledger::b, trail::FieldChange::Value, {}, QStringLiteral("2000")},
        {ledger::备, trail::FieldChange::Appended, {}, QStringLiteral("\r\n还本：2000元")},
        {ledger::本日, trail::FieldChange::Value, {}, QStringLiteral("20120305093000")},
        {ledger::本息日, trail::FieldChange::Value, {}, QStringLiteral("20120305090000")},
    };
    QVERIFY(entry.changes == expected);
    // The neighbouring loan must not be given this loan's entry.
    QVERIFY(trail::loanTrail(f.store, store.recordId() - 1).empty());
}

void TestLedgerTrail::storedValuesReadBackExactly_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    // What a user is shown, which may be less than what is stored: the round trip has to be exact,
    // the shown text need not be.
    QTest::addColumn<QString>("shown");
    // 0.1 + 0.2 is 0.30000000000000004 as a double. The stored text must keep enough digits to
    // give back that very number, though 0.3 is shown.
    QTest::newRow("double that decimals do not hold")
        << int(ledger::金) << QVariant(0.1 + 0.2) << QStringLiteral("0.3");
    QTest::newRow("negative amount")
        << int(ledger::金) << QVariant(-12000.5) << QStringLiteral("-12,000.5");
    // A zero balance is shown as 0 but a zero rate as nothing, so shownValue has to go by the
    // field as well as the type.
    QTest::newRow("loan repaid in full") << int(ledger::金) << QVariant(0.0) << QStringLiteral("0");
    QTest::newRow("rate never given") << int(ledger::利率) << QVariant(0.0f) << QString();
    QTest::newRow("interest total")
        << int(ledger::息) << QVariant(1234567.0) << QStringLiteral("1,234,567");
    // Widened to a double, 5.1f is about 5.0999999; the shown text must not betray that.
    QTest::newRow("rate, a 32-bit real")
        << int(ledger::利率) << QVariant(5.1f) << QStringLiteral("5.1");
    QTest::newRow("day") << int(ledger::止) << QVariant(naiveTime(2012, 3, 5))
                         << QStringLiteral("2012年3月5日");
    // The time is left out of the shown text but must survive in the stored one.
    QTest::newRow("limitation date with its time of day")
        << int(ledger::时) << QVariant(naiveTime(2014, 3, 5, 8, 0, 5))
        << QStringLiteral("2014年3月5日");
    // Shown as nothing, like the date never set in the next row, yet each has to read back as its
    // own value.
    QTest::newRow("empty date") << int(ledger::到) << QVariant(emptyDate()) << QString();
    QTest::newRow("date never set") << int(ledger::保) << QVariant(neverSetDate()) << QString();
    // Nineteen digits are more than a double holds exactly, so the value must stay an integer all
    // the way. It is also shown without the commas that amounts get.
    QTest::newRow("account") << int(ledger::科) << QVariant(qint64(6228480012345678901))
                             << QStringLiteral("6228480012345678901");
    QTest::newRow("text") << int(ledger::址) << QVariant(QStringLiteral("东村 3组"))
                          << QStringLiteral("东村 3组");
}

void TestLedgerTrail::storedValuesReadBackExactly()
{
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    SessionFixture f;
    makeLedger(f, 1);
    RecordStore& store = f.store;
    QVERIFY(store.goTo(ledger::kFirstLoan));
    QVERIFY(store.write(field, value));
    // The value as the store returns it, not the one passed in, since the column may convert it on
    // the way.
    const QVariant wanted = store.read(field);
    const QString stored = trail::storedValue(store, field);
    // Clears the field first, so that the comparison cannot succeed on the value left from the
    // first write.
    QVERIFY(store.write(field, QVariant()));
    // The stored text does not say what it is; valueOf needs the field's type to turn it back.
    QVERIFY(store.write(field, trail::valueOf(store.fieldType(field), stored)));
    QCOMPARE(store.read(field), wanted);
    QCOMPARE(trail::shownValue(field, store.fieldType(field), stored), shown);
}

void TestLedgerTrail::loanIsFoundAfterInsertsAndDeletes()
{
    SessionFixture f;
    makeLedger(f, 4);
    RecordStore& store = f.store;
    QVERIFY(store.goTo(ledger::kFirstLoan + 2)); // 户3
    const qint64 loan = store.recordId();
    QVERIFY(changeBalance(store, 100.0, kNow));

    // A loan inserted before it, another deleted after it and one before it.
    QVERIFY(store.insertRecord(ledger::kFirstLoan, {QStringLiteral("新户")}));
    QVERIFY(store.goTo(ledger::kFirstLoan + 4) && store.deleteRecord());
    QVERIFY(store.goTo(ledger::kFirstLoan + 1) && store.deleteRecord());
    QVERIFY(store.purge());

    const int now = store.recordWithId(loan);
    QCOMPARE(now, ledger::kFirstLoan + 2);
    QVERIFY(store.goTo(now));
    QCOMPARE(store.text(ledger::名), QStringLiteral("户3"));
    QCOMPARE(store.recordId(), loan);
    // A minute later than the first change, so the order of the two entries is settled by their
    // times.
    QVERIFY(changeBalance(store, 200.0, kNow.addSecs(60)));
    const std::vector<trail::Entry> entries = trail::loanTrail(store, loan);
    QCOMPARE(entries.size(), size_t(2));
    QCOMPARE(entries.at(0).changes.at(0).after, QStringLiteral("200")); // newest first
    QCOMPARE(entries.at(1).changes.at(0).after, QStringLiteral("100"));
    // 0 stands for an identity that no record has.
    QCOMPARE(store.recordWithId(loan + 1), 0); // 户4, deleted

    // The deleted loan with the largest identity had a trail: a new loan must not take it over.
    QVERIFY(store.addRecord({QStringLiteral("末户")}));
    // The record just added is the current one, so this gives 末户 a trail.
    QVERIFY(changeBalance(store, 300.0, kNow.addSecs(120)));
    const qint64 last = store.recordId();
    // The delete is purged, so no record holds the largest identity any more. An identity chosen
    // as one more than the largest in the table would now be given out again, and 后来户 would
    // inherit the entries of 末户.
    QVERIFY(store.deleteRecord() && store.purge());
    QVERIFY(store.addRecord({QStringLiteral("后来户")}));
    QVERIFY(store.recordId() > last);
    QVERIFY(trail::loanTrail(store, store.recordId()).empty());
}

void TestLedgerTrail::ledgerWithoutTrailReadsAndGetsOneAtItsFirstChange()
{
    SessionFixture f;
    makeLedger(f, 1);
    // Lets the read-only store below open the file by itself.
    f.store.closeAll();
    const QString path = f.path(ledger::kFileName);

    RecordStore reader;
    QVERIFY(reader.open(path, ledger::kAlias, tablekeys::ledgerPassword(), Access::ReadOnly));
    QVERIFY(reader.goTo(ledger::kFirstLoan));
    QVERIFY(trail::loanTrail(reader, reader.recordId()).empty());
    QVERIFY(trail::trailBetween(reader, naiveTime(2000, 1, 1), naiveTime(2100, 1, 1)).empty());
    // A missing trail counts as an empty one, not as an error.
    QVERIFY(reader.lastError().isEmpty());
    // Read-only, it cannot be given a trail.
    QCOMPARE(trail::recordLedgerChange(reader, kNow, QStringLiteral("多笔修改"), {}, 1), 0);
    // Closed before the ledger is opened for writing.
    reader.closeAll();

    QVERIFY(ledger::open(f.store, f.dir.path()));
    QVERIFY(f.store.goTo(ledger::kFirstLoan));
    QVERIFY(changeBalance(f.store, 100.0, kNow));
    // An entry for the ledger as a whole, with a note, the number of loans touched and the fields
    // concerned, instead of old and new values of one loan.
    QVERIFY(trail::recordLedgerChange(f.store, kNow, QStringLiteral("新年结转"),
                                      QStringLiteral("结转"), 1, {ledger::b, ledger::x}) > 0);
    f.store.closeAll();

    QVERIFY(reader.open(path, ledger::kAlias, tablekeys::ledgerPassword(), Access::ReadOnly));
    QCOMPARE(reader.integrityReport(), QStringLiteral("ok"));
    // Both entries bear the moment kNow, so time alone cannot order them: the one written later
    // has to come first.
    const std::vector<trail::Entry> all =
        trail::trailBetween(reader, naiveTime(2012, 3, 5), naiveTime(2012, 3, 5, 23, 59, 59));
    QCOMPARE(all.size(), size_t(2));
    QCOMPARE(all.at(0).command, QStringLiteral("新年结转"));
    QCOMPARE(all.at(0).loans, 1);
    QCOMPARE(all.at(0).changes.size(), size_t(2));
    QCOMPARE(all.at(0).changes.at(1).kind, trail::FieldChange::Whole);
    QCOMPARE(all.at(1).command, QStringLiteral("单笔修改"));
    // The range starts at midnight of the following day and must not pick up entries of the 5th.
    QVERIFY(trail::trailBetween(reader, naiveTime(2012, 3, 6), naiveTime(2013, 1, 1)).empty());
}

void TestLedgerTrail::rolledBackChangeLeavesNoEntry()
{
    SessionFixture f;
    makeLedger(f, 1);
    RecordStore& store = f.store;
    QVERIFY(store.goTo(ledger::kFirstLoan));
    {
        Transaction transaction(store);
        trail::LoanChange change(store, QStringLiteral("单笔修改"));
        QVERIFY(store.write(ledger::金, 10.0));
        QVERIFY(change.record(kNow) > 0);
        // Inside the open transaction the entry can already be read, which shows that its absence
        // later is due to the rollback.
        QVERIFY(!trail::loanTrail(store, store.recordId()).empty());
    } // rolled back: the first entry also takes the trail's table back with it
    QCOMPARE(store.number(ledger::金), 0.0);
    QVERIFY(trail::loanTrail(store, store.recordId()).empty());
    // The trail's table has to be made a second time here. A store that went on believing it
    // exists after the rollback would fail at this change.
    QVERIFY(changeBalance(store, 20.0, kNow));
    QCOMPARE(trail::loanTrail(store, store.recordId()).size(), size_t(1));
}

// A child changes random loans' balances to the step number for ever, each change with its entry
// in one transaction, and is killed part-way. Each loan's balance must then be the value after of
// its newest entry, and the entries of all loans must be the steps done without a gap.
void TestLedgerTrail::killedChangesLeaveTrailAndLedgerAgreeing()
{
    constexpr int kLoans = 5;
    SessionFixture f;
    makeLedger(f, kLoans);
    // The child opens the ledger by itself, so it is closed here first and opened again only after
    // the kill.
    f.store.closeAll();
    // A fixed seed makes the number of reports to wait for the same in each run; the exact moment
    // of the kill still varies.
    QRandomGenerator random(20121214);
    for (int round = 0; round < 8; ++round) {
        // Runs in the child. It leaves through _exit, which skips destructors and exit handlers,
        // with a different code for each way of failing.
        KilledWriter writer([&](int progress) {
            FixedClock clock(kNow);
            RecordStore store(&clock);
            if (!ledger::open(store, f.dir.path()))
                _exit(2);
            QRandomGenerator steps{quint32(round)};
            // Steps are numbered from round * 100000 + 1, so round 2 begins at 200001. The ledger
            // keeps the entries of earlier rounds, and these ranges tell them apart as long as a
            // round stays under 100000 steps. As the step is also the balance written, it
            // identifies its entry.
            for (int step = round * 100000 + 1;; ++step) {
                store.goTo(ledger::kFirstLoan + int(steps.bounded(kLoans)));
                if (!changeBalance(store, step, kNow))
                    _exit(3);
                // One byte per step, sent after the commit, so a report stands for a change that
                // is already complete.
                if (write(progress, "x", 1) != 1)
                    _exit(4);
            }
        });
        QVERIFY(writer.started());
        qint64 last = 0;
        // Waits for 1 to 20 reports, so that at least one change has been made before the kill.
        QVERIFY(writer.awaitReports(1 + int(random.bounded(20)), &last));
        // Sleeps between 0 and last microseconds, so that the kill can fall at any stage of a
        // step.
        usleep(useconds_t(random.bounded(quint32(last) + 1)));
        const int reported = writer.kill();
        // A negative count means the child ended before it was killed, through one of its _exit
        // calls for instance.
        QVERIFY2(reported >= 0, "the writer stopped by itself");

        // Opened anew after the kill, so what is checked is what the child left on the disk.
        QVERIFY(ledger::open(f.store, f.dir.path()));
        QCOMPARE(f.store.integrityReport(), QStringLiteral("ok"));
        std::vector<int> steps;
        for (int record = ledger::kFirstLoan; record <= f.store.recordCount(); ++record) {
            QVERIFY(f.store.goTo(record));
            const std::vector<trail::Entry> entries = trail::loanTrail(f.store, f.store.recordId());
            const QString balance = trail::storedValue(f.store, ledger::金);
            // A loan that was not picked yet has no entry, and its balance, never set, is stored
            // as empty text, so the two agree as well.
            QCOMPARE(entries.empty() ? QString() : entries.front().changes.at(0).after, balance);
            for (const trail::Entry& entry : entries) {
                const int step = entry.changes.at(0).after.toInt();
                // Skips entries of earlier rounds: in round 1 anything up to 100000 is old.
                if (step > round * 100000)
                    steps.push_back(step);
            }
        }
        // Entries were collected loan by loan, so they are sorted before looking for gaps. Three
        // steps in round 1 must give 100001, 100002 and 100003.
        std::sort(steps.begin(), steps.end());
        for (size_t i = 0; i < steps.size(); ++i)
            QCOMPARE(steps[i], round * 100000 + 1 + int(i));
        // One step more than reported is allowed, as the kill can fall between a commit and its
        // report: with 12 reported, 12 or 13 may be in the ledger. Fewer would mean that a
        // committed change was lost.
        QVERIFY2(
            int(steps.size()) == reported || int(steps.size()) == reported + 1,
            qPrintable(QStringLiteral("%1 done, %2 reported").arg(steps.size()).arg(reported)));
        // Closed again before the next round's child opens the ledger.
        f.store.closeAll();
    }
}

QTEST_GUILESS_MAIN(TestLedgerTrail)
#include "test_ledger_trail.moc"
