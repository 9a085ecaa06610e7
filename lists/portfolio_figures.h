#pragma once

#include "data/tally.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class RecordStore;
class Session;

// The figures of "贷款结构图": the book as a whole in a few charts, each bar holding the ledger
// records of its loans so that it can be listed. They are read in one pass over the columns they
// need, as of now by the session's clock.
//
// The loans of a chart, unless it says otherwise, are those with a name and a balance (金 above 0
// by more than the tolerance). A bar's tally sums 金 over its loans; records are ascending.
namespace portfolio {

inline const QString kCaption = QStringLiteral("贷款结构图");

enum class ChartKind
{
    FiveLevel,  // 金 by 类, in the order of loanclasses::fiveLevel(); other texts in no bar
    FourLevel,  // 金 by 旧类, in the order of loanclasses::fourLevel()
    Due,        // "已逾期" (overdue 1 day or more), then this month and the 11 after it, by the
                // effective due date; a loan without a due date or due later is in no bar
    Overdue,    // whole days overdue in the bands 1–30, 31–90, 91–180, 181–360 and over 360
    Limitation, // 时 already passed, or 0–30, 31–60, 61–90 calendar days ahead of today
    Collected,  // this year's collections per month of the year: see below
    Villages,   // the 20 villages with the largest balance, then "其余"
};
constexpr int kChartCount = 7;
constexpr int kTopVillages = 20;

// What a bar sums and which loans it holds.
struct Bar
{
    Tally tally;
    std::vector<int> records;
};

// A chart: categories along one axis, one or more series of bars over them.
struct Chart
{
    QString title;
    QString emptyText;  // shown in place of axes when no bar holds a loan
    QString amountName; // what the bars' amounts are, for the axis
    QStringList categories;
    QStringList seriesNames;
    std::vector<std::vector<Bar>> bars; // [series][category]

    const Bar& bar(int series, int category) const
    {
        return bars.at(size_t(series)).at(size_t(category));
    }
    bool isEmpty() const;
    // The largest amount of any bar (0 when none is above 0).
    double largestAmount() const;
};

// The collections chart sums the loans the year's summary sums: every loan record whose b (or x)
// is not 0, named or not, whatever its balance. The ledger keeps one bucket per loan for its
// last month of collection (b2 in the month of 还时, x2 in that of 还息时); a bucket of this year
// goes to its month, and what the year's total holds beyond it (collected in earlier months of
// the year, which the ledger no longer tells apart) goes to the last category, "月份不详",
// present only when some loan has such a rest. So each series adds up to the summary's total.
// Series: "本金" (b), "利息" (x).
constexpr int kPrincipalSeries = 0;
constexpr int kInterestSeries = 1;

struct Figures
{
    QDateTime now;
    std::array<Chart, kChartCount> charts;

    const Chart& chart(ChartKind kind) const { return charts.at(size_t(kind)); }
};

// The figures of the current table (the ledger) read in one pass from record 2, with the
// registered villages in list order. Reports its pass to the store's progress and stops when the
// officer cancels it (the figures are then incomplete: check the progress).
Figures readFigures(RecordStore& ledger, const QDateTime& now, const QStringList& villages);

// The same for the session: the ledger made current, the villages read from the village file,
// now from the session's clock. False with the reason in error when the ledger could not be
// opened or read.
bool readFigures(Session& session, Figures* figures, QString* error = nullptr);

// The list of a bar: its loans copied from the ledger into the list table with the standard
// fields and display names (the filler's steps 2 to 5), in record order; FormMode 0. False with
// the reason in error.
bool fillList(Session& session, const Bar& bar, QString* error = nullptr);

// A unit for the amounts of a chart, chosen by the largest: "万元" from 100,000 yuan up, else
// "元"; amounts are divided by divisor to be drawn in it.
struct AmountUnit
{
    QString name;
    double divisor = 1.0;
};
AmountUnit amountUnit(double largestAmount);

// The value axis's ticks from 0 for amounts up to largest (in the unit already): 0 and a few
// equal steps of 1, 2 or 5 times a power of ten, the last at or above largest. At least 0 and
// one step.
std::vector<double> axisTicks(double largest);

} // namespace portfolio
