/*
 * Checks the reports drawn from the ledger: settlement status, interest forecast, repayment
 * history, repayment lists and the journal. Tests either call the report functions directly and
 * read the text or list table they produce, or run the command the window would run and look at
 * the text box, the prompts and the recorded display hooks. The clock is fixed by the fixture, so
 * day counts and trail times are exact. Record 1 of the ledger is its header, so added loans start
 * at record 2. The failure and cancellation tests compare the ledger before and after, since a
 * forecast must be written whole or not at all.
 */
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/long_work.h"
#include "data/session.h"
#include "lists/interest_forecast.h"
#include "lists/list_grid.h"
#include "lists/list_table.h"
#include "lists/repayment_records.h"
#include "lists/settlement_status.h"
#include "lists/ui/list_host.h"
#include "lists/ui/report_commands.h"
#include "platform/gbk.h"
#include "platform/grid_source.h"
#include "tests/lists/listed_table.h"
#include "tests/support/damaged_file.h"
#include "tests/support/empty_ledger.h"
#include "tests/support/table_content.h"
#include "tests/support/without_permission_override.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTest>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<int, QVariant>>;

// A ledger with a main-window stand-in: the large text box, and the display hooks recorded.
struct ReportFixture : EmptyLedger
{
    explicit ReportFixture(const QDateTime& now = naiveTime(2012, 3, 5, 9))
    {
        // The hooks set below capture this, and the host keeps the address of the text box, so a
        // fixture must not be copied or moved.
        clock.set(now);
        host.textBox = &textBox;
        // Unlike the other hooks this one does real work: it leaves list mode and reopens the
        // ledger. Tests that set ListMode to 2 rely on it to get back to the ledger.
        host.refreshDisplay = [this] {
            calls << QStringLiteral("refresh");
            session.ListMode = 0;
            ledger::open(store, dir.path());
        };
        host.clearDisplay = [this] { calls << QStringLiteral("clear"); };
        // This hook is not recorded, so the calls compared in the tests consist of "refresh" and
        // "clear" alone.
        host.setLargeTextVisible = [](bool) {};
    }

    // jl of every record, header first.
    QList<qint64> forecastField()
    {
        QList<qint64> values;
        // The loop moves the store and leaves it on the last record; a test that cares about the
        // position has to set it again.
        for (int record = 1; record <= store.recordCount(); ++record) {
            store.goTo(record);
            values << store.integer(ledger::jl);
        }
        return values;
    }

    // Declared before the host that points to it, so it is destroyed after the host.
    QPlainTextEdit textBox;
    ListHost host;
    QStringList calls;
};

// The engine's worked case: balance 10000 at 6‰, settled to 20 December 2011, a table of 7‰
// from 1 January 2012 and 8‰ from 1 March 2012; on 15 March 2012 an individual owes 197.33 and
// a collective 199.33.
void writeWorkedRateTable(const Session& session)
{
    // Each row holds a starting date in column 1 and a rate in column 3; columns 2 and 4 stay
    // empty. A failed QVERIFY2 returns from this helper only: the test is marked as failed but its
    // caller runs on.
    GridSource grid;
    grid.newTable(2, 4);
    grid.setCellText(1, 1, QStringLiteral("20120101"));
    grid.setCellText(1, 3, QStringLiteral("7"));
    grid.setCellText(2, 1, QStringLiteral("20120301"));
    grid.setCellText(2, 3, QStringLiteral("8"));
    QString error;
    QVERIFY2(grid.save(session.dataDir().path(QStringLiteral("利率表1")), &error),
             qPrintable(error));
}

Fields workedLoan(const QString& name, const QString& nature)
{
    // The rate table must stay the last entry: forecastNamesLoansReckonedWithoutTheirTable swaps
    // it through back().
    return {{ledger::名, name},
            {ledger::性, nature},
            {ledger::金, 10000.0},
            {ledger::利率, 6.0f},
            {ledger::止, naiveTime(2011, 12, 20)},
            {ledger::sjy, QStringLiteral("利率表1")}};
}

QStringList listedNames(const QString& statusText)
{
    QStringList names;
    // A line is one space, the name, then the separator. For " 张三  息止: …" the separator starts at
    // 3, so two characters are taken from position 1. Without a name it starts at 1 and the result
    // is empty.
    for (const QString& line : statusText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        names << line.mid(1, line.indexOf(QStringLiteral("  息止: ")) - 1);
    return names;
}

} // namespace

// A test function runs once for each of its data rows and builds its own fixture each time, so no
// row sees the ledger of another.
class TestRepaymentReports : public QObject
{
    Q_OBJECT

private slots:
    void statusLists_data();
    void statusLists();
    void statusLineAndDisplacedLedger();

    void forecastWritesTruncatedFiguresAndLists();
    void forecastThatCannotBeWrittenChangesNothing();
    void forecastOnADamagedLedgerChangesNothing();
    void cancelledForecastChangesNothing_data();
    void cancelledForecastChangesNothing();
    void forecastNamesLoansReckonedWithoutTheirTable();

    void loanHistory_data();
    void loanHistory();
    void repaymentLists_data();
    void repaymentLists();
    void journal_data();
    void journal();
    void largeJournalIsShownAfterTheAdvice();
};

// Loans settled to so many days before now (9:00 on 5 March 2012), by name.
void TestRepaymentReports::statusLists_data()
{
    QTest::addColumn<SettlementStatus>("status");
    QTest::addColumn<QStringList>("expected");

    // "92天零9时" is settled to midnight 92 days back: by 9:00 d exceeds 92, so the loan is no
    // longer within the quarter. The loans named by a bare number sit exactly on that many days.
    QTest::newRow("一季内已结息") << SettlementStatus::SettledWithinQuarter
                                  << QStringList{QStringLiteral("10"), QStringLiteral("未来"),
                                                 QStringLiteral("无名")};
    // The two quarter lists do not divide the ledger between them: a loan at exactly 92 days is in
    // neither, and those from 183 days on are too old for this one.
    QTest::newRow("一季内未结息") << SettlementStatus::UnsettledWithinQuarter
                                  << QStringList{QStringLiteral("92天零9时")};
    // Names come in the order in which the loans were added, which is why the loan of 92 days and
    // 9 hours follows the one of 183 days. The loan at exactly 366 days is in neither of the year
    // lists.
    QTest::newRow("一年内已结息") << SettlementStatus::SettledWithinYear
                                  << QStringList{
                                         QStringLiteral("10"),   QStringLiteral("92"),
                                         QStringLiteral("183"),  QStringLiteral("92天零9时"),
                                         QStringLiteral("未来"), QStringLiteral("无名")};
    QTest::newRow("一年内未结息") << SettlementStatus::UnsettledWithinYear
                                  << QStringList{QStringLiteral("400")};
    // This list and the next overlap: 1090 days is expected in both, while 1080 is only here and
    // 1100 only there.
    QTest::newRow("三年内未结息") << SettlementStatus::UnsettledWithinThreeYears
                                  << QStringList{QStringLiteral("400"), QStringLiteral("732"),
                                                 QStringLiteral("1080"), QStringLiteral("1090")};
    // A loan with no settlement date counts as unsettled beyond three years and appears in no
    // other list.
    QTest::newRow("三年外未结息") << SettlementStatus::UnsettledBeyondThreeYears
                                  << QStringList{QStringLiteral("1090"), QStringLiteral("1100"),
                                                 QStringLiteral("从未结息")};
}

void TestRepaymentReports::statusLists()
{
    QFETCH(SettlementStatus, status);
    QFETCH(QStringList, expected);

    ReportFixture f;
    const QDateTime now = f.clock.now();
    Transaction transaction(f.store);
    // addDays() keeps the time at 9:00, so these loans are a whole number of days old. The loan of
    // 4 December 2011 starts at midnight and comes to 92 days and 9 hours.
    for (int days : {10, 92, 183, 366, 400, 732, 1080, 1090, 1100})
        f.addLoan({{ledger::名, QString::number(days)}, {ledger::止, now.addDays(-days)}});
    f.addLoan({{ledger::名, QStringLiteral("92天零9时")}, {ledger::止, naiveTime(2011, 12, 4)}});
    f.addLoan({{ledger::名, QStringLiteral("从未结息")}});
    f.addLoan({{ledger::名, QStringLiteral("未来")}, {ledger::止, now.addDays(5)}});
    // Records without a name are listed too; its line starts with the space and no name.
    f.addLoan({{ledger::止, now.addDays(-1)}});
    // The header record is never walked.
    QVERIFY(ledger::stampHeader(f.store, now));
    QVERIFY(transaction.commit());

    QStringList names = listedNames(settlementstatus::statusText(f.session, status));
    // Gives the nameless loan a visible label, so that a failed comparison shows which entry is
    // meant.
    for (QString& name : names) {
        if (name.isEmpty())
            name = QStringLiteral("无名");
    }
    QCOMPARE(names, expected);
}

void TestRepaymentReports::statusLineAndDisplacedLedger()
{
    ReportFixture f;
    f.addLoan({{ledger::名, QStringLiteral("张三")},
               {ledger::止, naiveTime(2012, 1, 20, 15, 30)},
               {ledger::科, qint64(1011203000123)}});
    f.addLoan({{ledger::名, QStringLiteral("李四")}, {ledger::止, naiveTime(2008, 1, 1)}});
    f.session.currentRecord = 2;
    // The settlement was stored with 15:30, but the line shows the day alone. 李四, settled in 2008,
    // must not appear.
    const QString expected =
        QStringLiteral(" 张三  息止: 2012年1月20日   科目帐号: 1011203000123\r\n");

    // Another table left current (here a list holding only 李四) does not change what is walked.
    QVERIFY(listtable::copyToListTable(
        f.session,
        [](const RecordStore& s) { return s.text(ledger::名) == QStringLiteral("李四"); },
        listtable::standardFields()));
    // From here the current table is the list holding only 李四. A report that walked the current
    // table would find nobody settled within the quarter and show no line.
    QVERIFY(f.store.openReplacingCurrent(listtable::path(f.session), listtable::kAlias,
                                         tablekeys::ledgerPassword()));
    f.session.ListMode = 2;

    showSettlementStatus(f.session, f.host, SettlementStatus::SettledWithinQuarter);

    // Only the display is cleared: this command does not refresh, even with ListMode at 2.
    QCOMPARE(f.calls, QStringList{QStringLiteral("clear")});
    // The text box gives its lines back with bare line feeds, so the expected text is converted.
    // The copy is needed because replace() changes the string it is called on.
    QCOMPARE(f.textBox.toPlainText(),
             QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(f.textBox.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The report has to leave the ledger current again and stand on the session's record, not
    // where its walk ended.
    QCOMPARE(f.store.current(), ledger::kAlias);
    QCOMPARE(f.store.recordNumber(), 2);
}

void TestRepaymentReports::forecastWritesTruncatedFiguresAndLists()
{
    ReportFixture f(naiveTime(2012, 3, 15, 17));
    writeWorkedRateTable(f.session);
    f.addLoan(workedLoan(QStringLiteral("个体户"), QStringLiteral("个体")));
    f.addLoan(workedLoan(QStringLiteral("集体户"), QStringLiteral("集体")));
    // This loan names no rate table and starts with 88 in jl. The forecast must overwrite that
    // with 0, or an outdated figure would stay in the list and its total.
    f.addLoan({{ledger::名, QStringLiteral("无利率表")}, {ledger::金, 500.0}, {ledger::jl, 88}});
    // A record without a name gets its figure too, but is not listed.
    f.addLoan(workedLoan(QString(), QStringLiteral("个体")));
    // A marker in the header record: it must still be 5 afterwards, which shows that the writing
    // pass leaves record 1 alone.
    QVERIFY(f.store.goTo(1) && f.store.write(ledger::jl, 5));
    f.session.currentRecord = 3;

    QString error;
    QVERIFY2(interestforecast::writeForecast(f.session, &error), qPrintable(error));
    // Figures are cut, not rounded up: 197.33 gives 197 and 199.33 gives 199. The last 197 belongs
    // to the nameless record.
    QCOMPARE(f.forecastField(), (QList<qint64>{5, 197, 199, 0, 197}));
    QCOMPARE(f.store.current(), ledger::kAlias);
    // The clock stands still, so a span from now to now finds the entry. The whole forecast makes
    // one entry covering four loans, the nameless one and the one set to 0 included.
    const std::vector<trail::Entry> entries =
        trail::trailBetween(f.store, f.clock.now(), f.clock.now());
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries.front().command, QStringLiteral("应收利息预测"));
    QCOMPARE(entries.front().loans, 4);
    QCOMPARE(entries.front().changes.front().field, int(ledger::jl));

    // fillList() shows what writeForecast() has stored, so it has to come second.
    QVERIFY2(interestforecast::fillList(f.session, &error), qPrintable(error));
    QCOMPARE(f.session.ListKind, interestforecast::kListKind);
    const ListedTable listed = readListedTable(f.store, listtable::path(f.session));
    QCOMPARE(listed.fieldNames.size(), 21);
    QCOMPARE(listed.fieldNames.at(1), QStringLiteral("客户名称"));
    QCOMPARE(listed.fieldNames.at(20), QStringLiteral("jl"));
    // Three rows, not four: the nameless record has a figure but no line.
    QCOMPARE(listed.column(QStringLiteral("jl")),
             (QStringList{QStringLiteral("197"), QStringLiteral("199"), QStringLiteral("0")}));

    GridSource grid;
    QVERIFY(listgrid::build(f.session, grid));
    // The grid counts columns from 1, so its column 21 is field 20 of the list. The last row
    // carries the total 197 + 199 + 0 = 396, without the nameless record's 197.
    QCOMPARE(grid.cellText(1, 21), QStringLiteral("应收未收利息"));
    QCOMPARE(grid.cellText(grid.rowCount(), 21), QStringLiteral("396"));
}

void TestRepaymentReports::forecastThatCannotBeWrittenChangesNothing()
{
    ReportFixture f(naiveTime(2012, 3, 15, 17));
    writeWorkedRateTable(f.session);
    f.addLoan(workedLoan(QStringLiteral("个体户"), QStringLiteral("个体")));
    f.addLoan(workedLoan(QStringLiteral("集体户"), QStringLiteral("集体")));
    // A recognisable old value: had the forecast got through, this record would hold 197 instead
    // of 7.
    QVERIFY(f.store.goTo(2) && f.store.write(ledger::jl, 7));
    const QList<qint64> before = f.forecastField();
    f.session.ListMode = 2;

    // A data directory that cannot be written keeps the engine from journalling the change.
    QFile::Permissions permissions = QFileInfo(f.dir.path()).permissions();
    {
        // A process that is allowed to override folder permissions would write in spite of them
        // and the forecast would succeed, so the test is skipped there.
        const WithoutPermissionOverride noOverride;
        if (noOverride.overridden())
            QSKIP("this process may write into read-only folders");
        // Read and execute permission still let files in the folder be opened, but no new file can
        // be created in it.
        QVERIFY(QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        runInterestForecast(f.session, f.host);
        // Restored before any result is checked. A failing check returns at once and would
        // otherwise leave a folder that cannot be cleaned up.
        QVERIFY(QFile::setPermissions(f.dir.path(), permissions));
    }

    QCOMPARE(f.calls, QStringList{QStringLiteral("refresh")});
    QCOMPARE(f.prompts.shown().size(), 1);
    const auto& shown = f.prompts.shown().first();
    QCOMPARE(shown.title, titles::Error);
    QCOMPARE(shown.icon, PromptIcon::Error);
    // The reason after the lead depends on the system, so the test only asks that there is one.
    const QString lead = QStringLiteral("应收利息预测失败，台帐没有改动：");
    QVERIFY2(shown.text.startsWith(lead) && shown.text.size() > lead.size(),
             qPrintable(shown.text));
    QVERIFY(!QFileInfo::exists(listtable::path(f.session)));
    // Opened afresh, so the comparison that follows reads the stored ledger.
    QVERIFY(ledger::open(f.store, f.dir.path()));
    QCOMPARE(f.forecastField(), before);
    QCOMPARE(f.session.ListKind, QString());
}

void TestRepaymentReports::forecastOnADamagedLedgerChangesNothing()
{
    ReportFixture f(naiveTime(2012, 3, 15, 17));
    writeWorkedRateTable(f.session);
    f.addLoan(workedLoan(QStringLiteral("个体户"), QStringLiteral("个体")));
    QVERIFY(tornLedger(f.store, f.dir.path()));
    // Taken after the damage was done: the point is that the forecast leaves the damaged file byte
    // for byte as it found it.
    const QByteArray hash = fileHash(f.store.path());
    f.session.ListMode = 2;

    runInterestForecast(f.session, f.host);

    QCOMPARE(f.prompts.shown().size(), 1);
    const QString& text = f.prompts.shown().first().text;
    // The message has to name the damage and point to the recovery command, not merely report a
    // failure.
    QVERIFY2(text.startsWith(QStringLiteral("应收利息预测失败，台帐没有改动：台帐文件已损坏（")) &&
                 text.contains(QStringLiteral("“数据恢复”")),
             qPrintable(text));
    QVERIFY(!QFileInfo::exists(listtable::path(f.session)));
    const QString path = f.store.path();
    // The path was fetched while the ledger was open. Closing comes before hashing, so that a
    // write made on closing would also show up as a change.
    f.store.closeAll();
    QCOMPARE(fileHash(path), hash);
}

void TestRepaymentReports::cancelledForecastChangesNothing_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("atDone");
    // The steps: the check of the ledger, the computing pass, the writing pass.
    QTest::newRow("while the ledger is checked") << 1 << 0;
    QTest::newRow("while computing") << 2 << 2;
    // The hardest case: with four loans, two are already written when the cancel arrives, and both
    // must be undone.
    QTest::newRow("while writing, after some writes") << 3 << 2;
}

void TestRepaymentReports::cancelledForecastChangesNothing()
{
    QFETCH(int, step);
    QFETCH(int, atDone);
    ReportFixture f(naiveTime(2012, 3, 15, 17));
    writeWorkedRateTable(f.session);
    for (int loan = 0; loan < 4; ++loan)
        f.addLoan(workedLoan(QStringLiteral("户%1").arg(loan), QStringLiteral("个体")));
    const QStringList before = tableContent(f.store);
    // Has to be arranged before the forecast starts, as the command returns only when the work has
    // ended.
    f.prompts.cancelWork({step, atDone});

    runInterestForecast(f.session, f.host);

    QCOMPARE(f.prompts.shownTexts(), QStringList{LongWork::CancelledText});
    // The checking, computing and writing steps form one piece of work with one caption. A
    // cancelled run must never have reported 100 percent.
    QCOMPARE(f.prompts.works().size(), size_t(1));
    const WorkRecord& work = f.prompts.works().front();
    QCOMPARE(work.caption, interestforecast::kCaption);
    QVERIFY(work.cancelled);
    QVERIFY(!work.percents.contains(100));
    QVERIFY(!QFileInfo::exists(listtable::path(f.session)));
    QVERIFY(ledger::open(f.store, f.dir.path()));
    // The content alone would not show a broken file, so the integrity report is checked as well.
    // The trail must be empty too, since an undone forecast is no change.
    QCOMPARE(f.store.integrityReport(), QStringLiteral("ok"));
    QCOMPARE(tableContent(f.store), before);
    QVERIFY(trail::trailBetween(f.store, f.clock.now(), f.clock.now()).empty());
}

void TestRepaymentReports::forecastNamesLoansReckonedWithoutTheirTable()
{
    ReportFixture f(naiveTime(2012, 3, 15, 17));
    writeWorkedRateTable(f.session);
    QVERIFY(QFile::copy(f.path(QStringLiteral("利率表1")), f.path(QStringLiteral("利率表2"))));
    QFile damaged(f.path(QStringLiteral("利率表2")));
    // ReadWrite keeps the existing content, where WriteOnly alone would empty the file.
    // Overwriting the last four bytes with four others damages the table without changing its
    // length.
    QVERIFY(damaged.open(QIODevice::ReadWrite));
    QVERIFY(damaged.seek(damaged.size() - 4));
    damaged.write("torn");
    // Closing flushes the damage to disk before the forecast reads the table.
    damaged.close();
    const auto onTable = [](const QString& name, const QString& table) {
        Fields loan = workedLoan(name, QStringLiteral("个体"));
        loan.back().second = table;
        return loan;
    };
    // One loan on a good table, three on the damaged one, of which one has no name, and one on a
    // table that does not exist.
    f.addLoan(onTable(QStringLiteral("表好"), QStringLiteral("利率表1")));
    f.addLoan(onTable(QStringLiteral("表坏甲"), QStringLiteral("利率表2")));
    f.addLoan(onTable(QStringLiteral("表缺"), QStringLiteral("利率表3")));
    f.addLoan(onTable(QString(), QStringLiteral("利率表2")));
    f.addLoan(onTable(QStringLiteral("表坏乙"), QStringLiteral("利率表2")));

    QString error;
    interestforecast::Unreckoned unreckoned;
    QVERIFY2(interestforecast::writeForecast(f.session, &error, &unreckoned), qPrintable(error));
    // The header and the four loans without a usable table have 0. One bad table does not stop the
    // forecast: it succeeds, and the first loan still gets its 197.
    QCOMPARE(f.forecastField(), (QList<qint64>{0, 197, 0, 0, 0, 0}));
    QCOMPARE(unreckoned.damagedTables, QStringList{QStringLiteral("利率表2")});
    // The damaged table is reported once although three loans use it. The nameless loan is in the
    // count of 3 but cannot be listed, and the text then ends its two names with "等".
    QCOMPARE(unreckoned.loanNames,
             (QStringList{QStringLiteral("表坏甲"), QStringLiteral("表坏乙")}));
    QCOMPARE(unreckoned.loans, 3);
    QCOMPARE(interestforecast::unreckonedText(unreckoned),
             QStringLiteral("利率表2已损坏，无法读取\n以下3户贷款的应收利息没有按利率表计算：\n"
                            "表坏甲、表坏乙等"));
    // A missing table is no table, as before: nothing to say.
    QCOMPARE(interestforecast::unreckonedText({}), QString());
}

void TestRepaymentReports::loanHistory_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<QString>("expected");

    const QString history =
        QStringLiteral("原贷金额：5000元\r\n     2012年3月1日   还本：1000元    "
                       "付息：元");
    // The name is put directly before the history, with no separator between them.
    QTest::newRow("with history") << history << QStringLiteral("王五") + history;
    QTest::newRow("without history")
        << QString() << QStringLiteral("\r\n\r\n\r\n             王五目前没有还款记录");
}

void TestRepaymentReports::loanHistory()
{
    QFETCH(QString, history);
    QFETCH(QString, expected);

    ReportFixture f;
    f.addLoan({{ledger::名, QStringLiteral("张三")}, {ledger::备, QStringLiteral("别人的")}});
    f.addLoan({{ledger::名, QStringLiteral("王五")}, {ledger::备, history}});
    f.session.currentRecord = 3;
    f.session.ListMode = 2;
    // The store stands on record 2 while the session points to record 3. historyText() reads the
    // store's record and gives 张三; the command must go by the session and show 王五.
    QVERIFY(f.store.goTo(2));

    QCOMPARE(repaymentrecords::historyText(f.store), QStringLiteral("张三别人的"));
    showLoanHistory(f.session, f.host);

    // The order matters: the display is refreshed first and cleared after it, just before the
    // history is shown.
    QCOMPARE(f.calls, (QStringList{QStringLiteral("refresh"), QStringLiteral("clear")}));
    QCOMPARE(f.textBox.toPlainText(),
             expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(f.textBox.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

void TestRepaymentReports::repaymentLists_data()
{
    QTest::addColumn<repaymentrecords::Period>("period");
    QTest::addColumn<QStringList>("expected");

    using repaymentrecords::Period;
    QTest::newRow("本日") << Period::Today
                          << QStringList{QStringLiteral("今日还本"), QStringLiteral("今日付息")};
    // The month list includes the two loans of today, and names keep the order in which they were
    // added.
    QTest::newRow("本月") << Period::ThisMonth
                          << QStringList{QStringLiteral("今日还本"), QStringLiteral("今日付息"),
                                         QStringLiteral("月初还本"), QStringLiteral("月末付息")};
    // The loans repaid today are missing here: the year rows are given no dates at all, only a
    // value in ledger::b or ledger::x.
    QTest::newRow("本年") << Period::ThisYear
                          << QStringList{QStringLiteral("本年还本"), QStringLiteral("本年付息")};
}

// Now is 9:00 on 5 March 2012.
void TestRepaymentReports::repaymentLists()
{
    QFETCH(repaymentrecords::Period, period);
    QFETCH(QStringList, expected);

    ReportFixture f;
    Transaction transaction(f.store);
    // The header record's 本息日 is the time of the last change: today, but it has no name.
    QVERIFY(ledger::stampHeader(f.store, f.clock.now()));
    // Later today than now still is today; the time of day plays no part.
    f.addLoan({{ledger::名, QStringLiteral("今日还本")},
               {ledger::本日, naiveTime(2012, 3, 5, 17)},
               {ledger::还时, naiveTime(2012, 3, 5, 17)}});
    f.addLoan({{ledger::名, QStringLiteral("今日付息")},
               {ledger::本息日, naiveTime(2012, 3, 5)},
               {ledger::还息时, naiveTime(2012, 3, 5)}});
    f.addLoan({{ledger::名, QStringLiteral("月初还本")},
               {ledger::本日, naiveTime(2012, 3, 1)},
               {ledger::还时, naiveTime(2012, 3, 1)}});
    // The month runs to the last moment of its last day, and not a moment before its first.
    f.addLoan({{ledger::名, QStringLiteral("月末付息")},
               {ledger::本息日, naiveTime(2012, 3, 31, 23, 59, 59)},
               {ledger::还息时, naiveTime(2012, 3, 31, 23, 59, 59)}});
    // One second before March begins, so it belongs to no list of this month.
    f.addLoan({{ledger::名, QStringLiteral("上月末还本")},
               {ledger::本日, naiveTime(2012, 2, 29, 23, 59, 59)},
               {ledger::还时, naiveTime(2012, 2, 29, 23, 59, 59)}});
    // Right month, wrong year: comparing the month number alone would list it. Its 1e-8 in
    // ledger::b is too close to zero to bring it into the year list.
    f.addLoan({{ledger::名, QStringLiteral("去年三月")},
               {ledger::本息日, naiveTime(2011, 3, 5)},
               {ledger::还息时, naiveTime(2011, 3, 5)},
               {ledger::b, 1e-8}});
    // A negative value counts as well; the test is for a difference from zero, not for a positive
    // amount.
    f.addLoan({{ledger::名, QStringLiteral("本年还本")}, {ledger::b, -3.0}});
    f.addLoan({{ledger::名, QStringLiteral("本年付息")}, {ledger::x, 0.5}});
    // An emptied slot with a repayment today is no loan of the day.
    f.addLoan({{ledger::本日, naiveTime(2012, 3, 5)}});
    QVERIFY(transaction.commit());

    QString error;
    // The list is written to its own table, and the ledger must be current again afterwards.
    QVERIFY2(repaymentrecords::fillList(f.session, period, &error), qPrintable(error));
    QCOMPARE(f.store.current(), ledger::kAlias);
    const ListedTable listed = readListedTable(f.store, listtable::path(f.session));
    QCOMPARE(listed.fieldNames.size(), 20);
    QCOMPARE(listed.fieldNames.first(), QStringLiteral("贷款科目"));
    QCOMPARE(listed.column(QStringLiteral("客户名称")), expected);
}

void TestRepaymentReports::journal_data()
{
    QTest::addColumn<QString>("unitName");
    QTest::addColumn<QByteArray>("journal"); // empty: no file
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("tooLarge");

    // The entries begin with a line break and the heading ends with one, so an empty line stands
    // between them.
    const QString entries = QStringLiteral(
        "\r\n2012年3月1日张三还利息150元; 还本金2000元\r\n2012年3月2日李四还本金500元");
    QTest::newRow("unit name and two entries")
        << QStringLiteral("城关信用社") << gbk::encode(entries)
        << QStringLiteral("     城关信用社历年还本还息流水帐\r\n") + entries << false;
    // A missing journal is no error: the heading alone is shown.
    QTest::newRow("no unit name, no journal")
        << QString() << QByteArray() << QStringLiteral("     历年还本还息流水帐\r\n") << false;

    // The letter takes one byte in the file and one character on screen, so the array's length is
    // exactly the size being tested.
    const QByteArray atLimit(int(repaymentrecords::kLargeJournalBytes), 'a');
    // The plus binds tighter than the stream operator, so heading and content arrive as one value.
    // Exactly at the limit is not yet too large; the next row has one byte more and is, though its
    // text is still returned in full.
    QTest::newRow("56000 bytes") << QString() << atLimit
                                 << QStringLiteral("     历年还本还息流水帐\r\n") +
                                        QString::fromLatin1(atLimit)
                                 << false;
    QTest::newRow("56001 bytes") << QString() << atLimit + 'b'
                                 << QStringLiteral("     历年还本还息流水帐\r\n") +
                                        QString::fromLatin1(atLimit + 'b')
                                 << true;
}

void TestRepaymentReports::journal()
{
    QFETCH(QString, unitName);
    QFETCH(QByteArray, journal);
    QFETCH(QString, expected);
    QFETCH(bool, tooLarge);

    ReportFixture f;
    f.session.unitName = unitName;
    if (!journal.isEmpty()) {
        QFile file(f.path(filenames::Journal));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file object goes out of scope right after this and closes, so the journal is
        // complete on disk before it is read.
        QCOMPARE(file.write(journal), journal.size());
    }

    const repaymentrecords::JournalView view = repaymentrecords::journalView(f.session);
    QCOMPARE(view.text, expected);
    QCOMPARE(view.tooLarge, tooLarge);
}

void TestRepaymentReports::largeJournalIsShownAfterTheAdvice()
{
    ReportFixture f;
    f.session.ListMode = 2;
    const QString line = QStringLiteral("\r\n2012年3月1日张三还利息150元");
    // Each entry takes 29 bytes in GBK, so 3000 of them make 87,000, well above the limit of
    // 56,000.
    const QString entries = line.repeated(3000); // about 90,000 bytes
    QFile file(f.path(filenames::Journal));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(gbk::encode(entries));
    file.close();

    showRepaymentJournal(f.session, f.host);

    QCOMPARE(f.calls, (QStringList{QStringLiteral("refresh"), QStringLiteral("clear")}));
    // Size leads to one prompt without a title, not to a refusal: the text follows in full.
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().title, QString());
    QCOMPARE(f.prompts.shown().first().text, repaymentrecords::kLargeJournalMessage);
    // The heading, the empty line after it and 3000 entries make 3002 blocks.
    QCOMPARE(f.textBox.document()->blockCount(), 3002);
    QCOMPARE(f.textBox.toPlainText(),
             QString(QStringLiteral("     历年还本还息流水帐\r\n") + entries)
                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// The fixture holds a text box, so a full GUI application object is needed even for the tests that
// never look at it.
QTEST_MAIN(TestRepaymentReports)
#include "test_repayment_reports.moc"
