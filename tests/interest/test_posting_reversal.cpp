// Reversing a posting: every field back to its value before, a line in the repayment history, a
// negated journal line so the journal adds up to what it was, once only, refused after a later
// change of the same fields, and whole or not at all when killed.
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "interest/pending_journal.h"
#include "interest/posting.h"
#include "interest/posting_reversal.h"
#include "platform/gbk.h"
#include "tests/support/killed_writer.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <unistd.h>

using namespace ledger;

namespace {

// Posting time of the fixture's clock. The expected texts spell it out as 2012年3月5日9时 and the
// trail as 2012年3月5日 09:00, so changing it means changing those literals too.
const QDateTime kPosted = naiveTime(2012, 3, 5, 9);

// The sum of the amounts in the journal's lines, interest and principal alike.
double journalSum(const QString& path)
{
    // The optional minus sign lets a reversing line count against the line it reverses. The line
    // 还利息-150元; 还本金-2000元冲正 gives two matches, -150 and -2000, and so takes 2150 off the sum.
    // Dates and names are skipped, because a number counts only between 还利息 or 还本金 and 元.
    static const QRegularExpression amount(QStringLiteral("还(?:利息|本金)(-?[0-9.]+)元"));
    double sum = 0;
    for (auto it = amount.globalMatch(gbk::decode(readBytes(path))); it.hasNext();)
        sum += it.next().captured(1).toDouble();
    return sum;
}

// 张三 owes 10000 yuan; interest settled to 20 December 2011, 1000 yuan of it so far; a history
// of earlier postings, a mortgage schedule's fields filled in. The ledger stands on the loan.
struct ReversalFixture : SessionFixture
{
    // The loan made by addLoans is record 2, which is why the number recurs throughout the
    // fixture. The && chain stops at the first step that fails, so modify runs only after goTo(2)
    // has put the store on the loan. A failure ends the program with qFatal; a QVERIFY here would
    // only leave the constructor, and the test would run on with a half-filled loan.
    ReversalFixture() : SessionFixture(kPosted)
    {
        const bool ok =
            ledger::openOrCreate(store, dir.path()) &&
            addLoans(store, {{QStringLiteral("张三"), QStringLiteral("李庄"), 1, {}, {}}}) &&
            store.goTo(2) &&
            store.modify(
                {{金, 10000.0},
                 {借, naiveTime(2011, 1, 10)},
                 {时, naiveTime(2012, 1, 1)},
                 {息, 1000.0},
                 {x, 300.0},
                 {b, 500.0},
                 {b2, 100.0},
                 {还时, naiveTime(2012, 3, 1, 8)},
                 {止, naiveTime(2011, 12, 20)},
                 {备, QStringLiteral("原贷金额：10500元\r\n     2011年6月1日   还本：500元")},
                 {按揭, QStringLiteral("否")},
                 {第几期, QStringLiteral("2012年2月1日")},
                 {原金, 10000.0}});
        if (!ok)
            qFatal("reversal fixture: %s", qPrintable(store.lastError()));
        // The journal starts with one principal line, so journalSum begins at 500 and not at 0. A
        // reversal that rewrote or emptied the journal instead of appending to it would then show
        // up.
        writeBytes(path(filenames::Journal),
                   gbk::encode(QStringLiteral("\r\n2011年6月1日张三还本金500元")));
        session.currentRecord = 2;
    }

    // limitationFlag is handed the store and the time but no record number, so the store has to
    // stand on the loan before it is called. FormMode selects the kind of posting: the tests use
    // 88 for interest, 99 for principal, 77 for a collection visit and 9291 for a mortgage
    // instalment.
    PostingOutcome post(const RepaymentBoxes& boxes, int formMode = 88)
    {
        store.goTo(2);
        session.FormMode = formMode;
        return postRepayment(session, boxes, limitationFlag(store, clock.now()), nullptr);
    }

    // Reverses the newest posting offered, answering as the officer does.
    bool reverseNewest()
    {
        // Both answers are queued before runReversal starts, because it asks its questions while
        // it runs. Choice 0 is the first item of the list, which is ordered newest first.
        store.goTo(2);
        prompts.answerChoice(0);
        prompts.answerYesNo(YesNo::Yes);
        return reversal::runReversal(session);
    }

    // Every field of the loan but the memos, which only grow.
    QVariantList fieldsButMemos()
    {
        // The memos are left out because a reversal adds a line to 备 and does not remove the one
        // the posting wrote. Every other field must compare equal to its earlier value, so a field
        // newly added to the ledger is covered without a change here.
        store.goTo(2);
        QVariantList values;
        for (int field = 1; field <= kFieldCount; ++field) {
            if (store.fieldType(field) != FieldType::Memo)
                values << store.read(field);
        }
        return values;
    }
};

} // namespace

// QTest keeps the columns of a data row as QVariants, which need the type declared to carry
// RepaymentBoxes. The macro has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(RepaymentBoxes)

class TestPostingReversal : public QObject
{
    Q_OBJECT

private slots:
    void reversalPutsTheLoanBack_data();
    void reversalPutsTheLoanBack();
    void laterChangeOfTheSameFields_data();
    void laterChangeOfTheSameFields();
    void onlyRecentPostingsAreOffered();
    void killedPostingsAndReversalsLeaveTrailLedgerAndJournalAgreeing();
};

// Each row gives the form mode, the boxes as filled in, and the two lines the reversal must write.
// historyLine leaves out the line break and date that the test puts in front of it, while
// journalLine is complete. A box left empty prints as nothing before 元, as in 还本：元.
void TestPostingReversal::reversalPutsTheLoanBack_data()
{
    QTest::addColumn<int>("formMode");
    QTest::addColumn<RepaymentBoxes>("boxes");
    QTest::addColumn<QString>("historyLine");
    QTest::addColumn<QString>("journalLine");

    const QString day = QStringLiteral("20120305");
    QTest::newRow("principal") << 99 << RepaymentBoxes{QStringLiteral("2000"), {}, {}, {}}
                               << QStringLiteral(
                                      "撤销2012年3月5日9时的还本记帐：还本：2000元    付息：元")
                               << QStringLiteral("\r\n2012年3月6日张三还本金-2000元冲正");
    QTest::newRow("interest") << 88 << RepaymentBoxes{{}, QStringLiteral("150.5"), {}, day}
                              << QStringLiteral(
                                     "撤销2012年3月5日9时的付息记帐：还本：元    付息：150.5元")
                              << QStringLiteral("\r\n2012年3月6日张三还利息-150.5元冲正");
    QTest::newRow("principal and interest")
        << 99 << RepaymentBoxes{QStringLiteral("2000"), QStringLiteral("150"), {}, day}
        << QStringLiteral("撤销2012年3月5日9时的还本记帐：还本：2000元    付息：150元")
        << QStringLiteral("\r\n2012年3月6日张三还利息-150元; 还本金-2000元冲正");
    // A visit moves no money. Its expected journal line is empty, so the test then requires the
    // journal to be byte for byte what it was after the posting.
    QTest::newRow("collection visit")
        << 77 << RepaymentBoxes{{}, {}, QStringLiteral("20120301"), {}}
        << QStringLiteral("撤销2012年3月5日9时的通知催收") << QString();
    QTest::newRow("mortgage instalment")
        << 9291 << RepaymentBoxes{QStringLiteral("800"), QStringLiteral("100"), {}, day}
        << QStringLiteral("撤销2012年3月5日9时的按揭还款：还本：800元    付息：100元")
        << QStringLiteral("\r\n2012年3月6日张三还利息-100元; 还本金-800元冲正");
}

void TestPostingReversal::reversalPutsTheLoanBack()
{
    QFETCH(int, formMode);
    QFETCH(RepaymentBoxes, boxes);
    QFETCH(QString, historyLine);
    QFETCH(QString, journalLine);
    ReversalFixture f;
    // The instalment form needs a loan marked as a mortgage and the date handed over by the
    // session. Both are set before the fields are copied into before, so that the reversal has to
    // come back to the mortgage state and not to the fixture's own.
    if (formMode == 9291) {
        QVERIFY(f.store.write(按揭, QStringLiteral("是")));
        f.session.handOver.mortgageDateText = QStringLiteral("2012年3月1日");
    }
    const QVariantList before = f.fieldsButMemos();
    const QString journalPath = f.path(filenames::Journal);
    const double journalBefore = journalSum(journalPath);
    QVERIFY(closesDialog(f.post(boxes, formMode)));
    // Makes sure the posting changed something. Without this check, a posting that did nothing
    // would let the comparison after the reversal pass.
    QVERIFY(f.fieldsButMemos() != before);
    // Taken after the posting, not before it: the reversal must leave the posted line in place and
    // add its own behind it.
    const QByteArray journalPosted = readBytes(journalPath);
    f.store.goTo(2);
    const QString history = f.store.text(备);
    const QString notes = f.store.text(笔记);
    f.prompts.clearShown();

    // The reversal happens a day later, so the texts can show which date is which: the new lines
    // are dated 6 March, while the posting they name keeps 5 March, 9 o'clock.
    f.clock.set(naiveTime(2012, 3, 6, 10));
    QVERIFY(f.reverseNewest());

    QCOMPARE(f.fieldsButMemos(), before);
    f.store.goTo(2);
    QCOMPARE(f.store.text(备), history + QStringLiteral("\r\n     2012年3月6日   ") + historyLine);
    QCOMPARE(f.store.text(笔记), notes);
    QCOMPARE(readBytes(journalPath), journalPosted + gbk::encode(journalLine));
    // For the principal row the sum runs 500, then 2500 after the posting, then 500 again once the
    // line with -2000 is added.
    QCOMPARE(journalSum(journalPath), journalBefore);
    // Prompt 0 is the list of postings and prompt 1 the question that asks for confirmation, hence
    // at(1).
    QCOMPARE(f.prompts.shown().at(1).text,
             QStringLiteral("确定撤销张三2012年3月5日9时的这笔记帐吗?"));
    QCOMPARE(f.prompts.shownTexts().last(), reversal::texts::Reversed);

    // The reversal is in the trail, naming the posting; it is not offered again.
    const std::vector<trail::Entry> entries = trail::loanTrail(f.store, f.store.recordId());
    // The trail is listed newest first, so entry 0 is the reversal and entry 1 the posting. There
    // are just two, because the fixture fills the loan by plain store writes, which leave no
    // entry.
    QCOMPARE(entries.size(), size_t(2));
    QCOMPARE(entries.at(0).command, QStringLiteral("撤销记帐"));
    QCOMPARE(entries.at(0).reverses, entries.at(1).id);
    QCOMPARE(entries.at(0).note,
             QStringLiteral("撤销2012年3月5日 09:00的") + entries.at(1).command);
    // An empty list shows two things: the reversed posting is gone from it, and the reversal
    // itself does not count as a posting that could be reversed in turn.
    QVERIFY(reversal::reversiblePostings(f.store, f.clock.now()).empty());
    QCOMPARE(reversal::obstacle(f.store, entries.at(1)),
             QStringLiteral("这笔记帐已于2012年3月6日10时撤销过了"));
    f.prompts.clearShown();
    // No answers are queued here, since runReversal must stop at the message that nothing is
    // offered, before it shows a list or asks anything.
    QVERIFY(!reversal::runReversal(f.session));
    QCOMPARE(f.prompts.shownTexts(), QStringList{reversal::texts::NoneOffered});
}

// A refusal names the time and command of the later change and one field that both changed. The
// untracked row has no such entry to name, so its text speaks only of the field's value.
void TestPostingReversal::laterChangeOfTheSameFields_data()
{
    QTest::addColumn<QString>("later");
    QTest::addColumn<QString>("refusal"); // empty: the reversal goes ahead

    QTest::newRow("a later interest posting")
        << "interest" << QStringLiteral("不能撤销：2012年3月5日10时的“付息记帐”又改动了诉讼时效");
    QTest::newRow("a later modification of the interest total")
        << "total" << QStringLiteral("不能撤销：2012年3月5日10时的“单笔修改”又改动了累计结息");
    QTest::newRow("a later year-end")
        << "year-end" << QStringLiteral("不能撤销：2012年3月5日10时的“新年结转”又改动了本年收息");
    QTest::newRow("a later modification of the telephone") << "telephone" << QString();
    QTest::newRow("a change the trail never saw")
        << "untracked" << QStringLiteral("不能撤销：累计结息已不是这笔记帐后的值");
}

void TestPostingReversal::laterChangeOfTheSameFields()
{
    QFETCH(QString, later);
    QFETCH(QString, refusal);
    ReversalFixture f;
    QCOMPARE(f.post({{}, QStringLiteral("150"), {}, QStringLiteral("20120305")}),
             PostingOutcome::MoneyPosted);
    f.clock.set(naiveTime(2012, 3, 5, 10));
    RecordStore& store = f.store;
    store.goTo(2);
    if (later == QLatin1String("interest")) {
        QCOMPARE(f.post({{}, QStringLiteral("50"), {}, QStringLiteral("20120305")}),
                 PostingOutcome::MoneyPosted);
    } else if (later == QLatin1String("year-end")) {
        // The year-end is recorded for the ledger as a whole and names fields b and x. This branch
        // writes no field of the loan itself, so the refusal has to come from the entry in the
        // trail and not from a changed value.
        QVERIFY(trail::recordLedgerChange(store, f.clock.now(), QStringLiteral("新年结转"), {}, 1,
                                          {b, x}));
    } else if (later == QLatin1String("untracked")) {
        // Written without a LoanChange, so the trail knows nothing of it. The posting of 150
        // raised 息 from 1000 to 1150; finding 99 there instead is what must stop the reversal.
        QVERIFY(store.write(息, 99.0));
    } else {
        // The LoanChange is built before the write and recorded after it, since an entry holds the
        // value of each field before and after. This branch serves both total and telephone; only
        // the first touches a field that the posting changed.
        trail::LoanChange change(store, QStringLiteral("单笔修改"));
        QVERIFY(later == QLatin1String("total") ? store.write(息, 2000.0)
                                                : store.write(电话, QStringLiteral("139")));
        QVERIFY(change.record(f.clock.now()));
    }
    // A posting blocked by a later change is still in the list; the refusal comes only when its
    // reversal is tried. With two interest postings the list has two items, newest first, so
    // back() is the first posting in every row.
    const std::vector<trail::Entry> offered = reversal::reversiblePostings(store, f.clock.now());
    const trail::Entry posting = offered.back(); // the first posting
    const QVariantList before = f.fieldsButMemos();
    const QByteArray journal = readBytes(f.path(filenames::Journal));
    const size_t entries = trail::loanTrail(store, store.recordId()).size();
    f.prompts.clearShown();

    // Called directly, without runReversal, so neither the list nor the question is shown and the
    // refusal must be the only prompt.
    const reversal::Outcome outcome = reversal::reversePosting(f.session, posting);

    if (refusal.isEmpty()) {
        QCOMPARE(outcome, reversal::Outcome::Reversed);
        // The reversal must put back just the fields of its own posting. The telephone number
        // entered afterwards stays.
        QCOMPARE(f.store.text(电话), QStringLiteral("139"));
        return;
    }
    QCOMPARE(outcome, reversal::Outcome::Refused);
    QCOMPARE(f.prompts.shownTexts(), QStringList{refusal});
    // A refusal has to come before anything is written. Fields, journal and trail are each
    // compared with their state after the later change.
    QCOMPARE(f.fieldsButMemos(), before);
    QCOMPARE(readBytes(f.path(filenames::Journal)), journal);
    QCOMPARE(trail::loanTrail(store, store.recordId()).size(), entries);
}

void TestPostingReversal::onlyRecentPostingsAreOffered()
{
    ReversalFixture f;
    QCOMPARE(f.post({{}, QStringLiteral("10"), {}, QStringLiteral("20120305")}),
             PostingOutcome::MoneyPosted);
    f.clock.set(naiveTime(2012, 3, 20, 9));
    QVERIFY(f.store.goTo(2));
    {
        // The telephone change has its own entry in the trail but must not be offered, so the list
        // below holds two items and not three. The braces end the LoanChange before the next
        // posting begins.
        trail::LoanChange change(f.store, QStringLiteral("单笔修改")); // no posting
        QVERIFY(f.store.write(电话, QStringLiteral("139")) && change.record(f.clock.now()));
    }
    QCOMPARE(f.post({QStringLiteral("20"), {}, {}, {}}, 99), PostingOutcome::MoneyPosted);
    QCOMPARE(reversal::reversiblePostings(f.store, f.clock.now()).size(), size_t(2));
    // The second item offered is the older posting, and the question names it.
    f.prompts.clearShown();
    // Choices count from 0, so 1 is the second item. Answering No makes runReversal return false
    // with the question as its last prompt, and nothing is reversed, so both postings can still be
    // looked at afterwards.
    f.prompts.answerChoice(1);
    f.prompts.answerYesNo(YesNo::No);
    QVERIFY(!reversal::runReversal(f.session));
    QCOMPARE(f.prompts.shown().first().items.size(), 2);
    QCOMPARE(f.prompts.shownTexts().last(),
             QStringLiteral("确定撤销张三2012年3月5日9时的这笔记帐吗?"));

    // The posting of 20 March is now 16 days old and stays in the list; the one of 5 March has
    // dropped out. At 15 days it was still offered above.
    f.clock.set(naiveTime(2012, 4, 5, 9)); // 31 days after the first posting
    const std::vector<trail::Entry> offered = reversal::reversiblePostings(f.store, f.clock.now());
    QCOMPARE(offered.size(), size_t(1));
    QCOMPARE(offered.front().command, QStringLiteral("还本记帐"));
    f.prompts.clearShown();
    // No value stands for closing the list without a choice. The list must then be the only
    // prompt, with no question after it.
    f.prompts.answerChoice(std::nullopt);
    QVERIFY(!reversal::runReversal(f.session));
    QCOMPARE(f.prompts.shown().first().items,
             QStringList{QStringLiteral("2012年3月20日 09:00  还本记帐  还本20元")});
    QCOMPARE(f.prompts.shownTexts(), QStringList{reversal::texts::ChoosePrompt});

    // No loan chosen: nothing is offered.
    f.session.currentRecord = 0;
    f.prompts.clearShown();
    QVERIFY(!reversal::runReversal(f.session));
    QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("您还未选中还款客户")});
}

// A child posts interest to the loan and reverses each posting in turn, for ever, and is killed
// at random points. After each kill the ledger is whole, each posting and each reversal is there
// entirely or not at all: the interest total is the sum of the postings not reversed, the trail
// holds one entry for each posting and each reversal, and the journal (once the pending line is
// appended) adds up to the same total.
void TestPostingReversal::killedPostingsAndReversalsLeaveTrailLedgerAndJournalAgreeing()
{
    ReversalFixture f;
    const QString journalPath = f.path(filenames::Journal);
    const double startTotal = 1000.0;
    const double startJournal = journalSum(journalPath);
    // The child opens a store of its own on the same folder, so the parent's must be closed while
    // the child runs. It is opened again after each kill and closed at the end of each round.
    f.store.closeAll();
    // The fixed seed makes the number of reports awaited in each round the same from run to run.
    // The exact moment of the kill still varies with the speed of the machine.
    QRandomGenerator random(20121214);
    for (int round = 1; round <= 12; ++round) {
        // This body runs in the child, which ends only by being killed or through _exit. _exit
        // skips the exit handlers of the program, and the codes tell the cases apart: 2 for a
        // ledger that does not open, 3 for a step that fails, 4 for a report that cannot be
        // written.
        KilledWriter writer([&](int progress) {
            FixedClock clock(kPosted);
            ScriptedPrompts prompts;
            RecordStore store(&clock);
            Session session(store, DataDir(f.dir.path()), clock, prompts);
            if (!ledger::open(store, f.dir.path()))
                _exit(2);
            session.currentRecord = 2;
            // Starting from round * 1000 makes the first step even, so each round posts before it
            // reverses and the list is not empty when front() is taken. Step 1000 posts 1000 yuan
            // and step 1001 reverses it. The clock stands still, so front() must be the newest
            // even among postings of the same time; an older one would be refused because of the
            // later one.
            for (int step = round * 1000;; ++step) {
                store.goTo(2);
                const bool done =
                    step % 2 == 0
                        ? postRepayment(session,
                                        {{}, QString::number(step), {}, QStringLiteral("20120305")},
                                        false, nullptr) == PostingOutcome::MoneyPosted
                        : reversal::reversePosting(
                              session, reversal::reversiblePostings(store, clock.now()).front()) ==
                              reversal::Outcome::Reversed;
                if (!done)
                    _exit(3);
                // The scripted prompts keep what they were shown, and this loop has no end.
                prompts.clearShown();
                if (write(progress, "x", 1) != 1)
                    _exit(4);
            }
        });
        QVERIFY(writer.started());
        qint64 last = 0;
        // Waits for 1 to 6 finished steps, then sleeps for a random part of last, taken as
        // microseconds, so that the kill can land anywhere within the next step.
        QVERIFY(writer.awaitReports(1 + int(random.bounded(6)), &last));
        usleep(useconds_t(random.bounded(quint32(last) + 1)));
        // A negative result means the child had already ended, for example through one of its exit
        // codes, and the round would have tested no kill.
        QVERIFY2(writer.kill() >= 0, "the writer stopped by itself");

        QVERIFY(ledger::open(f.store, f.dir.path()));
        QCOMPARE(f.store.integrityReport(), QStringLiteral("ok"));
        QString error;
        // A kill can fall after the ledger has taken a posting but before its line has reached the
        // journal. Such a line is appended here, since the sums below would otherwise differ by
        // its amount.
        QVERIFY2(journal::appendPending(f.store, journalPath, &error), qPrintable(error));
        QVERIFY(f.store.goTo(2));
        const std::vector<trail::Entry> entries = trail::loanTrail(f.store, f.store.recordId());
        QSet<qint64> reversed;
        for (const trail::Entry& entry : entries) {
            // reverses holds the id of the posting that was reversed and is 0 for a posting, so
            // the set collects exactly the reversed ones.
            if (entry.reverses)
                reversed.insert(entry.reverses);
        }
        // The postings not reversed add up to the interest total and to the journal's lines.
        double open = 0;
        // The ledger is kept from round to round, so postings left open by earlier kills go on
        // counting. If 1000 was posted and reversed and 1002 posted just before the kill, open is
        // 1002, 息 stands at 2002, and the journal has grown by 1000 - 1000 + 1002.
        for (const trail::Entry& entry : entries) {
            if (entry.command != QStringLiteral("付息记帐") || reversed.contains(entry.id))
                continue;
            for (const trail::FieldChange& change : entry.changes) {
                if (change.field == 息)
                    open += change.after.toDouble() - change.before.toDouble();
            }
        }
        QCOMPARE(f.store.number(息), startTotal + open);
        // The amounts are whole numbers, so these sums are exact. That matters when open is 0,
        // where QCOMPARE on doubles leaves no tolerance.
        QCOMPARE(journalSum(journalPath) - startJournal, open);
        // Each posting's and each reversal's history line is in 备 once.
        const QString history = f.store.text(备);
        // A reversal's history line quotes the posting it reverses, so 付息： occurs once in both
        // kinds of line and its count must equal the number of entries, while 撤销 occurs only in
        // the reversals. A line written twice or lost would upset one of the counts.
        QCOMPARE(int(history.count(QStringLiteral("撤销"))), reversed.size());
        QCOMPARE(int(history.count(QStringLiteral("付息："))), int(entries.size()));
        f.store.closeAll();
    }
}

// The prompts are scripted and no window is opened, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestPostingReversal)
#include "test_posting_reversal.moc"
