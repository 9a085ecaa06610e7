// Bringing a loan book of 100,000 loans in from a spreadsheet into an empty ledger, as the
// officer waits for it: the file read, the headings matched, every row checked as the loan form
// checks a new loan, the ledger kept aside and the loans added in one transaction.
//
// - BM_ImportCsv: the book as UTF-8 CSV.
// - BM_CliImportCsv: the sqlcipher shell's ".import" of the same file into a table of a fresh copy
//   of the same empty keyed ledger, plus one UPDATE deriving the day before the loan date for
//   every row (as the import derives 息止日期); counter vs_cli is BM_ImportCsv's time over it.
// - BM_ImportXlsx: the same book as an .xlsx workbook (written with libxlsxwriter, amounts and
//   dates as numbers and date cells); counter vs_csv is its time over BM_ImportCsv's.
// The files are written once per run; each iteration starts on a fresh empty ledger. On a shared
// machine the wall times swing with the load, so each case also gives its processor time per run
// (counter cpu_s; for the shell, the child processes' time), and the ratios vs_cli_cpu and
// vs_csv_cpu compare those.

#include "bench/sqlcipher_shell.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/session.h"
#include "loans/book_import.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/scripted_prompts.h"
#include "platform/sheet.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {

constexpr int kLoans = 100000;

const QStringList kHeadings = {
    QStringLiteral("客户名称"), QStringLiteral("客户地址"), QStringLiteral("会计科目"),
    QStringLiteral("借款金额"), QStringLiteral("借款日期"), QStringLiteral("到期日期"),
    QStringLiteral("五级分类"), QStringLiteral("贷款方式"), QStringLiteral("身份证号"),
    QStringLiteral("电话号码"), QStringLiteral("原始利率"),
};

struct LoanRow
{
    QString name;
    QString address;
    QDate loanDate;
    QDate dueDate;
    double amount;
    QString method;
    QString id;
    QString phone;
};

LoanRow loanRow(int i)
{
    const QDate loanDate = QDate(2020, 1, 1).addDays(i % 1800);
    return {QStringLiteral("户%1").arg(i),
            QStringLiteral("张庄村%1组").arg(i % 12 + 1),
            loanDate,
            loanDate.addYears(1 + i % 3),
            5000.0 + (i * 37 % 4950) * 100.0 + (i % 2) * 0.5,
            i % 3 == 0 ? QStringLiteral("信用") : QStringLiteral("保证"),
            QStringLiteral("3301011980%1").arg(i, 8, 10, QLatin1Char('0')),
            QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'))};
}

// The book as CSV and as a workbook, and an empty ledger to copy for each run.
struct Files
{
    Files()
    {
        const DataDir dir(root.path());
        csv = dir.path(QStringLiteral("贷款台账.csv"));
        xlsx = dir.path(QStringLiteral("贷款台账.xlsx"));
        emptyLedger = dir.path(QStringLiteral("empty.qmv"));
        QByteArray text = kHeadings.join(u',').toUtf8() + "\r\n";
        for (int i = 0; i < kLoans; ++i) {
            const LoanRow r = loanRow(i);
            text += QStringLiteral("%1,%2,123000,%3,%4,%5,正常,%6,%7,%8,5.1\r\n")
                        .arg(r.name, r.address, QString::number(r.amount, 'f', 2),
                             r.loanDate.toString(Qt::ISODate), r.dueDate.toString(Qt::ISODate),
                             r.method, r.id, r.phone)
                        .toUtf8();
        }
        if (!files::writeAll(csv, text, &error) || !writeWorkbook())
            return;
        RecordStore store;
        const DataDir ledgerDir(dir.path(QStringLiteral("empty")));
        if (!files::makeDir(ledgerDir.root()) || !ledger::openOrCreate(store, ledgerDir.root())) {
            error = QStringLiteral("no ledger: ") + store.lastError();
            return;
        }
        store.closeAll();
        if (!files::copy(ledgerDir.path(filenames::Ledger), emptyLedger, &error))
            return;
    }

    bool writeWorkbook()
    {
        const QByteArray path = xlsx.toUtf8();
        lxw_workbook* book = workbook_new(path.constData());
        lxw_worksheet* sheet = book ? workbook_add_worksheet(book, nullptr) : nullptr;
        lxw_format* dateFormat = book ? workbook_add_format(book) : nullptr;
        if (!sheet || !dateFormat) {
            error = QStringLiteral("no workbook");
            return false;
        }
        format_set_num_format(dateFormat, "yyyy-mm-dd");
        for (int c = 0; c < kHeadings.size(); ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), kHeadings[c].toUtf8().constData(),
                                   nullptr);
        const auto date = [](const QDate& d) {
            return lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0.0};
        };
        for (int i = 0; i < kLoans; ++i) {
            const LoanRow r = loanRow(i);
            const lxw_row_t row = lxw_row_t(i + 1);
            worksheet_write_string(sheet, row, 0, r.name.toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, row, 1, r.address.toUtf8().constData(), nullptr);
            worksheet_write_number(sheet, row, 2, 123000, nullptr);
            worksheet_write_number(sheet, row, 3, r.amount, nullptr);
            lxw_datetime loan = date(r.loanDate);
            lxw_datetime due = date(r.dueDate);
            worksheet_write_datetime(sheet, row, 4, &loan, dateFormat);
            worksheet_write_datetime(sheet, row, 5, &due, dateFormat);
            worksheet_write_string(sheet, row, 6, "正常", nullptr);
            worksheet_write_string(sheet, row, 7, r.method.toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, row, 8, r.id.toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, row, 9, r.phone.toUtf8().constData(), nullptr);
            worksheet_write_number(sheet, row, 10, 5.1, nullptr);
        }
        if (workbook_close(book) != LXW_NO_ERROR) {
            error = QStringLiteral("workbook not written");
            return false;
        }
        return true;
    }

    QTemporaryDir root;
    QString csv;
    QString xlsx;
    QString emptyLedger;
    QString error;
};

Files& files()
{
    static Files made;
    return made;
}

double g_csvSeconds = 0;
double g_csvCpuSeconds = 0;

// Processor seconds, user and system, of this process or of its finished children.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One import of path into a fresh empty ledger; the seconds of the import alone, or a negative
// value after skipping state.
double importOnce(benchmark::State& state, const QString& path, double* cpu)
{
    QTemporaryDir dataDir;
    const DataDir dir(dataDir.path());
    FixedClock clock(QDateTime(QDate(2026, 8, 8), QTime(9, 0), Qt::UTC));
    ScriptedPrompts prompts;
    RecordStore store(&clock);
    Session session(store, dir, clock, prompts);
    QString error;
    if (!files::copy(files().emptyLedger, dir.path(filenames::Ledger), &error) ||
        !ledger::open(store, dir.root())) {
        state.SkipWithError((error + store.lastError()).toStdString().c_str());
        return -1;
    }

    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds(RUSAGE_SELF);
    sheet::Sheet sheet;
    if (!sheet::readSheet(path, 0, &sheet, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return -1;
    }
    const int heading = bookimport::detectHeadingRow(sheet);
    const bookimport::RowCheck check = bookimport::checkRows(
        sheet, heading, bookimport::matchColumns(sheet.rows[size_t(heading)]),
        {loanform::LoanNames::of(store), store.recordCount(), session.blacklist});
    if (!bookimport::addLoans(session, check.accepted, path, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return -1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *cpu = cpuSeconds(RUSAGE_SELF) - cpuStart;
    if (int(check.accepted.size()) != kLoans || store.recordCount() != kLoans + 1) {
        state.SkipWithError("not every loan came in");
        return -1;
    }
    return seconds;
}

// Times the imports of path; the mean wall and processor seconds of one.
void timeImports(benchmark::State& state, const QString& path, double* mean, double* meanCpu)
{
    if (!files().error.isEmpty()) {
        state.SkipWithError(files().error.toStdString().c_str());
        return;
    }
    double total = 0;
    double totalCpu = 0;
    for (auto _ : state) {
        double cpu = 0;
        const double seconds = importOnce(state, path, &cpu);
        if (seconds < 0)
            return;
        state.SetIterationTime(seconds);
        total += seconds;
        totalCpu += cpu;
    }
    *mean = total / double(state.iterations());
    *meanCpu = totalCpu / double(state.iterations());
    state.counters["cpu_s"] = *meanCpu;
}

void BM_ImportCsv(benchmark::State& state)
{
    timeImports(state, files().csv, &g_csvSeconds, &g_csvCpuSeconds);
}

void BM_CliImportCsv(benchmark::State& state)
{
    if (!files().error.isEmpty()) {
        state.SkipWithError(files().error.toStdString().c_str());
        return;
    }
    const QByteArray script = sqlcipherKeyStatement() + ".mode csv\n.import '" +
                              files().csv.toUtf8() +
                              "' imported\n"
                              "ALTER TABLE imported ADD COLUMN 息止日期;\n"
                              "UPDATE imported SET 息止日期 = date(借款日期, '-1 day');\n";
    const QString work = QDir(files().root.path()).filePath(QStringLiteral("cli.qmv"));
    const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
    const double cli = timeSqlcipherShellOnCopies(state, files().emptyLedger, work, script);
    const double cliCpu =
        (cpuSeconds(RUSAGE_CHILDREN) - childrenBefore) / double(state.iterations());
    state.counters["cpu_s"] = cliCpu;
    if (cli > 0 && g_csvSeconds > 0) {
        state.counters["vs_cli"] = g_csvSeconds / cli;
        state.counters["vs_cli_cpu"] = g_csvCpuSeconds / cliCpu;
    }
}

void BM_ImportXlsx(benchmark::State& state)
{
    double xlsx = 0;
    double xlsxCpu = 0;
    timeImports(state, files().xlsx, &xlsx, &xlsxCpu);
    if (xlsx > 0 && g_csvSeconds > 0) {
        state.counters["vs_csv"] = xlsx / g_csvSeconds;
        state.counters["vs_csv_cpu"] = xlsxCpu / g_csvCpuSeconds;
    }
}

} // namespace

BENCHMARK(BM_ImportCsv)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliImportCsv)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportXlsx)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
