/*
 * Sums the ledger's loans into bar charts in one pass and turns a bar back into a list of its
 * loans. Each bar keeps its amount together with the record numbers behind it, which is what
 * fillList copies from. Collector gets the rows one by one and fills the charts directly, except
 * for the villages chart, which needs the final balances and is built in finish. The last
 * functions choose the unit and the ticks for an amount axis.
 */
#include "lists/portfolio_figures.h"

#include "data/data_dir.h"
#include "data/due_dates.h"
#include "data/ledger.h"
#include "data/loan_classes.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "data/villages.h"
#include "lists/list_table.h"
#include "platform/clock.h"
#include "platform/work_progress.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace portfolio {

namespace {

constexpr int kDueMonths = 12;
constexpr double kTenThousand = 10000.0;

// The columns read, in this order.
enum Column
{
    // These values index the row that readRows hands over, so they must keep step with columns().
    Name,
    Address,
    Balance,
    Due,
    Extension,
    Limitation,
    FiveLevel,
    FourLevel,
    Principal,
    Interest,
    MonthPrincipal,
    PrincipalMonth,
    MonthInterest,
    InterestMonth,
};

const std::vector<int>& columns()
{
    // One field for each Column value, in the same order: ledger::到 stands fourth, as Due is 3. A
    // field added in one place only would shift the later reads to wrong columns.
    static const std::vector<int> fields = {
        ledger::名,   ledger::址, ledger::金, ledger::到, ledger::展期, ledger::时, ledger::类,
        ledger::旧类, ledger::b,  ledger::x,  ledger::b2, ledger::还时, ledger::x2, ledger::还息时,
    };
    return fields;
}

Chart makeChart(const QString& title, const QString& emptyText, const QStringList& categories,
                const QStringList& seriesNames = {QStringLiteral("余额")})
{
    Chart chart;
    chart.title = title;
    chart.emptyText = emptyText;
    // A chart with one series names its amounts after it; with several, a general word covers them
    // all.
    chart.amountName = seriesNames.size() == 1 ? seriesNames.first() : QStringLiteral("金额");
    chart.categories = categories;
    chart.seriesNames = seriesNames;
    // Addressed as bars[series][category], with one bar for each category in every series. Code
    // that drops or adds a category has to do the same to the bars.
    chart.bars.assign(size_t(seriesNames.size()), std::vector<Bar>(size_t(categories.size())));
    return chart;
}

template <std::size_t N> QStringList listOf(const std::array<QString, N>& texts)
{
    return QStringList(texts.begin(), texts.end());
}

// Amount and record are entered together, so a bar without records has no amount either; isEmpty
// and finishVillages rely on that. Collector's own add hides this one, hence the portfolio:: in
// its calls.
void add(Bar& bar, int record, double amount)
{
    bar.tally.add(amount);
    bar.records.push_back(record);
}

// "2月", and "2027年1月" for a January, where the year changes.
QStringList monthNames(const QDate& first, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QDate month = first.addMonths(i);
        names << (month.month() == 1
                      ? QStringLiteral("%1年%2月").arg(month.year()).arg(month.month())
                      : QStringLiteral("%1月").arg(month.month()));
    }
    return names;
}

// The result indexes the bars of the overdue chart and so follows the order of its categories.
// Upper bounds belong to the band: 90 days give 1, 91 give 2. addDue passes 1 day or more.
int overdueBand(qint64 days)
{
    if (days <= 30)
        return 0;
    if (days <= 90)
        return 1;
    if (days <= 180)
        return 2;
    if (days <= 360)
        return 3;
    return 4;
}

// The month of a bucket's date within year, 0 to 11, or -1 for another year or no date.
int monthOfYear(const QDateTime& value, int year)
{
    if (isNoDate(value) || value.date().year() != year)
        return -1;
    return value.date().month() - 1;
}

// Reads everything in the one pass; the villages chart is finished afterwards, when the
// villages' balances are known.
class Collector
{
public:
    Collector(const QDateTime& now, const QStringList& villages)
        : m_now(now), m_today(now.date()), m_firstMonth(m_today.year(), m_today.month(), 1),
          m_villages(villages), m_matcher(villages), m_villageBars(size_t(villages.size()))
    {
        // The villages chart is not set up here, as its categories are known only after the pass.
        Chart* c = m_figures.charts.data();
        c[int(ChartKind::FiveLevel)] =
            makeChart(QStringLiteral("五级分类"), QStringLiteral("没有贷款"),
                      listOf(loanclasses::fiveLevel()));
        c[int(ChartKind::FourLevel)] =
            makeChart(QStringLiteral("四级分类"), QStringLiteral("没有贷款"),
                      listOf(loanclasses::fourLevel()));
        // The overdue bar comes first, so the month i after the current one is bar 1 + i, 13 bars
        // in all.
        c[int(ChartKind::Due)] =
            makeChart(QStringLiteral("到期分布（本金）"), QStringLiteral("没有贷款"),
                      QStringList{QStringLiteral("已逾期")} + monthNames(m_firstMonth, kDueMonths));
        c[int(ChartKind::Overdue)] = makeChart(
            QStringLiteral("逾期天数"), QStringLiteral("没有逾期贷款"),
            {QStringLiteral("1-30天"), QStringLiteral("31-90天"), QStringLiteral("91-180天"),
             QStringLiteral("181-360天"), QStringLiteral("360天以上")});
        c[int(ChartKind::Limitation)] =
            makeChart(QStringLiteral("诉讼时效"), QStringLiteral("没有90天内到期或已过时效的贷款"),
                      {QStringLiteral("已过时效"), QStringLiteral("30天内"),
                       QStringLiteral("31-60天"), QStringLiteral("61-90天")});
        QStringList months;
        for (int month = 1; month <= 12; ++month)
            months << QStringLiteral("%1月").arg(month);
        // Bar 12 takes collections whose month is not known; finishCollections drops it when
        // neither series used it.
        months << QStringLiteral("月份不详");
        c[int(ChartKind::Collected)] = makeChart(QStringLiteral("%1年收回").arg(m_today.year()),
                                                 QStringLiteral("本年没有收回"), months,
                                                 {QStringLiteral("本金"), QStringLiteral("利息")});
        m_figures.now = now;
    }

    // Only what the loan's charts need is read: a settled loan's only its collections.
    void add(int record, const ColumnRow& v)
    {
        // Has to come before the return below, or money collected this year from a loan now repaid
        // in full would be lost.
        addCollections(record, v);
        const double balance = v.number(Balance);
        if (!greaterThan(balance, 0.0) || v.text(Name).isEmpty())
            return;
        Chart* c = m_figures.charts.data();
        // A class text that is not recognised gives a negative index. The loan is then left out of
        // this chart only and still counts in the others.
        const int five = loanclasses::fiveLevelIndex(v.text(FiveLevel));
        if (five >= 0)
            portfolio::add(c[int(ChartKind::FiveLevel)].bars[0][size_t(five)], record, balance);
        const int four = loanclasses::fourLevelIndex(v.text(FourLevel));
        if (four >= 0)
            portfolio::add(c[int(ChartKind::FourLevel)].bars[0][size_t(four)], record, balance);
        addDue(record, balance, v.dateTime(Due), v.dateTime(Extension));
        addLimitation(record, balance, v.dateTime(Limitation));
        // Remembered for finishVillages, which cannot tell who belongs to the rest until the top
        // villages are chosen.
        m_balanceLoans.push_back({record, balance});
        for (const int village : m_matcher.indicesIn(v.text(Address)))
            portfolio::add(m_villageBars[size_t(village)], record, balance);
    }

    // Call once, after the last row: the village bars and the figures are moved out, which leaves
    // the collector used up.
    Figures finish(int recordCount)
    {
        finishCollections();
        finishVillages(recordCount);
        return std::move(m_figures);
    }

private:
    struct BalanceLoan
    {
        int record;
        double balance;
    };

    void addDue(int record, double balance, const QDateTime& due, const QDateTime& extension)
    {
        // The extension is taken into account here and in overdueDays alike. A loan without an
        // effective date enters neither the due chart nor the overdue chart.
        const QDateTime effective = effectiveDueDate(due, extension);
        if (isNoDate(effective))
            return;
        Chart& dueChart = m_figures.charts[size_t(ChartKind::Due)];
        const std::optional<qint64> days = overdueDays(due, extension, m_now);
        // From one full day on, the loan goes into the first bar of the due chart and also into a
        // band of the overdue chart, but into no month.
        if (days && *days >= 1) {
            portfolio::add(dueChart.bars[0][0], record, balance);
            portfolio::add(
                m_figures.charts[size_t(ChartKind::Overdue)].bars[0][size_t(overdueBand(*days))],
                record, balance);
            return;
        }
        // Not yet overdue: due today or later (a due moment earlier today counts from today).
        const QDate day = std::max(effective.date(), m_today);
        // In November 2026, a loan due in February 2027 gives 12 + 2 - 11 = 3 and lands in bar 4.
        // As day is not before today, the result is never negative.
        const int month =
            (day.year() - m_firstMonth.year()) * 12 + day.month() - m_firstMonth.month();
        // Month 11 is the last one shown; later due dates appear in no bar.
        if (month < kDueMonths)
            portfolio::add(dueChart.bars[0][size_t(1 + month)], record, balance);
    }

    void addLimitation(int record, double balance, const QDateTime& limitation)
    {
        if (isNoDate(limitation))
            return;
        // Counted in whole days: -1 is expired, 0 (today) to 30 is the first band ahead, and 91 or
        // more stays out of the chart.
        const qint64 ahead = m_today.daysTo(limitation.date());
        int band = -1;
        if (ahead < 0)
            band = 0;
        else if (ahead <= 30)
            band = 1;
        else if (ahead <= 60)
            band = 2;
        else if (ahead <= 90)
            band = 3;
        if (band >= 0)
            portfolio::add(m_figures.charts[size_t(ChartKind::Limitation)].bars[0][size_t(band)],
                           record, balance);
    }

    void addCollections(int record, const ColumnRow& v)
    {
        Chart& chart = m_figures.charts[size_t(ChartKind::Collected)];
        // Splits a yearly total into the part booked in the bucket's month and a remainder of
        // unknown month. A total of 500 with a bucket of 200 dated March this year puts 200 in bar
        // 2 and 300 in bar 12; with a bucket from another year, all 500 go to bar 12.
        const auto addSeries = [&](int series, Column total, Column bucket, Column bucketTime) {
            const double year = v.number(total);
            if (nearlyZero(year))
                return;
            std::vector<Bar>& bars = chart.bars[size_t(series)];
            const double inMonth = v.number(bucket);
            const int month = monthOfYear(v.dateTime(bucketTime), m_today.year());
            double rest = year;
            if (month >= 0 && !nearlyZero(inMonth)) {
                portfolio::add(bars[size_t(month)], record, inMonth);
                rest -= inMonth;
            }
            if (!nearlyZero(rest))
                portfolio::add(bars[12], record, rest);
        };
        addSeries(kPrincipalSeries, Principal, MonthPrincipal, PrincipalMonth);
        addSeries(kInterestSeries, Interest, MonthInterest, InterestMonth);
    }

    void finishCollections()
    {
        Chart& chart = m_figures.charts[size_t(ChartKind::Collected)];
        // The two series share their categories, so the bar can go only when it is empty in both.
        const bool rest = !chart.bars[kPrincipalSeries][12].records.empty() ||
                          !chart.bars[kInterestSeries][12].records.empty();
        if (rest)
            return;
        // Category and bars are removed together to keep their numbers equal.
        chart.categories.removeLast();
        for (std::vector<Bar>& series : chart.bars)
            series.pop_back();
    }

    void finishVillages(int recordCount)
    {
        // The largest balances first; equal ones in list order. Villages without a balance are
        // left out.
        std::vector<int> order(m_villageBars.size());
        // Indexes are sorted instead of the bars, because the same index also finds the village's
        // name.
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            return m_villageBars[size_t(a)].tally.amount > m_villageBars[size_t(b)].tally.amount;
        });
        QStringList categories;
        std::vector<Bar> bars;
        // Flags addressed by record number; the extra slot lets the last record, equal to
        // recordCount, fit.
        std::vector<char> inTop(size_t(std::max(recordCount, 0)) + 1, 0);
        for (const int village : order) {
            if (int(bars.size()) == kTopVillages)
                break;
            Bar& bar = m_villageBars[size_t(village)];
            // Only balances above zero were added, so villages without loans sort to the end and
            // the first of them finishes the search.
            if (bar.records.empty())
                break;
            for (const int record : bar.records)
                inTop[size_t(record)] = 1;
            categories << m_villages.at(village);
            bars.push_back(std::move(bar));
        }
        // A loan that names a village of the top and another one is in both bars, as it is under
        // both in the tree of villages, but never also in the rest.
        Bar rest;
        for (const BalanceLoan& loan : m_balanceLoans) {
            // A loan in a top village and in a lesser one was flagged by the top one and is
            // skipped here.
            if (!inTop[size_t(loan.record)])
                portfolio::add(rest, loan.record, loan.balance);
        }
        // Appended last whatever its size, so the rest stands after the ranked villages even when
        // it is the largest bar.
        if (!rest.records.empty()) {
            categories << QStringLiteral("其余");
            bars.push_back(std::move(rest));
        }
        Chart& chart = m_figures.charts[size_t(ChartKind::Villages)];
        chart = makeChart(QStringLiteral("村（前%1名）").arg(kTopVillages),
                          QStringLiteral("没有贷款"), categories);
        // Replaces the blank bars from makeChart. Their number matches, as each category above was
        // added along with its bar.
        chart.bars[0] = std::move(bars);
    }

    // Members are initialised in this order: m_firstMonth is computed from m_today, so it must
    // stay declared after it.
    const QDateTime m_now;
    const QDate m_today;
    const QDate m_firstMonth;
    const QStringList m_villages;
    const VillageMatcher m_matcher;
    std::vector<Bar> m_villageBars;
    std::vector<BalanceLoan> m_balanceLoans;
    Figures m_figures;
};

} // namespace

bool Chart::isEmpty() const
{
    for (const std::vector<Bar>& series : bars) {
        for (const Bar& bar : series) {
            if (!bar.records.empty())
                return false;
        }
    }
    return true;
}

double Chart::largestAmount() const
{
    // Starting from zero, a chart without bars gives 0, which axisTicks accepts.
    double largest = 0.0;
    for (const std::vector<Bar>& series : bars) {
        for (const Bar& bar : series)
            largest = std::max(largest, bar.tally.amount);
    }
    return largest;
}

Figures readFigures(RecordStore& ledger, const QDateTime& now, const QStringList& villages)
{
    Collector collector(now, villages);
    const int count = ledger.recordCount();
    WorkProgress& progress = ledger.progress();
    progress.beginStep(QStringLiteral("正在汇总贷款"), count - ledger::kFirstLoan + 1,
                       WorkProgress::Cancel::Offered);
    ledger.readRows(
        columns(),
        [&](int record, const ColumnRow& row) {
            // At records 256, 512 and so on the progress moves and a cancel is looked for, which
            // keeps that cost off the other rows. It stands before the deletion test, so that
            // deleted rows count as progress too.
            if ((record & 0xff) == 0) {
                progress.advance(record - ledger::kFirstLoan);
                if (progress.cancelled())
                    return false;
            }
            if (!row.isDeleted())
                collector.add(record, row);
            return true;
        },
        ledger::kFirstLoan);
    return collector.finish(count);
}

bool readFigures(Session& session, Figures* figures, QString* error)
{
    // The other overload reads whatever table the store has current, so the ledger must be made
    // current first.
    if (!listtable::makeLedgerCurrent(session))
        return listtable::fail(session, error, QStringLiteral("无法打开台账"));
    const QStringList villages = readVillages(session.dataDir().path(filenames::Villages));
    *figures = readFigures(session.store(), session.clock().now(), villages);
    return true;
}

bool fillList(Session& session, const Bar& bar, QString* error)
{
    // A bar holds record numbers, not loans: they fit only the ledger, numbered as it was when the
    // figures were read.
    if (!listtable::makeLedgerCurrent(session))
        return listtable::fail(session, error, QStringLiteral("无法打开台账"));
    session.FormMode = 0;
    session.ExtensionColumn = false;
    RecordStore& store = session.store();
    store.progress().beginStep(QStringLiteral("正在列出贷户"), qint64(bar.records.size()),
                               WorkProgress::Cancel::Offered, WorkProgress::Counted::ByStatement);
    if (!store.copyRecordsAt(listtable::path(session), bar.records, listtable::standardFields(),
                             tablekeys::ledgerPassword()))
        return listtable::fail(session, error, QStringLiteral("无法复制清单记录"));
    if (!listtable::prepareListTable(session))
        return listtable::fail(session, error, QStringLiteral("无法整理清单表"));
    return true;
}

AmountUnit amountUnit(double largestAmount)
{
    // The larger unit starts at 100000, so amounts scaled by it reach at least 10 at the top;
    // 99999 is still shown in single units.
    if (largestAmount >= 10 * kTenThousand)
        return {QStringLiteral("万元"), kTenThousand};
    return {QStringLiteral("元"), 1.0};
}

std::vector<double> axisTicks(double largest)
{
    constexpr int kMostSteps = 6;
    // Zero or less is replaced by 1, as the logarithm below needs a positive number.
    const double top = largest > 0.0 ? largest : 1.0;
    const double rough = top / kMostSteps;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    // Takes the first round step with which six steps reach the top. For 37, rough is about 6.2
    // and power 1; steps 1, 2 and 5 reach only 6, 12 and 30, so the step is 10 and the ticks run
    // 0, 10, 20, 30, 40. Factor 10 is always enough, since ten times power exceeds rough.
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step * kMostSteps >= top)
            break;
    }
    std::vector<double> ticks{0.0};
    // The near-equality test prevents a surplus tick when the last one falls short of the top by a
    // rounding error only. Each tick is multiplied out from its number and not added to the one
    // before, so errors do not pile up.
    while (ticks.back() < top && !nearlyEqual(ticks.back(), top))
        ticks.push_back(roundTo(ticks.size() * step, 10));
    return ticks;
}

} // namespace portfolio
