// Reading a loan book of 100,000 rows from a spreadsheet, as the import of a book starts: the
// file's kind told, the file read and every cell made. The book has the 20 columns of the default
// list (account, name, amount, dates, classes, address, purpose, manager, the year's repayments…)
// and is written once per run, as CSV in UTF-8 and in GBK and as a workbook with shared strings
// and date-formatted dates, the way an office suite saves one.
//
// - BM_ReadCsv/0: the UTF-8 CSV; BM_ReadCsv/1: the same in GBK.
// - BM_ReadXlsx: the workbook.
// Counters: rows read and the file's size in MB.

#include "platform/sheet.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>
#include <xlsxwriter.h>

namespace {

// Builds a repeatable set of invented loans, saves it in three encodings of the same content, and
// times how long the sheet reader takes to load each one. Each benchmark hands a file name to
// readBook, which first asks BookFiles::get for the files. The first such call makes the book,
// writes all three files into a temporary directory and records success in ok; later calls reuse
// them. Only the loop in readBook is timed, so making and writing the book never counts.
constexpr int kRows = 100000;

// Columns are matched by position alone: makeBook must push its values in this order. csvText
// joins these names unquoted, so none may contain a comma or a double quote.
const QStringList kHeader = {
    QStringLiteral("贷款科目"), QStringLiteral("贷户名称"), QStringLiteral("借款金额"),
    QStringLiteral("四级分类"), QStringLiteral("借款日期"), QStringLiteral("到期日期"),
    QStringLiteral("时效日期"), QStringLiteral("息止日期"), QStringLiteral("五级分类"),
    QStringLiteral("贷款方式"), QStringLiteral("地址电话"), QStringLiteral("贷款用途"),
    QStringLiteral("客户经理"), QStringLiteral("本年收本"), QStringLiteral("本年收息"),
    QStringLiteral("所属行业"), QStringLiteral("贷款种类"), QStringLiteral("客户性质"),
    QStringLiteral("担保时效"), QStringLiteral("备忘笔记")};

// What a column holds: text, an amount or a day.
enum class Kind
{
    Text,
    Amount,
    Day
};

// One cell before it is written. kind tells the writers which of the other fields to use; the
// unused ones keep empty or zero values.
struct Value
{
    Kind kind = Kind::Text;
    QString text;
    double number = 0;
    QDate day;
};

Value text(const QString& text)
{
    return {Kind::Text, text, 0, QDate()};
}

Value amount(double number)
{
    return {Kind::Amount, QString(), number, QDate()};
}

Value day(const QDate& date)
{
    return {Kind::Day, QString(), 0, date};
}

// The loans, the same every run.
std::vector<std::vector<Value>> makeBook()
{
    static const QStringList surnames = {QStringLiteral("张"), QStringLiteral("王"),
                                         QStringLiteral("李"), QStringLiteral("赵"),
                                         QStringLiteral("刘"), QStringLiteral("陈")};
    static const QStringList given = {QStringLiteral("小二"), QStringLiteral("建国"),
                                      QStringLiteral("秀英"), QStringLiteral("伟"),
                                      QStringLiteral("桂兰"), QStringLiteral("志强")};
    static const QStringList classes = {QStringLiteral("正常"), QStringLiteral("关注"),
                                        QStringLiteral("次级"), QStringLiteral("可疑")};
    static const QStringList ways = {QStringLiteral("信用"), QStringLiteral("保证"),
                                     QStringLiteral("抵押"), QStringLiteral("质押")};
    static const QStringList purposes = {QStringLiteral("种植"), QStringLiteral("养殖"),
                                         QStringLiteral("经商"), QStringLiteral("建房")};
    // The fixed seed makes the draws repeatable. Adding, removing or moving a draw changes all
    // values drawn after it, and so the files being compared between runs.
    std::mt19937 random(20250630);
    auto pick = [&random](const QStringList& list) {
        // The list must not be empty, as its size is the divisor.
        return list.at(int(random() % unsigned(list.size())));
    };
    const QDate start(2018, 1, 1);
    std::vector<std::vector<Value>> book;
    book.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        // 0 to 2699 days after the start, so from 2018-01-01 to 2025-05-23.
        const QDate lent = start.addDays(int(random() % 2700));
        const QDate due = lent.addYears(1 + int(random() % 3));
        const double principal = double(5000 + random() % 495000);
        // Every seventh row gets a number after the name: row 105 gets 5. The other rows share 36
        // combinations, so names repeat often.
        const QString name =
            pick(surnames) + pick(given) + (i % 7 == 0 ? QString::number(i % 100) : QString());
        // A braced list is evaluated left to right, so the draws follow the column order. Row 25,
        // for example, has account 102, group 1, a phone number ending in 0025, manager 7 and, as
        // 25 is divisible by 5, a note. That note holds double quotes, which makes csvText quote
        // it.
        book.push_back({
            amount(double(101 + i % 3)),
            text(name),
            amount(principal),
            text(pick(classes)),
            day(lent),
            day(due),
            day(due.addYears(2)),
            day(lent.addMonths(int(random() % 24))),
            text(pick(classes)),
            text(pick(ways)),
            text(QStringLiteral("青山镇张庄村%1组 1380000%2")
                     .arg(i % 12)
                     .arg(i % 10000, 4, 10, QLatin1Char('0'))),
            text(pick(purposes)),
            text(QStringLiteral("客户经理%1").arg(i % 9)),
            amount(double(random() % 20000)),
            amount(double(random() % 300000) / 100),
            text(QStringLiteral("农业")),
            text(QStringLiteral("短期")),
            text(QStringLiteral("个人")),
            day(due.addYears(2)),
            text(i % 5 == 0 ? QStringLiteral("已催收，\"本人\"承诺月底还款") : QString()),
        });
    }
    return book;
}

// Only a comma or a double quote triggers quoting, so texts must not contain line breaks.
QString csvText(const std::vector<std::vector<Value>>& book)
{
    QString text = kHeader.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const auto& row : book) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                text += QLatin1Char(',');
            const Value& value = row[c];
            if (value.kind == Kind::Amount) {
                text += QString::number(value.number, 'f', 2);
            } else if (value.kind == Kind::Day) {
                text += value.day.toString(QStringLiteral("yyyy-MM-dd"));
            } else if (value.text.contains(QLatin1Char(',')) ||
                       value.text.contains(QLatin1Char('"'))) {
                QString quoted = value.text;
                // Inner quotes are doubled before the outer pair is added; the other way round the
                // outer pair would be doubled too.
                quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                text += QLatin1Char('"') + quoted + QLatin1Char('"');
            } else {
                text += value.text;
            }
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

// Writes the header to row 0 and the loans below it. Empty texts get no cell at all, whereas the
// CSV keeps an empty field to hold the column's place.
bool writeWorkbook(const std::vector<std::vector<Value>>& book, const QString& path)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        return false;
    lxw_format* date = workbook_add_format(workbook);
    // A day is stored as a plain number; only this format marks it as a date.
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
    for (int c = 0; c < kHeader.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), kHeader.at(c).toUtf8().constData(), nullptr);
    // Day 0 of the workbook's serial dates, for days from March 1900 on: 2018-01-01 becomes 43101.
    const QDate epoch(1899, 12, 30);
    for (size_t r = 0; r < book.size(); ++r) {
        const auto row = lxw_row_t(r + 1);
        for (size_t c = 0; c < book[r].size(); ++c) {
            const Value& value = book[r][c];
            const auto column = lxw_col_t(c);
            if (value.kind == Kind::Amount)
                worksheet_write_number(sheet, row, column, value.number, nullptr);
            else if (value.kind == Kind::Day)
                worksheet_write_number(sheet, row, column, double(epoch.daysTo(value.day)), date);
            else if (!value.text.isEmpty())
                worksheet_write_string(sheet, row, column, value.text.toUtf8().constData(),
                                       nullptr);
        }
    }
    // Closing writes the file and frees the workbook with its sheet and format, so none of those
    // pointers may be used afterwards.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

// Owns the temporary directory, which is removed with its files when the static instance is
// destroyed at program exit.
struct BookFiles
{
    BookFiles()
    {
        const auto book = makeBook();
        const QString text = csvText(book);
        QFile utf8(dir.filePath(QStringLiteral("book_utf8.csv")));
        QFile gbk(dir.filePath(QStringLiteral("book_gbk.csv")));
        // GB18030 extends GBK and gives the same bytes for the characters used here.
        QStringEncoder encoder("GB18030");
        // The chain stops at the first failure and leaves ok false. Both CSV files are flushed and
        // closed when their QFile objects go out of scope, before anything reads them.
        ok = utf8.open(QIODevice::WriteOnly) && utf8.write(text.toUtf8()) > 0 &&
             gbk.open(QIODevice::WriteOnly) && gbk.write(encoder.encode(text)) > 0 &&
             writeWorkbook(book, dir.filePath(QStringLiteral("book.xlsx")));
    }
    static BookFiles& get()
    {
        static BookFiles files;
        return files;
    }
    QTemporaryDir dir;
    bool ok = false;
};

void readBook(benchmark::State& state, const QString& name)
{
    // Fetched before the loop so that a first call's writing stays untimed.
    BookFiles& files = BookFiles::get();
    if (!files.ok) {
        state.SkipWithError("the book could not be written");
        return;
    }
    const QString path = files.dir.filePath(name);
    size_t rows = 0;
    for (auto _ : state) {
        // Made anew in each iteration, so freeing the previous result is part of the measured
        // time.
        sheet::Sheet out;
        QString error;
        if (!sheet::readSheet(path, 0, &out, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        rows = out.rows.size();
        benchmark::DoNotOptimize(out.rows.data());
    }
    state.counters["rows"] = double(rows);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

void BM_ReadCsv(benchmark::State& state)
{
    // The names here must match those the BookFiles constructor writes.
    readBook(state, state.range(0) == 0 ? QStringLiteral("book_utf8.csv")
                                        : QStringLiteral("book_gbk.csv"));
}
// Wall-clock time also covers waiting for the disk, which CPU time would leave out.
BENCHMARK(BM_ReadCsv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadXlsx(benchmark::State& state)
{
    readBook(state, QStringLiteral("book.xlsx"));
}
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
