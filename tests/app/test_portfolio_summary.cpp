/*
 * Reads one filled fixture book twice, through portfolio::readFigures for the charts and
 * generalledger::readSummary for the totals, and compares the amounts. Each expected value comes
 * from the other reader and not from a constant, so the fixture's book can change without new
 * figures here.
 */
#include "app/general_ledger.h"
#include "lists/portfolio_figures.h"
#include "tests/lists/portfolio_fixture.h"

#include <QTest>

using portfolio::Chart;
using portfolio::ChartKind;

namespace {

// Adds up one series over its bars; at() throws if the chart has no such series.
double sumOf(const Chart& chart, int series)
{
    double sum = 0.0;
    for (const portfolio::Bar& bar : chart.bars.at(size_t(series)))
        sum += bar.tally.amount;
    return sum;
}

} // namespace

// The charts and the general-ledger summary read the same book: the balances by class and the
// year's collections must come out the same.
class TestPortfolioSummary : public QObject
{
    Q_OBJECT

private slots:
    void chartsAgreeWithTheSummary()
    {
        PortfolioFixture f;
        f.addBook();
        portfolio::Figures figures;
        QVERIFY(portfolio::readFigures(f.session, &figures));
        const generalledger::Totals totals = generalledger::readSummary(f.session).totals;

        const Chart& five = figures.chart(ChartKind::FiveLevel);
        // Relies on bar i and array element i meaning the same class.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(five.bar(0, i).tally.amount, totals.fiveLevel[size_t(i)].amount);
        const Chart& four = figures.chart(ChartKind::FourLevel);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(four.bar(0, i).tally.amount, totals.fourLevel[size_t(i)].amount);
        // A balance missing from the classes or counted twice would show here. QCOMPARE allows
        // doubles a tiny relative difference, so the order of adding does not matter.
        QCOMPARE(sumOf(five, 0), totals.balance.amount);

        const Chart& collected = figures.chart(ChartKind::Collected);
        QCOMPARE(sumOf(collected, portfolio::kPrincipalSeries), totals.principalCollected.amount);
        QCOMPARE(sumOf(collected, portfolio::kInterestSeries), totals.interestCollected.amount);
    }
};

QTEST_GUILESS_MAIN(TestPortfolioSummary)
#include "test_portfolio_summary.moc"
