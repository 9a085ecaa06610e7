// The main() of the benchmarks that need a Qt application object (QProcess, file dialogs' paths,
// QStandardPaths) around Google Benchmark's usual run. Benchmarks of windows build it with
// TALIBORN_BENCH_WIDGETS and get a widget application, offscreen unless a platform is named.
#ifdef TALIBORN_BENCH_WIDGETS
#include <QApplication>
using BenchApplication = QApplication;
#else
#include <QCoreApplication>
using BenchApplication = QCoreApplication;
#endif
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
#ifdef TALIBORN_BENCH_WIDGETS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    BenchApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
