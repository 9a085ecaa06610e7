#include "data/ledger.h"
#include "interest/interest_engine.h"
#include "interest/rate_table.h"
#include "platform/grid_source.h"
#include "tests/support/session_fixture.h"

#include <QTest>

Q_DECLARE_METATYPE(RateTable)

namespace {

const QString kIndividual = QStringLiteral("个体");
const QString kCollective = QStringLiteral("集体");

// The worked loan: rates 7‰ from 2012-01-01 and 8‰ from 2012-03-01.
RateTable workedTable()
{
    return RateTable{{{QDate(2012, 1, 1), 7.0f}, {QDate(2012, 3, 1), 8.0f}}};
}

// Compares exactly: the figure is the 32-bit real nearest the rounded amount, nothing fuzzier.
void compareFigure(float actual, double expected)
{
    QVERIFY2(actual == float(expected), qPrintable(QStringLiteral("got %1, expected %2")
                                                       .arg(double(actual), 0, 'f', 6)
                                                       .arg(expected, 0, 'f', 6)));
}

} // namespace

class TestInterestEngine : public QObject
{
    Q_OBJECT

private slots:
    void accruedInterest_data();
    void accruedInterest();
    void computeForCurrentLoan_data();
    void computeForCurrentLoan();
};

void TestInterestEngine::accruedInterest_data()
{
    QTest::addColumn<QString>("nature");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QDate>("settledTo");
    QTest::addColumn<float>("ownRate");
    QTest::addColumn<RateTable>("table");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<double>("expected");

    const QDate today(2012, 3, 15);
    const RateTable worked = workedTable();
    // A table whose second row starts on 2012-03-01, to end a partial span there.
    const RateTable toMarch{{{QDate(2011, 1, 1), 6.0f}, {QDate(2012, 3, 1), 8.0f}}};

    // 止 before the first row: the stretch up to it runs at the loan's own rate (6‰).
    QTest::newRow("worked example, individual: P 10 days at own rate + S1 60 + S2 14")
        << kIndividual << 10000.0 << QDate(2011, 12, 20) << 6.0f << worked << today << 197.33;
    QTest::newRow("worked example, collective: P 11 actual days")
        << kCollective << 10000.0 << QDate(2011, 12, 20) << 6.0f << worked << today << 199.33;
    QTest::newRow("empty nature counts 30-day months")
        << QString() << 10000.0 << QDate(2011, 12, 20) << 6.0f << worked << today << 197.33;
    QTest::newRow("only the exact text 集体 counts actual days")
        << QStringLiteral("集体 ") << 10000.0 << QDate(2011, 12, 20) << 6.0f << worked << today
        << 197.33;

    // 止 inside a segment: the last row on or before it; later segments in full.
    QTest::newRow("止 in the second-to-last segment: P 20 days at 7 + S2")
        << kIndividual << 10000.0 << QDate(2012, 2, 10) << 6.0f << worked << today << 84.00;
    QTest::newRow("止 on the first row's date: P from the next day, 59 days at 7 + S2")
        << kIndividual << 10000.0 << QDate(2012, 1, 1) << 6.0f << worked << today << 175.00;
    QTest::newRow("止 on the last row's date: 13 days to today at 8")
        << kIndividual << 10000.0 << QDate(2012, 3, 1) << 6.0f << worked << today << 34.67;
    QTest::newRow("one row before 止: 34 days to today at that row's rate")
        << kIndividual << 10000.0 << QDate(2012, 2, 10) << 6.0f
        << RateTable{{{QDate(2011, 1, 1), 5.0f}}} << today << 56.67;

    // Four rows: the search for the row holding 止 must walk past the last rows to a middle one.
    // 止 on row 2's date: P 2011-10-02 to 2012-01-01 at row 2's 6‰ (89 days, 91 actual), then
    // rows 3 and 4 in full (60 days at 7, 14 days at 8).
    const RateTable fourRows{{{QDate(2011, 7, 1), 5.0f},
                              {QDate(2011, 10, 1), 6.0f},
                              {QDate(2012, 1, 1), 7.0f},
                              {QDate(2012, 3, 1), 8.0f}}};
    QTest::newRow("four rows, 止 on a middle row's date: P 89 days at 6 + S3 + S4")
        << kIndividual << 10000.0 << QDate(2011, 10, 1) << 6.0f << fourRows << today << 355.33;
    QTest::newRow("four rows, 止 on a middle row's date, actual days: P 91 days at 6 + S3 + S4")
        << kCollective << 10000.0 << QDate(2011, 10, 1) << 6.0f << fourRows << today << 359.33;
    QTest::newRow("four rows, 止 between the middle rows: P 45 days at 6 + S3 + S4")
        << kIndividual << 10000.0 << QDate(2011, 11, 15) << 6.0f << fourRows << today << 267.33;

    // 30-day count: the 31st behaves like the 30th, so nothing is subtracted after it.
    QTest::newRow("止 on the 31st, 30-day: 2012-01-31 to 2012-03-01 is 30 days")
        << kIndividual << 10000.0 << QDate(2012, 1, 31) << 6.0f << toMarch << today << 97.33;
    QTest::newRow("止 on the 30th, 30-day: the same 30 days")
        << kIndividual << 10000.0 << QDate(2012, 1, 30) << 6.0f << toMarch << today << 97.33;
    QTest::newRow("止 on the 31st, actual days: 29 days")
        << kCollective << 10000.0 << QDate(2012, 1, 31) << 6.0f << toMarch << today << 95.33;

    QTest::newRow("no table rows give 0")
        << kIndividual << 10000.0 << QDate(2011, 12, 20) << 6.0f << RateTable() << today << 0.0;
    QTest::newRow("止 later than today gives a negative figure: -26 days at 8")
        << kIndividual << 10000.0 << QDate(2012, 4, 10) << 6.0f << worked << today << -69.33;

    // 10 days × 375 × 1‰ ÷ 30000 is exactly 0.125: halves go away from zero.
    const RateTable oneRate{{{QDate(2011, 1, 1), 1.0f}}};
    QTest::newRow("a half cent rounds up")
        << kIndividual << 375.0 << QDate(2012, 3, 4) << 6.0f << oneRate << today << 0.13;
    QTest::newRow("a negative half cent rounds down")
        << kIndividual << 375.0 << QDate(2012, 3, 24) << 6.0f << oneRate << today << -0.13;
}

void TestInterestEngine::accruedInterest()
{
    QFETCH(QString, nature);
    QFETCH(double, balance);
    QFETCH(QDate, settledTo);
    QFETCH(float, ownRate);
    QFETCH(RateTable, table);
    QFETCH(QDate, today);
    QFETCH(double, expected);

    compareFigure(::accruedInterest(nature, balance, settledTo, ownRate, table, today), expected);
}

void TestInterestEngine::computeForCurrentLoan_data()
{
    QTest::addColumn<QString>("nature");
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<double>("expected");

    QTest::newRow("individual loan bound to the saved table")
        << kIndividual << QStringLiteral("利率表1") << 197.33;
    QTest::newRow("collective loan bound to the saved table")
        << kCollective << QStringLiteral("利率表1") << 199.33;
    QTest::newRow("no table named") << kIndividual << QString() << 0.0;
    QTest::newRow("a table name with no file") << kIndividual << QStringLiteral("利率表9") << 0.0;
}

void TestInterestEngine::computeForCurrentLoan()
{
    QFETCH(QString, nature);
    QFETCH(QString, tableName);
    QFETCH(double, expected);

    // The time of day plays no part.
    SessionFixture fixture(naiveTime(2012, 3, 15, 17, 30));
    Session& session = fixture.session;

    // The table as the editor saves it: a date typed as eight digits and one as the date cell
    // shows it, and a row without a rate that ends the table before a complete row.
    GridSource grid;
    grid.newTable(4, 4);
    const QStringList cells = {
        QStringLiteral("20120101"),     QString(), QStringLiteral("7"), QStringLiteral("调整"),
        QStringLiteral("2012年3月1日"), QString(), QStringLiteral("8"), QString(),
        QStringLiteral("20120310"),     QString(), QString(),           QString(),
        QStringLiteral("20120312"),     QString(), QStringLiteral("9"), QString(),
    };
    for (int at = 0; at < cells.size(); ++at)
        grid.setCellText(at / 4 + 1, at % 4 + 1, cells[at]);
    QString error;
    QVERIFY2(grid.save(fixture.path(QStringLiteral("利率表1")), &error), qPrintable(error));

    RecordStore& store = fixture.store;
    QVERIFY2(ledger::openOrCreate(store, session.dataDir().root()), qPrintable(store.lastError()));
    QVERIFY(store.addRecord({QStringLiteral("张三"), QStringLiteral("张庄村")}));
    QVERIFY(store.modify({{ledger::性, nature},
                          {ledger::金, 10000.0},
                          {ledger::止, naiveTime(2011, 12, 20)},
                          {ledger::利率, 6.0f},
                          {ledger::sjy, tableName}}));

    session.AccruedInterest = 12345.0f; // a figure left from an earlier loan
    ComputeAccruedInterest(session);
    compareFigure(session.AccruedInterest, expected);

    RateTableCache cache;
    session.AccruedInterest = 12345.0f;
    ComputeAccruedInterest(session, cache, session.clock().today());
    compareFigure(session.AccruedInterest, expected);
    ComputeAccruedInterest(session, cache, session.clock().today());
    compareFigure(session.AccruedInterest, expected);
    QCOMPARE(cache.loadCount(), tableName == QStringLiteral("利率表1") ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestInterestEngine)
#include "test_interest_engine.moc"
