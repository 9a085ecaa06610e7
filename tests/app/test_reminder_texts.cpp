/*
 * Checks which loans the reminder texts list and how their lines read, with the fixture's date
 * standing at 5 March 2012. The two table-driven tests write or remove the settings file, put one
 * loan into a ledger they share, and look for the borrower's name in the texts. The other two
 * tests make a ledger of their own, since record positions and counts matter there. Texts are
 * gathered by a query over the ledger and also during the lookups' read, and wherever loans are
 * tested the two results must be equal. Settings must be in place before the texts are asked for,
 * because the windows are read at that moment.
 */
#include "app/reminder_texts.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/values.h"
#include "platform/file_ops.h"
#include "platform/gbk.h"
#include "tests/support/session_fixture.h"

#include <QTest>
#include <climits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Lies far outside the offsets used here, which run from -400 to 400, so it cannot be mistaken for
// a real day.
constexpr int kUnset = INT_MIN;

// A day counted from the fixture's today (5 March 2012); kUnset leaves the field never set.
QDateTime day(int offset)
{
    // Must come before the arithmetic below, or INT_MIN would be added as a number of days.
    if (offset == kUnset)
        return neverSetDate();
    // Midnight in UTC, so no change to summer time shifts a day. Offset -30 gives 4 February and
    // -5 gives 29 February, 2012 being a leap year.
    return QDateTime(QDate(2012, 3, 5).addDays(offset), QTime(0, 0), Qt::UTC);
}

// Adds a ledger to the session; store, dir, clock and path() come from the base, which is complete
// before the constructor's body runs.
struct LedgerFixture : SessionFixture
{
    // The ledger lies in the fixture's own folder, the one path() must also lead to for the
    // settings.
    LedgerFixture() { ledger::openOrCreate(store, dir.path()); }

    // Adds a loan, or with record > 0 writes these values over that record.
    void addLoan(const QString& name, qint64 account, double balance, int due, int granted,
                 int reminder = kUnset, int extension = kUnset,
                 const QDateTime& limitation = neverSetDate(), int record = 0)
    {
        // Either way the record to be written has to be the current one, for modify below names no
        // record. A failed QVERIFY here leaves addLoan, not the test that called it.
        QVERIFY(record > 0 ? store.goTo(record) : store.addBlankRecord());
        // All eight fields are written, the unset ones too, so a record used again keeps nothing
        // from the row before.
        QVERIFY(store.modify({{ledger::名, name},
                              {ledger::科, account},
                              {ledger::金, balance},
                              {ledger::到, day(due)},
                              {ledger::借, day(granted)},
                              {ledger::约, day(reminder)},
                              {ledger::展期, day(extension)},
                              {ledger::时, limitation}}));
    }

    // Called anew for each gathering, so a test may change the settings file between rows without
    // rebuilding the fixture.
    ReminderWindows windows() const { return readReminderWindows(path(filenames::Villages)); }

    // The texts of the query over the ledger.
    ReminderTexts texts() { return readReminderTexts(store, clock.today(), windows()); }

    // The same gathered in the lookups' read of the ledger, as the start-up does.
    ReminderTexts sharedReadTexts()
    {
        // Takes the same day and windows as texts(), so a difference between the results can only
        // come from the way the records were read.
        ReminderCollector collector(clock.today(), windows());
        // The collector is declared first and so outlives the read built from it.
        const SharedRead gather = gatheringRead(collector);
        // The lookup entries themselves are not used. The collector is filled on the way and may
        // be asked for its texts only after this returns.
        readLookupEntries(store, &gather);
        return collector.texts();
    }

    void verifySharedReadAgrees(const ReminderTexts& texts)
    {
        // Compares whole texts, so order, headings and counts must agree and not just the loans
        // listed. The ledger is read again here, which means it must not have changed since the
        // caller took its texts.
        const ReminderTexts shared = sharedReadTexts();
        QCOMPARE(shared.dueSoon, texts.dueSoon);
        QCOMPARE(shared.followUp, texts.followUp);
        QCOMPARE(shared.further, texts.further);
    }
};

} // namespace

class TestReminderTexts : public QObject
{
    Q_OBJECT

    // One ledger for the table's rows, its single loan rewritten by each (making a ledger derives
    // its key, which takes a while).
    std::unique_ptr<LedgerFixture> m_shared;

private slots:
    // Runs once before the first test, so the ledger and its loan last through both tables.
    void initTestCase() { m_shared = std::make_unique<LedgerFixture>(); }

    // One loan, the windows from "pz.ini" (empty: none written), and the texts it appears in.
    void whichLoansAreListed_data()
    {
        // The order of the columns is the order in which row() streams its values.
        QTest::addColumn<double>("balance");
        QTest::addColumn<int>("due"); // days from today
        QTest::addColumn<int>("extension");
        QTest::addColumn<int>("granted");
        QTest::addColumn<int>("reminder");
        QTest::addColumn<QString>("pzIni");
        QTest::addColumn<bool>("dueSoon");
        QTest::addColumn<bool>("followUp");
        QTest::addColumn<bool>("further");

        // An empty value makes the test remove the settings file, so these rows show the default
        // windows.
        const QString none;
        auto row = [](const char* name, double balance, int due, int extension, int granted,
                      int reminder, const QString& ini, bool d, bool f, bool r) {
            QTest::newRow(name) << balance << due << extension << granted << reminder << ini << d
                                << f << r;
        };
        // Granted 400 days ago and due in 400 days: nothing to remind of.
        row("quiet loan", 1000, 400, kUnset, -400, kUnset, none, false, false, false);
        // The default window takes in both ends: 30 days ahead is 4 April and listed, 31 is 5
        // April and not. The rows for 30 and 31 days ago show the same edge on the past side.
        row("due in 30 days", 1000, 30, kUnset, -400, kUnset, none, true, false, false);
        row("due in 31 days", 1000, 31, kUnset, -400, kUnset, none, false, false, false);
        row("due today", 1000, 0, kUnset, -400, kUnset, none, true, false, false);
        row("due 30 days ago", 1000, -30, kUnset, -400, kUnset, none, true, false, false);
        row("due 31 days ago", 1000, -31, kUnset, -400, kUnset, none, false, false, false);
        // A settled loan reminds of nothing, not even of a follow-up date reached: no command
        // clears 约.
        row("settled, due today, follow-up date yesterday", 0, 0, kUnset, -30, -1, none, false,
            false, false);
        row("settled, follow-up date today", 0, 400, kUnset, -400, 0, none, false, false, false);
        // The balance is not zero but counts as settled. Otherwise this loan would be in two
        // texts, being due today and granted 30 days ago.
        row("balance within the tolerance", 5e-8, 0, kUnset, -30, kUnset, none, false, false,
            false);
        // The extension takes the place of the due date: 60 days ago is outside the window, 10
        // days ahead inside.
        row("extended to 10 days ahead", 1000, -60, 10, -400, kUnset, none, true, false, false);
        // The reverse case: the due date 10 days ago would be listed, but the extension moves the
        // loan out of the window.
        row("extended to 40 days ahead", 1000, -10, 40, -400, kUnset, none, false, false, false);
        // Were the extension used, 5 days ahead would be listed. Being earlier than the due date
        // it is passed over, and 60 days ahead is too far.
        row("extension before the due date is no extension", 1000, 60, 5, -400, kUnset, none, false,
            false, false);
        row("granted 30 days ago", 1000, 400, kUnset, -30, kUnset, none, false, true, false);
        // The first follow-up runs from 25 to 35 days after the grant, both included; 24 and 36
        // fall outside.
        row("granted 25 days ago", 1000, 400, kUnset, -25, kUnset, none, false, true, false);
        row("granted 35 days ago", 1000, 400, kUnset, -35, kUnset, none, false, true, false);
        row("granted 24 days ago", 1000, 400, kUnset, -24, kUnset, none, false, false, false);
        row("granted 36 days ago", 1000, 400, kUnset, -36, kUnset, none, false, false, false);
        // A follow-up date counts from its own day until 30 days later, so tomorrow's is too early
        // and one 31 days old has lapsed.
        row("follow-up date yesterday", 1000, 400, kUnset, -400, -1, none, false, false, true);
        row("follow-up date today", 1000, 400, kUnset, -400, 0, none, false, false, true);
        row("follow-up date tomorrow", 1000, 400, kUnset, -400, 1, none, false, false, false);
        row("follow-up date 30 days ago", 1000, 400, kUnset, -400, -30, none, false, false, true);
        row("follow-up date 31 days ago", 1000, 400, kUnset, -400, -31, none, false, false, false);
        row("no dates at all", 1000, kUnset, kUnset, kUnset, kUnset, none, false, false, false);

        // Written with CRLF line ends while the settings further down use LF alone, so both are
        // read.
        const QString wider = u"[提醒]\r\n到期天数=31\r\n跟踪起始天数=20\r\n跟踪截止天数=24\r\n"_s;
        row("31 days ahead in a 31-day window", 1000, 31, kUnset, -400, kUnset, wider, true, false,
            false);
        // By default 24 days would be too few. With the next row it shows that the configured
        // window replaces the default one: 30 days, normally listed, is now out.
        row("24 days ago in a 20-24 window", 1000, 400, kUnset, -24, kUnset, wider, false, true,
            false);
        row("30 days ago outside a 20-24 window", 1000, 400, kUnset, -30, kUnset, wider, false,
            false, false);
        // A window of zero days still holds the day itself.
        row("no due window: due today only", 1000, 0, kUnset, -400, kUnset,
            u"[提醒]\n到期天数=0\n"_s, true, false, false);
        // Both this row and the next would be listed with the default 30 days; with 5, day -5 is
        // the last one kept.
        row("5 days back: follow-up date 5 days ago", 1000, 400, kUnset, -400, -5,
            u"[提醒]\n备忘回溯天数=5\n"_s, false, false, true);
        row("5 days back: follow-up date 6 days ago", 1000, 400, kUnset, -400, -6,
            u"[提醒]\n备忘回溯天数=5\n"_s, false, false, false);
        // The answers are those of the defaults: 31 days ahead misses the 30-day window, a grant
        // 30 days ago lies within 25 to 35, and a follow-up date 30 days old is just inside.
        row("unreadable values give the defaults", 1000, 31, kUnset, -30, -30,
            u"[提醒]\n到期天数=三十一\n跟踪起始天数=-5\n跟踪截止天数=99999\n备忘回溯天数=1e3\n"_s,
            false, true, true);
        // Each number could stand alone, but 40 to 20 is no window. The pair falls back to 25 to
        // 35, which holds the 30 days.
        row("a follow-up window ending before it starts gives the defaults", 1000, 400, kUnset, -30,
            kUnset, u"[提醒]\n跟踪起始天数=40\n跟踪截止天数=20\n"_s, false, true, false);
        // The setting is found behind another section of the same file: 29 days leave out a loan
        // due in 30, which the default would list.
        row("villages beside the settings", 1000, 30, kUnset, -400, kUnset,
            u"[东村]\nyy=东村\n[提醒]\n到期天数=29\n"_s, false, false, false);
    }

    void whichLoansAreListed()
    {
        QFETCH(double, balance);
        QFETCH(int, due);
        QFETCH(int, extension);
        QFETCH(int, granted);
        QFETCH(int, reminder);
        QFETCH(QString, pzIni);
        QFETCH(bool, dueSoon);
        QFETCH(bool, followUp);
        QFETCH(bool, further);

        LedgerFixture& f = *m_shared;
        const QString settings = f.path(filenames::Villages);
        // Removing the file keeps a previous row's settings from reaching this one. The text is
        // written in GBK, the encoding the settings are read in.
        QVERIFY(pzIni.isEmpty() ? files::remove(settings)
                                : files::writeAll(settings, gbk::encode(pzIni)));
        // The count passes 1 once a loan has been added. So the first row to run adds a record and
        // later ones, from either table, write over it, even when a single row is run alone.
        f.addLoan(QStringLiteral("张三"), 201001000001, balance, due, granted, reminder, extension,
                  neverSetDate(), f.store.recordCount() > 1 ? ledger::kFirstLoan : 0);
        const ReminderTexts texts = f.texts();
        // The ledger holds one loan, so its name in a text is enough to tell that it was listed
        // there.
        QCOMPARE(texts.dueSoon.contains(QStringLiteral("张三")), dueSoon);
        QCOMPARE(texts.followUp.contains(QStringLiteral("张三")), followUp);
        QCOMPARE(texts.further.contains(QStringLiteral("张三")), further);
        QCOMPARE(texts.isEmpty(), !dueSoon && !followUp && !further);
        f.verifySharedReadAgrees(texts);
    }

    // A loan's limitation date 时, kept with a time of day as a posting leaves it, and whether the
    // due-soon text lists the loan (under the limitation heading: it falls due in 400 days).
    void limitationDatesCountByCalendarDay_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QDateTime>("limitation");
        QTest::addColumn<QString>("pzIni");
        QTest::addColumn<bool>("listed");

        const QString none;
        // Keeps the calendar day of the offset and sets only the time, in UTC like day() itself.
        auto at = [](int offset, const QTime& time) {
            return QDateTime(day(offset).date(), time, Qt::UTC);
        };
        const QTime lastSecond(23, 59, 59), firstSecond(0, 0, 1);
        // Now is 9:00; a comparison of moments would drop the first and the fourth row.
        QTest::newRow("60 days ahead, late in the day")
            << 1000.0 << at(60, lastSecond) << none << true;
        QTest::newRow("61 days ahead, early in the day")
            << 1000.0 << at(61, firstSecond) << none << false;
        QTest::newRow("today, before now") << 1000.0 << at(0, QTime(8, 0)) << none << true;
        QTest::newRow("30 days ago, early in the day")
            << 1000.0 << at(-30, firstSecond) << none << true;
        QTest::newRow("31 days ago, late in the day")
            << 1000.0 << at(-31, lastSecond) << none << false;
        QTest::newRow("settled") << 0.0 << at(10, QTime(15, 0)) << none << false;
        QTest::newRow("never set") << 1000.0 << neverSetDate() << none << false;
        QTest::newRow("empty date") << 1000.0 << emptyDate() << none << false;

        // The window now runs from today, 5 March, to 15 March. The times in its rows lie close to
        // midnight, where counting by moments would go wrong.
        const QString narrow = u"[提醒]\n时效提前天数=10\n时效回溯天数=0\n"_s;
        QTest::newRow("10 days ahead in a 10-day window")
            << 1000.0 << at(10, lastSecond) << narrow << true;
        QTest::newRow("11 days ahead in a 10-day window")
            << 1000.0 << at(11, firstSecond) << narrow << false;
        QTest::newRow("yesterday with no days back")
            << 1000.0 << at(-1, lastSecond) << narrow << false;
        // Nearly nine hours before now, yet listed: no days back still means the whole of today.
        QTest::newRow("today with no days back") << 1000.0 << at(0, firstSecond) << narrow << true;
        const QString unreadable = u"[提醒]\n时效提前天数=六十\n时效回溯天数=36501\n"_s;
        // The day lies exactly on the default edge, as does the next row's 30 days back.
        QTest::newRow("unreadable values give 60 days ahead")
            << 1000.0 << at(60, QTime(12, 0)) << unreadable << true;
        QTest::newRow("unreadable values give 30 days back")
            << 1000.0 << at(-30, QTime(12, 0)) << unreadable << true;
    }

    void limitationDatesCountByCalendarDay()
    {
        QFETCH(double, balance);
        QFETCH(QDateTime, limitation);
        QFETCH(QString, pzIni);
        QFETCH(bool, listed);

        LedgerFixture& f = *m_shared;
        const QString settings = f.path(filenames::Villages);
        QVERIFY(pzIni.isEmpty() ? files::remove(settings)
                                : files::writeAll(settings, gbk::encode(pzIni)));
        // Due in 400 days, granted 400 days ago and without a follow-up date, the loan can be
        // listed for its limitation date alone.
        f.addLoan(QStringLiteral("张三"), 201001000001, balance, 400, -400, kUnset, kUnset,
                  limitation, f.store.recordCount() > 1 ? ledger::kFirstLoan : 0);
        const ReminderTexts texts = f.texts();
        QCOMPARE(texts.dueSoon.contains(QStringLiteral("张三")), listed);
        // Finding the name does not tell why the loan is listed; the heading at the start does.
        QCOMPARE(texts.dueSoon.startsWith(QStringLiteral("时效日期在前")), listed);
        QVERIFY(texts.followUp.isEmpty() && texts.further.isEmpty());
        f.verifySharedReadAgrees(texts);
    }

    // The lines: heading with the count, captions, then one loan a line by date, its columns
    // separated by tabs, the due-soon text's limitation dates first; records without a name or
    // marked deleted are left out and the current record is kept.
    void linesAreOrderedByDateWithTheirColumns()
    {
        // A fresh ledger, because the counts in the headings and the record numbers depend on
        // exactly these loans.
        LedgerFixture f;
        auto at = [](int offset, int hour) { return day(offset).addSecs(hour * 3600); };
        // Listed twice in one text: limitation date 19 April, 45 days ahead, and due date 25
        // March, 20 days ahead.
        f.addLoan(QStringLiteral("李四"), 121001000002, 12345.5, 20, -400, kUnset, kUnset,
                  at(45, 16));
        // Its dates would put it into all three texts, so only the missing name keeps it out.
        f.addLoan(QString(), 0, 500, 1, -30, -1, kUnset, at(1, 10));
        // Due 60 days ago but extended to 12 March. Its limitation date, 61 days ahead, is one day
        // too far.
        f.addLoan(QStringLiteral("王五"), 121001000003, 800, -60, -400, -3, 7, at(61, 10));
        f.addLoan(QStringLiteral("赵六"), 301001000004, 1000000, -5, -30, kUnset, kUnset,
                  at(-2, 10));
        f.addLoan(QStringLiteral("孙七"), 301001000005, 700, 1, -30, -1, kUnset, at(1, 10));
        // Acts on the current record, the one just added, whose dates would otherwise list it in
        // all three texts.
        QVERIFY(f.store.deleteRecord());
        // A record in the middle, so that a gathering which left the store at its first or last
        // record would show.
        QVERIFY(f.store.goTo(3));

        const ReminderTexts texts = f.texts();
        QCOMPARE(f.store.recordNumber(), 3);
        f.verifySharedReadAgrees(texts);
        // Loans were added in another order than by date. The blank string is the empty line
        // between the two parts, each with its own count.
        QCOMPARE(
            texts.dueSoon.split(u'\n'),
            QStringList({QStringLiteral("时效日期在前30天至后60天以内、尚有余额的贷款共2笔，"
                                        "请注意诉讼时效："),
                         QStringLiteral("客户名称\t帐  号\t时效日期\t余额(元)"),
                         QStringLiteral("赵六\t301001000004\t2012年3月3日\t1,000,000.00"),
                         QStringLiteral("李四\t121001000002\t2012年4月19日\t12,345.50"), QString(),
                         QStringLiteral("到期日在前后30天以内、尚有余额的贷款共3笔，"
                                        "请注意清收和时效："),
                         QStringLiteral("客户名称\t帐  号\t到期日期\t余额(元)"),
                         QStringLiteral("赵六\t301001000004\t2012年2月29日\t1,000,000.00"),
                         QStringLiteral("王五\t121001000003\t2012年3月12日(展期)\t800.00"),
                         QStringLiteral("李四\t121001000002\t2012年3月25日\t12,345.50")}));
        QCOMPARE(texts.followUp.split(u'\n'),
                 QStringList({QStringLiteral("25至35天前发放的贷款共1笔，请做第一次跟踪调查："),
                              QStringLiteral("客户名称\t帐  号\t借款日期\t余额(元)"),
                              QStringLiteral("赵六\t301001000004\t2012年2月4日\t1,000,000.00")}));
        QCOMPARE(texts.further.split(u'\n'),
                 QStringList({QStringLiteral("约定日期在近30天以内已到、尚有余额的贷款共1笔："),
                              QStringLiteral("客户名称\t帐  号\t约定日期\t余额(元)"),
                              QStringLiteral("王五\t121001000003\t2012年3月2日\t800.00")}));
    }

    void emptyLedgerRemindsOfNothing()
    {
        LedgerFixture f;
        QVERIFY(f.texts().isEmpty());
        // With no loan to list, the gathering must still leave the store at its first record.
        QCOMPARE(f.store.recordNumber(), 1);
    }
};

QTEST_GUILESS_MAIN(TestReminderTexts)
#include "test_reminder_texts.moc"
