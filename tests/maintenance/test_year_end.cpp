/*
 * Runs the year-end carry-over on small encrypted ledgers and checks what it leaves behind: the
 * remaining loans, the folder with the state before, the trail entry, the prompts and the calls to
 * the main window. YearEndLedger builds the ledger from a list of balances, RecordingHost notes
 * the window calls, and the yes or no answer is queued before runYearEnd(). Tests of a finished
 * run compare records, while the refused, failed and cancelled ones compare file hashes or table
 * content to show that nothing changed. The ledger is reopened after a run before its records are
 * read.
 */
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/long_work.h"
#include "data/table_keys.h"
#include "maintenance/maintenance_commands.h"
#include "maintenance/year_end.h"
#include "platform/file_ops.h"
#include "tests/support/damaged_file.h"
#include "tests/support/empty_ledger.h"
#include "tests/support/table_content.h"
#include "tests/support/test_files.h"
#include "tests/support/without_permission_override.h"

#include <QDir>
#include <QTest>
#include <algorithm>
#include <sys/stat.h>

namespace {

using Balances = QVector<double>;
using Record = QVector<QVariant>; // every field of a record, in field order

const QString kBlacklist = QStringLiteral("黑甲 110101199001011234\r\n");
const QByteArray kJournal = QByteArray("2012-03-04 张三 还本 100\r\n");
// The folder name is made from the prefix and the time of the carry-over, with no leading zeros,
// so it holds only while the fixture's clock stands at 9:00:00 on 5 March 2012.
const QString kKeepFolder = QStringLiteral("新年结转前2012年3月5日9时0分0秒");

// Records what the command asks of the main window, in order.
struct RecordingHost
{
    QStringList calls;
    MaintenanceHost host;
    // The callbacks capture this and append to calls, so the object has to stay where it was
    // built: a copy would still write to the first one's list. Tests pass the inner host and read
    // calls afterwards.
    RecordingHost()
    {
        host.setMainWindowVisible = [this](bool visible) {
            calls << (visible ? QStringLiteral("show") : QStringLiteral("hide"));
        };
        host.refreshDisplay = [this] { calls << QStringLiteral("refresh"); };
        host.endProgram = [this] { calls << QStringLiteral("end"); };
    }
};

// A ledger with a header record carrying its own b and x, and one loan per balance: "L1", "L2" …
// with collected amounts, interest, the month and day buckets and a history all set.
struct YearEndLedger : EmptyLedger
{
    explicit YearEndLedger(const Balances& balances)
    {
        // The header gets a b and x other than 0, so a carry-over that reset the header along with
        // the loans would be noticed.
        QVERIFY(store.goTo(ledger::kHeaderRecord));
        QVERIFY(store.modify({{ledger::笔记, kBlacklist},
                              {ledger::本息日, naiveTime(2012, 3, 4, 17)},
                              {ledger::b, 1.0},
                              {ledger::x, 2.0}}));
        Transaction adding(store);
        for (int i = 0; i < balances.size(); ++i) {
            // The amounts differ from loan to loan and from field to field, so a mixed-up record
            // or column shows. L3, for example, has b 13, x 23 and 息 33.
            const double n = i + 1;
            addLoan({{ledger::名, QStringLiteral("L%1").arg(i + 1)},
                     {ledger::金, balances.at(i)},
                     {ledger::息, 30 + n},
                     {ledger::b, 10 + n},
                     {ledger::x, 20 + n},
                     {ledger::备, QStringLiteral("2012年3月1日还本%1\r\n").arg(i)},
                     {ledger::还时, naiveTime(2012, 2, 1 + i % 28)},
                     {ledger::b2, 40 + n},
                     {ledger::x2, 50 + n},
                     {ledger::还息时, naiveTime(2012, 2, 2)},
                     {ledger::本日本, 60 + n},
                     {ledger::本日, naiveTime(2012, 3, 5)},
                     {ledger::本日息, 70 + n},
                     {ledger::本息日, naiveTime(2012, 3, 5, 8)},
                     {ledger::相片1, QByteArray("photo") + QByteArray::number(i)}});
        }
        QVERIFY(adding.commit());
        session.currentRecord = ledger::kFirstLoan;
    }

    // Fields are numbered from 1 but stored from 0, so field n is found at n - 1. A record that
    // cannot be reached gives an empty list. The store is left on the record read.
    Record record(int number)
    {
        Record fields;
        if (!store.goTo(number))
            return fields;
        for (int field = 1; field <= ledger::kFieldCount; ++field)
            fields << store.read(field);
        return fields;
    }

    // The header is at index 0 and, before a carry-over, loan Lk at index k. carryOver() relies on
    // this to find a loan's earlier state from its name.
    QVector<Record> records()
    {
        QVector<Record> all;
        for (int number = 1; number <= store.recordCount(); ++number)
            all << record(number);
        return all;
    }

    QString ledgerPath() const { return path(filenames::Ledger); }
};

// Empty parts are skipped, and the text is split at spaces only, so an item cannot itself contain
// one.
QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString nameOf(const Record& record)
{
    return record.at(ledger::名 - 1).toString();
}

} // namespace

class TestYearEnd : public QObject
{
    Q_OBJECT

private slots:
    void carryOver_data();
    void carryOver();
    void noChangesNothing();
    void stateBeforeIsKept();
    void displacedLedgerIsReopened();
    void copyThatCannotBeMadeStopsIt();
    void failedTransactionChangesNothing();
    void damagedLedgerIsNamedAndNotKept();
    void cancelledCarryOverChangesNothing_data();
    void cancelledCarryOverChangesNothing();
};

void TestYearEnd::carryOver_data()
{
    QTest::addColumn<Balances>("balances");
    QTest::addColumn<QStringList>("remaining");

    QTest::newRow("all settled: only the header stays") << Balances{0, 0, 0} << QStringList{};
    QTest::newRow("only the header") << Balances{} << QStringList{};
    // The third and fourth loans are both settled, which catches a removal that skips the
    // neighbour of a record it has just taken out.
    QTest::newRow("two settled neighbours, first and last")
        << Balances{0, 100, 0, 0, 50, 0} << words("L2 L5");
    // The sign does not matter and 1e-7 itself still counts as settled: 5e-8, -5e-8 and 1e-7 go,
    // while 1e-6 and -1e-6 stay as L2 and L4.
    QTest::newRow("within the tolerance is settled")
        << Balances{5e-8, 1e-6, -5e-8, -1e-6, 1e-7} << words("L2 L4");
    QTest::newRow("nothing settled") << Balances{1, 2} << words("L1 L2");
}

// The settled loans go; every other loan keeps every field as it was but b and x, which become
// 0; the header record is untouched.
void TestYearEnd::carryOver()
{
    QFETCH(Balances, balances);
    QFETCH(QStringList, remaining);
    YearEndLedger f(balances);
    // Has to be read before the run, as the settled loans and the old b and x are gone from the
    // ledger afterwards.
    const QVector<Record> before = f.records();
    RecordingHost host;
    f.prompts.answerYesNo(YesNo::Yes);

    runYearEnd(f.session, host.host);

    const auto& shown = f.prompts.shown();
    QCOMPARE(f.prompts.shownTexts(), QStringList({yearend::Question, QStringLiteral("结转完毕")}));
    QCOMPARE(shown.at(0).title, QStringLiteral("提醒询问："));
    QCOMPARE(shown.at(0).icon, PromptIcon::Question);
    QCOMPARE(shown.at(0).kind, ScriptedPrompts::Kind::YesNo);
    // The window is hidden first, shown again and then refreshed. An "end" in the list would mean
    // the program had been asked to close.
    QCOMPARE(host.calls, words("hide show refresh"));
    QCOMPARE(f.prompts.works().size(), size_t(1));
    const WorkRecord& work = f.prompts.works().front();
    QCOMPARE(work.caption, yearend::Caption);
    QCOMPARE(work.steps.size(), yearend::Steps);
    // Progress reaches 100 exactly once, as the last report, and does not go backwards on the way.
    QCOMPARE(work.percents.count(100), 1);
    QCOMPARE(work.percents.last(), 100);
    QVERIFY(std::is_sorted(work.percents.begin(), work.percents.end()));

    QVERIFY(ledger::open(f.store, f.dir.path()));
    QCOMPARE(f.store.integrityReport(), QStringLiteral("ok"));
    const QVector<Record> after = f.records();
    QCOMPARE(after.first(), before.first());
    QStringList names;
    for (int i = 1; i < after.size(); ++i) {
        const Record& loan = after.at(i);
        names << nameOf(loan);
        // The number in the name leads back to the record before: L5 may now be the third record,
        // but its earlier state is at index 5. Only b and x are then replaced, so a change to
        // another field fails the comparison.
        Record expected = before.at(nameOf(loan).mid(1).toInt());
        expected[ledger::b - 1] = 0.0;
        expected[ledger::x - 1] = 0.0;
        QCOMPARE(loan, expected);
    }
    // Compares the order too, so the remaining loans must keep their sequence.
    QCOMPARE(names, remaining);

    // One entry for the whole ledger: the loans it went through, the counts, where the state
    // before is kept.
    const std::vector<trail::Entry> entries =
        trail::trailBetween(f.store, f.clock.now(), f.clock.now());
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries.front().command, QStringLiteral("新年结转"));
    // The entry counts the removed loans as well. For balances 0, 100, 0, 0, 50, 0 it covers 6
    // loans, and its note speaks of 4 cleared and 2 carried over.
    QCOMPARE(entries.front().loans, balances.size());
    QVERIFY2(entries.front().note.contains(
                 QStringLiteral("清除已还清贷款%1笔，结转%2笔；结转前的资料在新年结转前")
                     .arg(balances.size() - remaining.size())
                     .arg(remaining.size())),
             qPrintable(entries.front().note));
}

void TestYearEnd::noChangesNothing()
{
    YearEndLedger f({0, 100});
    // Comparing the bytes of the file also catches a write that would leave the records looking
    // the same.
    const QByteArray hash = fileHash(f.ledgerPath());
    RecordingHost host;
    f.prompts.answerYesNo(YesNo::No);

    runYearEnd(f.session, host.host);

    QCOMPARE(f.prompts.shownTexts(), QStringList({yearend::Question, QStringLiteral("没有结转")}));
    QCOMPARE(host.calls, words("hide show refresh"));
    f.store.closeAll();
    QCOMPARE(fileHash(f.ledgerPath()), hash);
    // Answering no must come before the state is copied aside, so no folder may appear.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// The removed loans stay readable in a folder named for the carry-over, with the journal; a
// second carry-over within the same second keeps its own folder.
void TestYearEnd::stateBeforeIsKept()
{
    YearEndLedger f({0, 100, 0});
    writeBytes(f.path(filenames::Journal), kJournal);
    const QVector<Record> before = f.records();
    RecordingHost host;
    f.prompts.answerYesNo(YesNo::Yes);
    runYearEnd(f.session, host.host);
    QCOMPARE(f.prompts.shownTexts().last(), QStringLiteral("结转完毕"));

    // With the journal gone, the second folder must hold the ledger alone. This shows that a
    // missing journal does not stop the carry-over and that the second folder is not filled from
    // the first.
    QVERIFY(QFile::remove(f.path(filenames::Journal)));
    f.prompts.answerYesNo(YesNo::Yes);
    runYearEnd(f.session, host.host);
    QCOMPARE(f.prompts.shownTexts().last(), QStringLiteral("结转完毕"));
    f.store.closeAll();

    const DataDir first(f.path(kKeepFolder));
    // The clock has not moved, so both runs arrive at the same name and the second one takes the
    // suffix _2.
    const DataDir second(f.path(kKeepFolder + QStringLiteral("_2")));
    QCOMPARE(QDir(first.root()).entryList(QDir::Files), words("liushui.txt lnbk.qmv"));
    QCOMPARE(readBytes(first.path(filenames::Journal)), kJournal);
    QCOMPARE(QDir(second.root()).entryList(QDir::Files), words("lnbk.qmv"));

    // The copy kept aside has to be encrypted like the ledger, and must open as a ledger from its
    // own folder.
    QVERIFY(RecordStore::isEncrypted(first.path(filenames::Ledger)));
    QVERIFY(ledger::open(f.store, first.root()));
    QCOMPARE(f.records(), before);
    QVERIFY(ledger::open(f.store, second.root()));
    // The second run started from the result of the first, so its copy holds the header and L2
    // only, whereas the first copy has all four records.
    QCOMPARE(f.store.recordCount(), 2);
}

// A list had put its table in the ledger's place: the carry-over works on the ledger, not on it.
void TestYearEnd::displacedLedgerIsReopened()
{
    YearEndLedger f({0, 100});
    const QString list = f.path(filenames::ListTable);
    // The list is a full copy of the ledger, header included. Had the carry-over worked on it by
    // mistake, it would have succeeded there too, so the record counts at the end have to tell the
    // two tables apart.
    QVERIFY(f.store.copyRecords(list, {}, {}, tablekeys::ledgerPassword()));
    QVERIFY(
        f.store.openReplacingCurrent(list, QStringLiteral("xdqd"), tablekeys::ledgerPassword()));
    f.session.ListMode = 2;
    RecordingHost host;
    f.prompts.answerYesNo(YesNo::Yes);

    runYearEnd(f.session, host.host);

    QCOMPARE(f.prompts.shownTexts().last(), QStringLiteral("结转完毕"));
    QVERIFY(f.store.open(list, QStringLiteral("xdqd"), tablekeys::ledgerPassword()));
    // The list still has the header and both loans, while the ledger has lost the settled L1 and
    // is down to 2 records.
    QCOMPARE(f.store.recordCount(), 3);
    QVERIFY(ledger::open(f.store, f.dir.path()));
    QCOMPARE(f.store.recordCount(), 2);
}

void TestYearEnd::copyThatCannotBeMadeStopsIt()
{
    YearEndLedger f({0, 100});
    const QByteArray hash = fileHash(f.ledgerPath());
    RecordingHost host;
    f.prompts.answerYesNo(YesNo::Yes);
    {
        // Permission bits do not hold back a user such as root, who could still create the folder.
        // The test is skipped when that cannot be switched off.
        WithoutPermissionOverride bitsBind;
        if (bitsBind.overridden())
            QSKIP("the permission bits cannot be made to bind");
        // Mode 0500 lets the directory be read and entered but lets nothing be created in it, so
        // the folder for the state before cannot be made.
        QVERIFY(chmod(QFile::encodeName(f.dir.path()).constData(), 0500) == 0);
        runYearEnd(f.session, host.host);
        // Write permission comes back before the checks below, which return early on failure and
        // would otherwise leave a directory whose files cannot be removed.
        QVERIFY(chmod(QFile::encodeName(f.dir.path()).constData(), 0700) == 0);
    }

    const auto& shown = f.prompts.shown();
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown.at(1).text.startsWith(QStringLiteral("新年结转前的资料无法保存，没有结转：")),
             qPrintable(shown.at(1).text));
    QCOMPARE(shown.at(1).title, QStringLiteral("错误："));
    QCOMPARE(shown.at(1).icon, PromptIcon::Error);
    QCOMPARE(host.calls, words("hide show refresh"));
    f.store.closeAll();
    QCOMPARE(fileHash(f.ledgerPath()), hash);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void TestYearEnd::failedTransactionChangesNothing()
{
    YearEndLedger f({0, 100});
    f.store.closeAll();
    const QByteArray hash = fileHash(f.ledgerPath());
    // A read-only ledger can still be read and copied aside, so the run gets past the copy and
    // fails on the first change. The message checked below is therefore the one for a failed
    // carry-over, not the one for a failed copy.
    QVERIFY(f.store.open(f.ledgerPath(), ledger::kAlias, tablekeys::ledgerPassword(),
                         Access::ReadOnly));
    RecordingHost host;
    f.prompts.answerYesNo(YesNo::Yes);

    runYearEnd(f.session, host.host);

    const auto& shown = f.prompts.shown();
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown.at(1).text.startsWith(QStringLiteral("结转失败，台帐没有改动：")),
             qPrintable(shown.at(1).text));
    QCOMPARE(shown.at(1).icon, PromptIcon::Error);
    f.store.closeAll();
    QCOMPARE(fileHash(f.ledgerPath()), hash);
}

// A torn page is found before anything is copied aside or carried over, and named as such.
void TestYearEnd::damagedLedgerIsNamedAndNotKept()
{
    YearEndLedger f({0, 100});
    QVERIFY(tornLedger(f.store, f.dir.path()));
    // Taken after the page is torn, so the comparison at the end shows that the command did not
    // touch the damaged file.
    const QByteArray hash = fileHash(f.ledgerPath());
    RecordingHost host;
    f.prompts.answerYesNo(YesNo::Yes);

    runYearEnd(f.session, host.host);

    const auto& shown = f.prompts.shown();
    QCOMPARE(shown.size(), 2);
    const QString& text = shown.at(1).text;
    // The message has to name the damage and point to the data recovery command, and must not pass
    // on an error text that says there was no error.
    QVERIFY2(text.startsWith(yearend::Failed + QStringLiteral("台帐文件已损坏（")) &&
                 text.contains(QStringLiteral("“数据恢复”")) &&
                 !text.contains(QLatin1String("not an error")),
             qPrintable(text));
    QCOMPARE(shown.at(1).icon, PromptIcon::Error);
    // Searched by prefix, so a folder left under another time or with a suffix would be found as
    // well.
    QVERIFY(QDir(f.dir.path())
                .entryList({yearend::KeepFolderPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot)
                .isEmpty());
    f.store.closeAll();
    QCOMPARE(fileHash(f.ledgerPath()), hash);
}

void TestYearEnd::cancelledCarryOverChangesNothing_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("atDone");
    QTest::addColumn<int>("loans");
    // The steps: the check, the copy of the state before, marking the settled loans, removing
    // them, setting the collected amounts to 0.
    for (int step = 1; step <= 5; ++step)
        QTest::addRow("at the start of step %d", step) << step << 0 << 4;
    // Enough loans that the statements report while they run, and are interrupted.
    QTest::newRow("inside the statement that marks") << 3 << 100 << 600;
    // A third of the 600 loans are settled and gone by step 5, which leaves 400 for this statement
    // to work through.
    QTest::newRow("inside the statement that sets to 0") << 5 << 100 << 600;
}

void TestYearEnd::cancelledCarryOverChangesNothing()
{
    QFETCH(int, step);
    QFETCH(int, atDone);
    QFETCH(int, loans);
    Balances balances;
    // The balances repeat as 0, 100, 200, so every third loan is settled. Four loans give 0, 100,
    // 200, 0: two to remove and two to carry over.
    for (int loan = 0; loan < loans; ++loan)
        balances << loan % 3 * 100.0;
    YearEndLedger f(balances);
    writeBytes(f.path(filenames::Journal), kJournal);
    const QStringList before = tableContent(f.store);
    RecordingHost host;
    f.prompts.answerYesNo(YesNo::Yes);
    f.prompts.cancelWork({step, atDone});

    runYearEnd(f.session, host.host);

    // Cancelling ends with its own message, neither the one for answering no nor the one for a
    // finished carry-over.
    QCOMPARE(f.prompts.shownTexts(), QStringList({yearend::Question, LongWork::CancelledText}));
    QVERIFY(f.prompts.works().front().cancelled);
    QVERIFY(!f.prompts.works().front().percents.contains(100));
    QCOMPARE(host.calls, words("hide show refresh"));
    QVERIFY(ledger::open(f.store, f.dir.path()));
    QCOMPARE(tableContent(f.store), before);
    // From step 3 on the copy of the state before has already been made, so a cancelled run has to
    // take its folder away again.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    // A cancelled run must leave no trail entry either, as an entry would speak of a carry-over
    // that did not happen.
    QVERIFY(trail::trailBetween(f.store, f.clock.now(), f.clock.now()).empty());
}

QTEST_GUILESS_MAIN(TestYearEnd)
#include "test_year_end.moc"
