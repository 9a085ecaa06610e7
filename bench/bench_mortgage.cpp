// Drawing a 30-year mortgage schedule (360 monthly instalments). BM_Schedule computes the rows
// alone, by each method; BM_CalculatorDraw is the calculator's "计算" button on an offscreen
// window: the schedule, the grid filled with its texts, alignments, the total row and the shading
// of paid instalments, as the officer waits for it. No database takes part, so there is no
// command-line figure to compare with.

#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "interest/mortgage_schedule.h"
#include "interest/ui/mortgage_calculator.h"
#include "platform/clock.h"
#include "platform/scripted_prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QDateTime kStart(QDate(2010, 1, 31), QTime(0, 0), Qt::UTC);

void BM_Schedule(benchmark::State& state)
{
    const auto method = RepaymentMethod(state.range(0));
    for (auto _ : state) {
        Schedule schedule = computeSchedule(300000.0, 4.9, 360, kStart, method);
        benchmark::DoNotOptimize(schedule);
    }
}
BENCHMARK(BM_Schedule)
    ->Arg(int(RepaymentMethod::EqualInstalments))
    ->Arg(int(RepaymentMethod::EqualPrincipal))
    ->Unit(benchmark::kMicrosecond);

void BM_CalculatorDraw(benchmark::State& state)
{
    QTemporaryDir dir;
    FixedClock clock(kStart);
    ScriptedPrompts prompts;
    RecordStore store(&clock);
    Session session(store, DataDir(dir.path()), clock, prompts);
    MortgageLoan loan;
    loan.name = QStringLiteral("张三");
    loan.mortgage = true;
    loan.principal = 300000.0;
    loan.rate = 4.9f;
    loan.loanDate = kStart;
    loan.dueDate = addMonths(kStart, 360);
    loan.method = QStringLiteral("等额本息");
    loan.paidTo = QStringLiteral("2020年1月31日");
    MortgageCalculator calculator(session, loan);
    calculator.show();
    for (auto _ : state) {
        calculator.draw();
        QApplication::processEvents();
    }
    state.counters["rows"] = calculator.table().rowCount();
}
BENCHMARK(BM_CalculatorDraw)->Unit(benchmark::kMillisecond);

} // namespace
