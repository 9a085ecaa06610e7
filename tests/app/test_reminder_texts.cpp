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

constexpr int kUnset = INT_MIN;

// A day counted from the fixture's today (5 March 2012); kUnset leaves the field never set.
QDateTime day(int offset)
{
    if (offset == kUnset)
        return neverSetDate();
    return QDateTime(QDate(2012, 3, 5).addDays(offset), QTime(0, 0), Qt::UTC);
}

struct LedgerFixture : SessionFixture
{
    LedgerFixture() { ledger::openOrCreate(store, dir.path()); }

    // Adds a loan, or with record > 0 writes these values over that record.
    void addLoan(const QString& name, qint64 account, double balance, int due, int granted,
                 int reminder = kUnset, int extension = kUnset, int record = 0)
    {
        QVERIFY(record > 0 ? store.goTo(record) : store.addBlankRecord());
        QVERIFY(store.modify({{ledger::名, name},
                              {ledger::科, account},
                              {ledger::金, balance},
                              {ledger::到, day(due)},
                              {ledger::借, day(granted)},
                              {ledger::约, day(reminder)},
                              {ledger::展期, day(extension)}}));
    }

    ReminderWindows windows() const { return readReminderWindows(path(filenames::Villages)); }

    // The texts of the query over the ledger.
    ReminderTexts texts() { return readReminderTexts(store, clock.today(), windows()); }

    // The same gathered in the lookups' read of the ledger, as the start-up does.
    ReminderTexts sharedReadTexts()
    {
        ReminderCollector collector(clock.today(), windows());
        const SharedRead gather = gatheringRead(collector);
        readLookupEntries(store, &gather);
        return collector.texts();
    }

    void verifySharedReadAgrees(const ReminderTexts& texts)
    {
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
    void initTestCase() { m_shared = std::make_unique<LedgerFixture>(); }

    // One loan, the windows from "pz.ini" (empty: none written), and the texts it appears in.
    void whichLoansAreListed_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<int>("due"); // days from today
        QTest::addColumn<int>("extension");
        QTest::addColumn<int>("granted");
        QTest::addColumn<int>("reminder");
        QTest::addColumn<QString>("pzIni");
        QTest::addColumn<bool>("dueSoon");
        QTest::addColumn<bool>("followUp");
        QTest::addColumn<bool>("further");

        const QString none;
        auto row = [](const char* name, double balance, int due, int extension, int granted,
                      int reminder, const QString& ini, bool d, bool f, bool r) {
            QTest::newRow(name) << balance << due << extension << granted << reminder << ini << d
                                << f << r;
        };
        // Granted 400 days ago and due in 400 days: nothing to remind of.
        row("quiet loan", 1000, 400, kUnset, -400, kUnset, none, false, false, false);
        row("due in 30 days", 1000, 30, kUnset, -400, kUnset, none, true, false, false);
        row("due in 31 days", 1000, 31, kUnset, -400, kUnset, none, false, false, false);
        row("due today", 1000, 0, kUnset, -400, kUnset, none, true, false, false);
        row("due 30 days ago", 1000, -30, kUnset, -400, kUnset, none, true, false, false);
        row("due 31 days ago", 1000, -31, kUnset, -400, kUnset, none, false, false, false);
        row("settled, due today", 0, 0, kUnset, -30, -1, none, false, false, true);
        row("balance within the tolerance", 5e-8, 0, kUnset, -30, kUnset, none, false, false,
            false);
        row("extended to 10 days ahead", 1000, -60, 10, -400, kUnset, none, true, false, false);
        row("extended to 40 days ahead", 1000, -10, 40, -400, kUnset, none, false, false, false);
        row("extension before the due date is no extension", 1000, 60, 5, -400, kUnset, none, false,
            false, false);
        row("granted 30 days ago", 1000, 400, kUnset, -30, kUnset, none, false, true, false);
        row("granted 25 days ago", 1000, 400, kUnset, -25, kUnset, none, false, true, false);
        row("granted 35 days ago", 1000, 400, kUnset, -35, kUnset, none, false, true, false);
        row("granted 24 days ago", 1000, 400, kUnset, -24, kUnset, none, false, false, false);
        row("granted 36 days ago", 1000, 400, kUnset, -36, kUnset, none, false, false, false);
        row("follow-up date yesterday", 1000, 400, kUnset, -400, -1, none, false, false, true);
        row("follow-up date today", 1000, 400, kUnset, -400, 0, none, false, false, true);
        row("follow-up date tomorrow", 1000, 400, kUnset, -400, 1, none, false, false, false);
        row("no dates at all", 1000, kUnset, kUnset, kUnset, kUnset, none, false, false, false);

        const QString wider = u"[提醒]\r\n到期天数=31\r\n跟踪起始天数=20\r\n跟踪截止天数=24\r\n"_s;
        row("31 days ahead in a 31-day window", 1000, 31, kUnset, -400, kUnset, wider, true, false,
            false);
        row("24 days ago in a 20-24 window", 1000, 400, kUnset, -24, kUnset, wider, false, true,
            false);
        row("30 days ago outside a 20-24 window", 1000, 400, kUnset, -30, kUnset, wider, false,
            false, false);
        row("no due window: due today only", 1000, 0, kUnset, -400, kUnset,
            u"[提醒]\n到期天数=0\n"_s, true, false, false);
        row("unreadable values give the defaults", 1000, 31, kUnset, -30, kUnset,
            u"[提醒]\n到期天数=三十一\n跟踪起始天数=-5\n跟踪截止天数=99999\n"_s, false, true,
            false);
        row("a follow-up window ending before it starts gives the defaults", 1000, 400, kUnset, -30,
            kUnset, u"[提醒]\n跟踪起始天数=40\n跟踪截止天数=20\n"_s, false, true, false);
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
        QVERIFY(pzIni.isEmpty() ? files::remove(settings)
                                : files::writeAll(settings, gbk::encode(pzIni)));
        f.addLoan(QStringLiteral("张三"), 201001000001, balance, due, granted, reminder, extension,
                  f.store.recordCount() > 1 ? ledger::kFirstLoan : 0);
        const ReminderTexts texts = f.texts();
        QCOMPARE(texts.dueSoon.contains(QStringLiteral("张三")), dueSoon);
        QCOMPARE(texts.followUp.contains(QStringLiteral("张三")), followUp);
        QCOMPARE(texts.further.contains(QStringLiteral("张三")), further);
        QCOMPARE(texts.isEmpty(), !dueSoon && !followUp && !further);
        f.verifySharedReadAgrees(texts);
    }

    // The lines: heading with the count, captions, then one loan a line by date, its columns
    // separated by tabs; records without a name or marked deleted are left out and the current
    // record is kept.
    void linesAreOrderedByDateWithTheirColumns()
    {
        LedgerFixture f;
        f.addLoan(QStringLiteral("李四"), 121001000002, 12345.5, 20, -400);
        f.addLoan(QString(), 0, 500, 1, -30, -1);
        f.addLoan(QStringLiteral("王五"), 121001000003, 800, -60, -400, -3, 7);
        f.addLoan(QStringLiteral("赵六"), 301001000004, 1000000, -5, -30);
        f.addLoan(QStringLiteral("孙七"), 301001000005, 700, 1, -30, -1);
        QVERIFY(f.store.deleteRecord());
        QVERIFY(f.store.goTo(3));

        const ReminderTexts texts = f.texts();
        QCOMPARE(f.store.recordNumber(), 3);
        f.verifySharedReadAgrees(texts);
        QCOMPARE(texts.dueSoon.split(u'\n'),
                 QStringList({QStringLiteral("到期日在前后30天以内、尚有余额的贷款共3笔，"
                                             "请注意清收和时效："),
                              QStringLiteral("客户名称\t帐  号\t到期日期\t余额(元)"),
                              QStringLiteral("赵六\t301001000004\t2012年2月29日\t1,000,000.00"),
                              QStringLiteral("王五\t121001000003\t2012年3月12日(展期)\t800.00"),
                              QStringLiteral("李四\t121001000002\t2012年3月25日\t12,345.50")}));
        QCOMPARE(texts.followUp.split(u'\n'),
                 QStringList({QStringLiteral("25至35天前发放的贷款共1笔，请做第一次跟踪调查："),
                              QStringLiteral("客户名称\t帐  号\t借款日期\t余额(元)"),
                              QStringLiteral("赵六\t301001000004\t2012年2月4日\t1,000,000.00")}));
        QCOMPARE(texts.further.split(u'\n').mid(2),
                 QStringList({QStringLiteral("王五\t121001000003\t2012年3月2日\t800.00")}));
    }

    void emptyLedgerRemindsOfNothing()
    {
        LedgerFixture f;
        QVERIFY(f.texts().isEmpty());
        QCOMPARE(f.store.recordNumber(), 1);
    }
};

QTEST_GUILESS_MAIN(TestReminderTexts)
#include "test_reminder_texts.moc"
