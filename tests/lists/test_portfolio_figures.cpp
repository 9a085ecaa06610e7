/*
 * Tests the figures behind the portfolio charts without drawing them: which bars a chart has, the
 * sum and the loans in each, and the unit and ticks of an axis. The tests of bars fill a
 * PortfolioFixture, call readFigures and check the charts it returns. Helpers turn bars and list
 * tables into short strings or sets of record numbers, so that a bar can be held against the list
 * of the same loans. Lists pass through the session's list table, so each is read back before the
 * next one is filled.
 */
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/values.h"
#include "lists/list_table.h"
#include "lists/portfolio_figures.h"
#include "lists/repayment_records.h"
#include "lists/standard_lists.h"
#include "platform/ini_file.h"
#include "tests/lists/listed_table.h"
#include "tests/lists/portfolio_fixture.h"

#include <QTest>
#include <set>

using portfolio::Bar;
using portfolio::Chart;
using portfolio::ChartKind;
using portfolio::Figures;

Q_DECLARE_METATYPE(ChartKind)

namespace {

// The position in this string is the loan's place in the ledger: 甲 is record kFirstLoan, 乙 the
// next, and 癸 the tenth. It must fit the order in which addBook adds the loans.
const QString kNames = QStringLiteral("甲乙丙丁戊己庚辛壬癸");

QString namesOf(const std::vector<int>& records)
{
    QString names;
    for (const int record : records)
        names += kNames.at(record - ledger::kFirstLoan);
    return names;
}

// Each bar of a series as "amount:loans", e.g. "5000:乙丙"; an empty bar as "0:".
QStringList barsOf(const Chart& chart, int series)
{
    // Loans of 2000 and 3000 by 乙 and 丙 give 5000:乙丙. Rounding to two decimals keeps binary
    // remainders of a sum out of the text.
    QStringList bars;
    for (const Bar& bar : chart.bars.at(size_t(series))) {
        // A count that is not the number of loans listed shows as a mark.
        const QString mark =
            bar.tally.count == int(bar.records.size()) ? QString() : QStringLiteral("!");
        bars << numberText(roundTo(bar.tally.amount, 2)) + QLatin1Char(':') + namesOf(bar.records) +
                    mark;
    }
    return bars;
}

QStringList months(int count, const QString& first)
{
    // first is the name of month 6, and counting goes on from 7: 12 is 12月, 13 is 2027年1月 with its
    // year, 14 is 2月. For a count of 12 the last is 17, named 5月.
    QStringList names{first};
    for (int month = 7; names.size() < count; ++month)
        names << (month <= 12   ? QStringLiteral("%1月").arg(month)
                  : month == 13 ? QStringLiteral("2027年1月")
                                : QStringLiteral("%1月").arg(month - 12));
    return names;
}

std::set<int> recordsOf(const std::vector<const Bar*>& bars)
{
    std::set<int> records;
    for (const Bar* bar : bars)
        records.insert(bar->records.begin(), bar->records.end());
    return records;
}

// The records a list left in the list table, by their names.
std::set<int> listedRecords(PortfolioFixture& f)
{
    // Names are turned back into record numbers to be comparable with recordsOf. Being a set, the
    // result says nothing about the order of the list.
    std::set<int> records;
    const ListedTable table = readListedTable(f.store, listtable::path(f.session));
    for (const QString& name : table.column(QStringLiteral("客户名称")))
        records.insert(PortfolioFixture::record(name));
    return records;
}

} // namespace

class TestPortfolioFigures : public QObject
{
    Q_OBJECT

private slots:
    void eachChartHoldsTheWorkedFigures_data()
    {
        QTest::addColumn<ChartKind>("kind");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QStringList>("first");  // the first (or only) series
        QTest::addColumn<QStringList>("second"); // the interest of the collections
        // The settled loan 辛 has no balance and is in none of the five bars, which add up to
        // 27800.
        QTest::newRow("five-level")
            << ChartKind::FiveLevel
            << QStringList{QStringLiteral("正常"), QStringLiteral("关注"), QStringLiteral("次级"),
                           QStringLiteral("可疑"), QStringLiteral("损失")}
            << QStringList{QStringLiteral("13600:甲己庚壬"), QStringLiteral("2200:乙癸"),
                           QStringLiteral("3000:丙"), QStringLiteral("4000:丁"),
                           QStringLiteral("5000:戊")}
            << QStringList();
        QTest::newRow("four-level")
            << ChartKind::FourLevel
            << QStringList{QStringLiteral("正常"), QStringLiteral("逾期"), QStringLiteral("呆滞"),
                           QStringLiteral("呆账")}
            << QStringList{QStringLiteral("13800:甲己庚壬癸"), QStringLiteral("5000:乙丙"),
                           QStringLiteral("4000:丁"), QStringLiteral("5000:戊")}
            << QStringList();
        // The first bar holds what is already overdue: 2000 + 3000 + 4000 + 5000 = 14000. Twelve
        // months from June 2026 follow; the loop fills those without loans, leaving 己 in the last,
        // May 2027. 庚 and 壬 have a balance but appear in no bar of this chart.
        QStringList due{QStringLiteral("14000:乙丙丁戊"), QStringLiteral("1000:甲"),
                        QStringLiteral("200:癸")};
        while (due.size() < 12)
            due << QStringLiteral("0:");
        due << QStringLiteral("5500:己");
        QTest::newRow("falling due, by the extension where it replaces the due date")
            << ChartKind::Due
            << QStringList{QStringLiteral("已逾期")} + months(12, QStringLiteral("6月")) << due
            << QStringList();
        QTest::newRow("overdue days")
            << ChartKind::Overdue
            << QStringList{QStringLiteral("1-30天"), QStringLiteral("31-90天"),
                           QStringLiteral("91-180天"), QStringLiteral("181-360天"),
                           QStringLiteral("360天以上")}
            << QStringList{QStringLiteral("5000:乙丙"), QStringLiteral("0:"),
                           QStringLiteral("4000:丁"), QStringLiteral("0:"),
                           QStringLiteral("5000:戊")}
            << QStringList();
        QTest::newRow("limitation")
            << ChartKind::Limitation
            << QStringList{QStringLiteral("已过时效"), QStringLiteral("30天内"),
                           QStringLiteral("31-60天"), QStringLiteral("61-90天")}
            << QStringList{QStringLiteral("2000:乙"), QStringLiteral("1000:甲"),
                           QStringLiteral("3000:丙"), QStringLiteral("4000:丁")}
            << QStringList();
        // Months are indexed from 0, so principal[4] is May and interest[2] is March; index 12 is
        // the extra bar for amounts of unknown month. One loan may be in several bars: 乙 has 300
        // of principal in May and 200 of unknown month.
        QStringList categories, principal, interest;
        for (int month = 1; month <= 12; ++month) {
            categories << QStringLiteral("%1月").arg(month);
            principal << QStringLiteral("0:");
            interest << QStringLiteral("0:");
        }
        categories << QStringLiteral("月份不详");
        principal[4] = QStringLiteral("300:乙");
        principal[5] = QStringLiteral("800:辛");
        principal << QStringLiteral("200:乙");
        interest[2] = QStringLiteral("20:辛");
        interest[4] = QStringLiteral("80:乙");
        interest << QStringLiteral("70:辛癸");
        QTest::newRow("collected this year, by the month buckets")
            << ChartKind::Collected << categories << principal << interest;
        // 丙 names both villages and counts in full in each: 1000 + 3000 + 7000 = 11000 and 2000 +
        // 3000 + 5500 = 10500. With the rest of 9300 the bars add up to 30800, which is 3000 more
        // than the balances.
        QTest::newRow("villages, largest first, the rest together")
            << ChartKind::Villages
            << QStringList{QStringLiteral("东村"), QStringLiteral("西村"), QStringLiteral("其余")}
            << QStringList{QStringLiteral("11000:甲丙庚"), QStringLiteral("10500:乙丙己"),
                           QStringLiteral("9300:丁戊壬癸")}
            << QStringList();
    }

    void eachChartHoldsTheWorkedFigures()
    {
        QFETCH(ChartKind, kind);
        QFETCH(QStringList, categories);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        PortfolioFixture f;
        f.addBook();
        Figures figures;
        QVERIFY(portfolio::readFigures(f.session, &figures));
        const Chart& chart = figures.chart(kind);
        QCOMPARE(chart.categories, categories);
        QCOMPARE(int(chart.bars.size()), second.isEmpty() ? 1 : 2);
        QCOMPARE(barsOf(chart, 0), first);
        if (!second.isEmpty())
            QCOMPARE(barsOf(chart, 1), second);
        QVERIFY(!chart.isEmpty());
    }

    void collectionsWithoutARestHaveNoUnknownMonth()
    {
        PortfolioFixture f;
        f.addLoan({{ledger::名, QStringLiteral("甲")},
                   {ledger::b, 100.0},
                   {ledger::b2, 100.0},
                   {ledger::还时, PortfolioFixture::day(2026, 2, 1)}});
        Figures figures;
        QVERIFY(portfolio::readFigures(f.session, &figures));
        const Chart& chart = figures.chart(ChartKind::Collected);
        // Twelve categories instead of thirteen: 月份不详 is left out when no amount remains without a
        // month. Category 1, checked next, is February.
        QCOMPARE(chart.categories.size(), 12);
        QCOMPARE(chart.bar(portfolio::kPrincipalSeries, 1).tally.amount, 100.0);
    }

    void onlyTheTwentyLargestVillagesHaveBars()
    {
        // 21 villages, the n-th with one loan of n yuan: the smallest goes to the rest, with the
        // loan that names no village.
        PortfolioFixture f;
        // Names are padded to equal length, 村01号 to 村21号, so none is contained in another and an
        // address can match just one village.
        for (int n = 1; n <= 21; ++n) {
            const QString village = QStringLiteral("村%1号").arg(n, 2, 10, QLatin1Char('0'));
            QVERIFY(iniWrite(f.path(filenames::Villages), village, QStringLiteral("yy"), village));
            f.addLoan({{ledger::名, QStringLiteral("户")},
                       {ledger::金, double(n)},
                       {ledger::址, village}});
        }
        f.addLoan({{ledger::名, QStringLiteral("户")}, {ledger::金, 0.5}});
        Figures figures;
        QVERIFY(portfolio::readFigures(f.session, &figures));
        const Chart& chart = figures.chart(ChartKind::Villages);
        // The largest village, 村21号 with 21 yuan, comes first, and 村02号 is the last with a bar of
        // its own.
        QCOMPARE(chart.categories.size(), portfolio::kTopVillages + 1);
        QCOMPARE(chart.categories.first(), QStringLiteral("村21号"));
        QCOMPARE(chart.categories.at(portfolio::kTopVillages - 1), QStringLiteral("村02号"));
        QCOMPARE(chart.categories.last(), QStringLiteral("其余"));
        // The rest holds 村01号 with 1 yuan and the loan without an address with 0.5. All the loans
        // are called 户, so they are told apart by record: the first and the 22nd.
        const Bar& rest = chart.bar(0, portfolio::kTopVillages);
        QCOMPARE(rest.tally.amount, 1.5);
        QCOMPARE(rest.records, (std::vector<int>{ledger::kFirstLoan, ledger::kFirstLoan + 21}));
    }

    void anEmptyBookGivesEmptyCharts()
    {
        PortfolioFixture f;
        // The villages are registered, and the loan has a level, a past due date and an address,
        // so the missing balance has to be what keeps it out of the charts.
        f.registerVillages();
        // A settled loan has no balance, and nothing collected this year.
        f.addLoan({{ledger::名, QStringLiteral("甲")},
                   {ledger::类, QStringLiteral("正常")},
                   {ledger::到, PortfolioFixture::day(2026, 1, 1)},
                   {ledger::址, QStringLiteral("西村")}});
        Figures figures;
        QVERIFY(portfolio::readFigures(f.session, &figures));
        for (const Chart& chart : figures.charts) {
            QVERIFY2(chart.isEmpty(), qPrintable(chart.title));
            QVERIFY(!chart.emptyText.isEmpty());
        }
        QVERIFY(figures.chart(ChartKind::Villages).categories.isEmpty());
    }

    void eachBarListsExactlyItsLoans_data()
    {
        // series and category are indexes from 0: series 1 of the collections is the interest, and
        // category 12 is the unknown month, after the twelve named ones.
        QTest::addColumn<ChartKind>("kind");
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("loans");
        QTest::newRow("overdue 1-30 days")
            << ChartKind::Overdue << 0 << 0 << QStringLiteral("乙丙");
        QTest::newRow("village in a loan that names two")
            << ChartKind::Villages << 0 << 0 << QStringLiteral("甲丙庚");
        QTest::newRow("the villages' rest")
            << ChartKind::Villages << 0 << 2 << QStringLiteral("丁戊壬癸");
        QTest::newRow("interest of unknown month, a settled loan among them")
            << ChartKind::Collected << 1 << 12 << QStringLiteral("辛癸");
    }

    void eachBarListsExactlyItsLoans()
    {
        QFETCH(ChartKind, kind);
        QFETCH(int, series);
        QFETCH(int, category);
        QFETCH(QString, loans);
        PortfolioFixture f;
        f.addBook();
        Figures figures;
        QVERIFY(portfolio::readFigures(f.session, &figures));
        QString error;
        QVERIFY2(portfolio::fillList(f.session, figures.chart(kind).bar(series, category), &error),
                 qPrintable(error));
        const ListedTable table = readListedTable(f.store, listtable::path(f.session));
        QCOMPARE(table.column(QStringLiteral("客户名称")).join(QString()), loans);
        QCOMPARE(table.fieldNames.size(), listtable::standardFields().size());
        // Filling must not leave the list table selected or a mode set, since both are shared with
        // whatever runs next on this session.
        QCOMPARE(f.store.current(), ledger::kAlias);
        QCOMPARE(f.session.FormMode, 0);
    }

    void barsAgreeWithTheListsOfTheSameLoans()
    {
        PortfolioFixture f;
        f.addBook();
        Figures figures;
        QVERIFY(portfolio::readFigures(f.session, &figures));

        // Bars 2 to 4 are 次级, 可疑 and 损失, here holding 丙, 丁 and 戊.
        const Chart& five = figures.chart(ChartKind::FiveLevel);
        QVERIFY(standardlists::fillList(f.session, StandardList::BadByRisk));
        QCOMPARE(listedRecords(f), recordsOf({&five.bar(0, 2), &five.bar(0, 3), &five.bar(0, 4)}));
        // By term, bars 1 to 3 count as bad, which adds 乙: a loan may be 逾期 in this grading and 关注
        // in the other.
        const Chart& four = figures.chart(ChartKind::FourLevel);
        QVERIFY(standardlists::fillList(f.session, StandardList::BadByTerm));
        QCOMPARE(listedRecords(f), recordsOf({&four.bar(0, 1), &four.bar(0, 2), &four.bar(0, 3)}));

        std::vector<const Bar*> collected;
        // Both series are gathered, since a loan may have paid interest alone, as 癸 did; recordsOf
        // then keeps a loan found in both just once.
        for (const std::vector<Bar>& series : figures.chart(ChartKind::Collected).bars) {
            for (const Bar& bar : series)
                collected.push_back(&bar);
        }
        QVERIFY(repaymentrecords::fillList(f.session, repaymentrecords::Period::ThisYear));
        QCOMPARE(listedRecords(f), recordsOf(collected));

        // Every overdue loan is in one band, and the bands hold nothing else.
        const Chart& overdue = figures.chart(ChartKind::Overdue);
        std::vector<const Bar*> bands;
        // The sets alone wouldn't reveal a loan that is in two bands, because a set keeps it once.
        // The sum of the counts would then exceed the count of the overdue bar.
        int inBands = 0;
        for (const Bar& bar : overdue.bars.at(0)) {
            bands.push_back(&bar);
            inBands += bar.tally.count;
        }
        const Bar& overdueBar = figures.chart(ChartKind::Due).bar(0, 0);
        QCOMPARE(recordsOf(bands), recordsOf({&overdueBar}));
        QCOMPARE(inBands, overdueBar.tally.count);
    }

    void amountUnitAndTicks_data()
    {
        QTest::addColumn<double>("largest");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QVector<double>>("ticks"); // in the unit
        // An amount of 0 still gets an axis, from 0 to 1, rather than one of zero length.
        QTest::newRow("nothing") << 0.0 << QStringLiteral("元")
                                 << QVector<double>{0, 0.2, 0.4, 0.6, 0.8, 1};
        QTest::newRow("below 100,000 in yuan")
            << 99999.0 << QStringLiteral("元")
            << QVector<double>{0, 20000, 40000, 60000, 80000, 100000};
        // The limit itself belongs to the larger unit: 100000 becomes 10 in 万元, while 99999 is
        // still shown in yuan.
        QTest::newRow("from 100,000 in ten thousands")
            << 100000.0 << QStringLiteral("万元") << QVector<double>{0, 2, 4, 6, 8, 10};
        // 1230000 is 123 in ten thousands, and steps of 50 reach 150, the first multiple above it.
        QTest::newRow("just above a step")
            << 1230000.0 << QStringLiteral("万元") << QVector<double>{0, 50, 100, 150};
    }

    void amountUnitAndTicks()
    {
        QFETCH(double, largest);
        QFETCH(QString, unit);
        QFETCH(QVector<double>, ticks);
        const portfolio::AmountUnit chosen = portfolio::amountUnit(largest);
        QCOMPARE(chosen.name, unit);
        // axisTicks gets the amount already divided by the unit, so the ticks come out in that
        // unit as well.
        const std::vector<double> actual = portfolio::axisTicks(largest / chosen.divisor);
        QCOMPARE(QVector<double>(actual.begin(), actual.end()), ticks);
    }
};

QTEST_GUILESS_MAIN(TestPortfolioFigures)
#include "test_portfolio_figures.moc"
