/*
 * Checks the texts composed for a loan, a notice in two copies and a repayment certificate, and
 * how commands put them into the large text box, page through many loans and print them. Text
 * tests fill a NoticeValues by hand; command tests build a NoticeLedger, whose host callbacks log
 * their calls and re-open the ledger on a refresh. The commands share session state: ListMode
 * decides whether the ledger is refreshed first, and FormMode with handOver carries a calculator's
 * interest into one notice. Mortgage lists, chosen by the month a loan is paid up to, are tested
 * on the same ledger.
 */
#include "data/ledger.h"
#include "data/session.h"
#include "lists/list_table.h"
#include "lists/mortgage_lists.h"
#include "lists/notice_sheets.h"
#include "lists/notices.h"
#include "lists/ui/list_host.h"
#include "lists/ui/notice_commands.h"
#include "lists/ui/result_list_window.h"
#include "platform/ui/text_printing.h"
#include "tests/lists/listed_table.h"
#include "tests/support/empty_ledger.h"
#include "tests/support/next_modal.h"
#include "tests/support/test_files.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

Q_DECLARE_METATYPE(notices::NoticeValues)

namespace {

// Composed texts break lines with CR LF, while the text box returns a lone LF, so comparisons have
// to convert one side, as asShown does.
const QString kLineBreak = QStringLiteral("\r\n");

QString fixturePath(const QString& name)
{
    return QDir(qEnvironmentVariable("TALIBORN_TEST_SOURCE_DIR"))
        .filePath(QStringLiteral("tests/lists/fixtures/") + name);
}

QString spaces(int count)
{
    return QString(count, QLatin1Char(' '));
}

// The values the fixture's notice was written from.
notices::NoticeValues fixtureValues()
{
    // The due date carries a time of 10:30 although the notice prints dates alone, so a time
    // leaking into the text would show.
    notices::NoticeValues values;
    values.name = QStringLiteral("张三");
    values.loanDate = naiveTime(2010, 3, 5);
    values.dueDate = naiveTime(2011, 3, 5, 10, 30);
    values.balance = 12345.6;
    values.interestDate = naiveTime(2011, 12, 21);
    values.unitName = QStringLiteral("城关信用社");
    values.today = QDate(2012, 3, 5);
    return values;
}

// A text as the large text box gives it back: one LF between lines.
QString asShown(QString text)
{
    return text.replace(kLineBreak, QStringLiteral("\n"));
}

// A ledger with the two widgets and the host that the notice commands work on. Records count from
// the header at 1, so loan 户n of addNamedLoans sits at record n + 1: 户2 is record 3. The current
// date isn't set here, yet the expected texts end on 5 March 2012, so it has to come from outside
// this struct.
struct NoticeLedger : EmptyLedger
{
    NoticeLedger()
    {
        session.unitName = QStringLiteral("城关信用社");
        // Both widgets start hidden, so a later isHidden() of false means that something showed
        // them.
        textBox.hide();
        nextPage.hide();
        host.textBox = &textBox;
        host.nextPageButton = &nextPage;
        // After a refresh both modes are back at 0 and the ledger is open on
        // session.currentRecord. Where a test sets ListMode to 2, currentRecord therefore decides
        // which loan the command finds.
        host.refreshDisplay = [this] {
            calls << QStringLiteral("refresh");
            session.ListMode = 0;
            session.FormMode = 0;
            ledger::open(store, dir.path());
            store.goTo(session.currentRecord);
        };
        host.clearDisplay = [this] { calls << QStringLiteral("clear"); };
        host.setLargeTextVisible = [this](bool visible) {
            calls << (visible ? QStringLiteral("show text") : QStringLiteral("hide text"));
        };
    }

    // Loans named 户1 … 户count, each granted on the first of a month of 2011.
    void addNamedLoans(int count)
    {
        Transaction transaction(store);
        // The month wraps after December: loan 12 is granted on 1 December and loan 13 on 1
        // January, both in 2011.
        for (int n = 1; n <= count; ++n)
            addLoan({{ledger::名, QStringLiteral("户%1").arg(n)},
                     {ledger::金, 1000.0 * n},
                     {ledger::借, naiveTime(2011, 1 + (n - 1) % 12, 1)},
                     {ledger::到, naiveTime(2013, 1, 1)},
                     {ledger::止, naiveTime(2011, 12, 21)}});
        QVERIFY(transaction.commit());
    }

    // The names the text box addresses, in order, each once per notice.
    QStringList addressed() const
    {
        // A notice names its borrower on a line of its own: eight spaces, the name and 同志：. The
        // certificate's salutation has seven spaces and runs on into the text, so it isn't found
        // here.
        QStringList names;
        const QString prefix = spaces(8);
        const QString suffix = QStringLiteral("同志：");
        for (const QString& line : textBox.toPlainText().split(QLatin1Char('\n'))) {
            // The name is what remains between prefix and suffix. For 户2 the line has 8 + 2 + 3 =
            // 13 characters, and mid(8, 2) returns the name.
            if (line.startsWith(prefix) && line.endsWith(suffix))
                names << line.mid(prefix.size(), line.size() - prefix.size() - suffix.size());
        }
        return names;
    }

    QPlainTextEdit textBox;
    QPushButton nextPage;
    ListHost host;
    QStringList calls;
};

QStringList twice(const QStringList& names)
{
    // The two copies for one loan follow each other, so 户1, 户2 becomes 户1, 户1, 户2, 户2.
    QStringList doubled;
    for (const QString& name : names)
        doubled << name << name;
    return doubled;
}

QStringList loanNames(int first, int last)
{
    QStringList names;
    for (int n = first; n <= last; ++n)
        names << QStringLiteral("户%1").arg(n);
    return names;
}

// The pages of a PDF file as the file itself counts them.
int pdfPages(const QString& path)
{
    // The first pattern also matches the page tree's /Type /Pages, so those are subtracted: 2
    // pages and 1 tree node give 3 - 1 = 2. This works only while the page dictionaries are
    // written uncompressed and with exactly this spacing.
    const QByteArray pdf = readBytes(path);
    return int(pdf.count("/Type /Page") - pdf.count("/Type /Pages"));
}

QStringList linesWithText(const QStringList& lines)
{
    QStringList kept;
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty())
            kept << line;
    }
    return kept;
}

// A repayment history of the given number of postings.
QString postings(int count)
{
    QString history = QStringLiteral("原贷金额：50000元");
    // Month and day run round separately, and the day goes no higher than 28, so it is valid in
    // each month: n = 1 gives 2011年2月2日, n = 12 gives 1月13日, n = 28 gives 5月1日.
    for (int n = 1; n <= count; ++n)
        history += kLineBreak + spaces(5) +
                   QStringLiteral("2011年%1月%2日").arg(1 + n % 12).arg(n % 28 + 1) +
                   QStringLiteral("   还本：100元    付息：12.5元");
    return history;
}

} // namespace

class TestNotices : public QObject
{
    Q_OBJECT

private slots:
    void noticeIsTwoCopiesLaidOutLineByLine();
    void noticeLinesThatDependOnTheLoan_data();
    void noticeLinesThatDependOnTheLoan();
    void certificateQuotesTheHistoryVerbatim();
    void certificateLeavesTheCurrentLoanWhereItIs();
    void calculatorRequestNamesItsInterestInOneNoticeOnly_data();
    void calculatorRequestNamesItsInterestInOneNoticeOnly();
    void oneLoanNoticeForTheCurrentLoan();
    void manyLoansTwentyToAPage();
    void manyLoansFromTheLastLoan();
    void nextPageAfterTheLedgerWasDisplacedOnlyRefreshes();
    void printingWithoutAPrinterWritesAPdf();
    void printDialogDecidesWhetherAnythingPrints();
    void printoutNeverEndsOnAnEmptyPage();
    void everyCopyIsPrintedWholeOnASheetOfItsOwn_data();
    void everyCopyIsPrintedWholeOnASheetOfItsOwn();
    void mortgageListsByMonthsSincePaid();
    void mortgageListKeepsLedgerNamesAndShowsPaidToColumn();
};

void TestNotices::noticeIsTwoCopiesLaidOutLineByLine()
{
    const QByteArray expected = readBytes(fixturePath(QStringLiteral("notice_two_copies.txt")));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(notices::noticeCopies(fixtureValues()).toUtf8(), expected);
}

void TestNotices::noticeLinesThatDependOnTheLoan_data()
{
    QTest::addColumn<notices::NoticeValues>("values");
    QTest::addColumn<int>("line"); // 0-based within one notice
    QTest::addColumn<QStringList>("expected");

    const notices::NoticeValues plain = fixtureValues();
    // The unit's line stays at index 28 with just its 32 spaces of indent, so the date remains the
    // last of the 30 lines.
    notices::NoticeValues noUnit = plain;
    noUnit.unitName.clear();
    QTest::newRow("empty unit name leaves the spaces")
        << noUnit << 28 << QStringList{spaces(32), spaces(35) + QStringLiteral("2012年3月5日")};

    notices::NoticeValues whole = plain;
    whole.balance = 1500.0;
    QTest::newRow("whole balance without decimals")
        << whole << 14
        << QStringList{QStringLiteral("    已于2011年3月5日到期, 尚欠本金1500元.利息已")};

    const auto request = [&](double total) {
        notices::NoticeValues values = plain;
        values.requestTotal = total;
        return values;
    };
    QTest::newRow("calculator total rounded to 2 decimals")
        << request(123.456) << 15
        << QStringList{QStringLiteral("    结至2011年12月21日.请抓紧时间并准备123.46元利息"),
                       QStringLiteral("    前来办理还款手续。")};
    // 2.005 has no exact binary form and is held slightly below that value, so rounding the stored
    // number directly would give 2 yuan. The expected 2.01 demands rounding that makes up for
    // this.
    QTest::newRow("calculator total half a fen rounds up")
        << request(2.005) << 15
        << QStringList{QStringLiteral("    结至2011年12月21日.请抓紧时间并准备2.01元利息"),
                       QStringLiteral("    前来办理还款手续。")};
    QTest::newRow("calculator total whole")
        << request(100.0) << 15
        << QStringList{QStringLiteral("    结至2011年12月21日.请抓紧时间并准备100元利息"),
                       QStringLiteral("    前来办理还款手续。")};
}

void TestNotices::noticeLinesThatDependOnTheLoan()
{
    QFETCH(notices::NoticeValues, values);
    QFETCH(int, line);
    QFETCH(QStringList, expected);
    // Thirty parts mean 29 line breaks and none after the date, which is the last line.
    const QStringList lines = notices::noticeText(values).split(kLineBreak);
    QCOMPARE(lines.size(), 30);
    QCOMPARE(lines.mid(line, expected.size()), expected);
}

void TestNotices::certificateQuotesTheHistoryVerbatim()
{
    NoticeLedger f;
    // The history follows 借款 with nothing in between, and its own line breaks and five-space
    // indents are kept. Its figures fit the balance: 5000 less 1000 and 500 leaves the 3500 in 金.
    const QString history = QStringLiteral("原贷金额：5000元\r\n     2011年6月1日   还本：1000元"
                                           "    付息：50元\r\n     2012年1月1日   还本：500元"
                                           "    付息：20元");
    f.addLoan({{ledger::名, QStringLiteral("李四")},
               {ledger::金, 3500.0},
               {ledger::借, naiveTime(2010, 6, 1)},
               {ledger::止, naiveTime(2012, 1, 1)},
               {ledger::备, history}});

    const QString expected = kLineBreak.repeated(3) + spaces(20) + QStringLiteral("还款证明") +
                             kLineBreak.repeated(4) + spaces(7) +
                             QStringLiteral("李四同志：您在我单位借款") + history + kLineBreak +
                             QStringLiteral("    目前尚欠本金3500元,利息结至2012年1月1日") +
                             kLineBreak.repeated(2) + spaces(7) + QStringLiteral("特此证明") +
                             kLineBreak.repeated(7) + spaces(29) + QStringLiteral("2012年3月5日");
    QCOMPARE(notices::certificateText(notices::noticeValues(f.session)), expected);
}

void TestNotices::certificateLeavesTheCurrentLoanWhereItIs()
{
    NoticeLedger f;
    f.addLoan({{ledger::名, QStringLiteral("甲")}, {ledger::借, naiveTime(2010, 6, 1)}});
    f.addLoan({{ledger::名, QStringLiteral("乙")}, {ledger::借, naiveTime(2011, 7, 2)}});
    // Record 2 is 甲, not the loan added last. ListMode 2 calls for a refresh, which moves the
    // ledger there before the certificate reads it.
    f.session.currentRecord = 2;
    f.session.ListMode = 2;
    f.nextPage.show();

    // Repeated, the item writes the same loan's certificate: a posting after it acts on the loan
    // the officer saw last.
    for (int repeat = 0; repeat < 2; ++repeat) {
        writeRepaymentCertificate(f.session, f.host);
        const QString text = f.textBox.toPlainText();
        QVERIFY2(text.contains(spaces(7) + QStringLiteral("甲同志：")), qPrintable(text));
        // A loan whose interest was never settled is settled up to its loan date.
        QVERIFY(text.contains(QStringLiteral("利息结至2010年6月1日\n")));
        // A certificate has no further pages, so the button shown before the first pass has to go.
        QVERIFY(f.nextPage.isHidden());
        QVERIFY(!f.textBox.isHidden());
        QCOMPARE(f.session.currentRecord, 2);
        QCOMPARE(f.store.recordNumber(), 2);
    }
    // The first pass finds ListMode 2 and refreshes, which sets it to 0; the second finds 0 and
    // just clears.
    QCOMPARE(f.calls, (QStringList{QStringLiteral("refresh"), QStringLiteral("clear"),
                                   QStringLiteral("clear")}));

    // Left on the header record (the third reminder step), the ledger shows no loan to certify.
    QVERIFY(f.store.goTo(ledger::kHeaderRecord));
    // session.currentRecord is still 2 here, so the empty text shows that the command goes by the
    // ledger's own position. Nor does it move the ledger off the header.
    writeRepaymentCertificate(f.session, f.host);
    QCOMPARE(f.textBox.toPlainText(), QString());
    QCOMPARE(f.store.recordNumber(), ledger::kHeaderRecord);
}

void TestNotices::oneLoanNoticeForTheCurrentLoan()
{
    NoticeLedger f;
    f.addNamedLoans(3);
    f.session.currentRecord = 3;
    f.store.goTo(3);
    // The request has two parts: this mode says that a sum is wanted, and segmentInterest holds
    // it, here 88.888, which is printed as 88.89.
    f.session.FormMode = notices::kCalculatorFormMode;
    f.session.handOver.segmentInterest = 88.888;
    // Built before the command runs, because the command resets FormMode and the same call
    // afterwards would leave out the sum. noticeValues itself leaves the request standing. The
    // command puts one space ahead of the first notice.
    const QString expected =
        QStringLiteral(" ") + notices::noticeCopies(notices::noticeValues(f.session));
    QVERIFY(expected.contains(QStringLiteral("并准备88.89元利息")));

    writeNoticeForOneLoan(f.session, f.host);

    QCOMPARE(f.textBox.toPlainText(), asShown(expected));
    QCOMPARE(f.store.recordNumber(), 3);
    QCOMPARE(f.addressed(), twice({QStringLiteral("户2")}));
    QCOMPARE(f.textBox.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // A pending request must not lead to a refresh, which would reset FormMode and lose the sum.
    QCOMPARE(f.calls, QStringList{QStringLiteral("clear")});
}

void TestNotices::calculatorRequestNamesItsInterestInOneNoticeOnly_data()
{
    QTest::addColumn<QString>("first"); // the command run under the calculator's request
    QTest::newRow("one-loan notice") << "notice";
    QTest::newRow("certificate") << "certificate";
    QTest::newRow("many-loans notices") << "many";
}

// The segment calculator asks for a notice naming 88.89 yuan of interest (FormMode 15717). The
// first text composed consumes the request: the next borrower's notice names none.
void TestNotices::calculatorRequestNamesItsInterestInOneNoticeOnly()
{
    QFETCH(QString, first);
    NoticeLedger f;
    f.addNamedLoans(3);
    f.session.currentRecord = 2;
    f.store.goTo(2);
    f.session.FormMode = notices::kCalculatorFormMode;
    f.session.handOver.segmentInterest = 88.888;
    const QString request = QStringLiteral("并准备88.89元利息");
    notices::NoticePager pager;

    // The one-loan notice is expected to print the sum and the run of many loans to leave it out,
    // yet FormMode has to be 0 afterwards in all three cases.
    if (first == QStringLiteral("notice")) {
        writeNoticeForOneLoan(f.session, f.host);
        QVERIFY(f.textBox.toPlainText().contains(request));
    } else if (first == QStringLiteral("certificate")) {
        writeRepaymentCertificate(f.session, f.host);
    } else {
        writeNoticesForManyLoans(f.session, f.host, pager);
        // No notice of a run asks for the calculator's total.
        QCOMPARE(f.addressed(), twice(loanNames(1, 3)));
        QVERIFY(!f.textBox.toPlainText().contains(QStringLiteral("并准备")));
    }
    QCOMPARE(f.session.FormMode, 0);

    // The officer goes on to the next borrower.
    f.session.currentRecord = 3;
    f.store.goTo(3);
    // The test doesn't clear segmentInterest itself, so a notice that used it without looking at
    // FormMode could still name the sum.
    writeNoticeForOneLoan(f.session, f.host);
    QCOMPARE(f.addressed(), twice({QStringLiteral("户2")}));
    QVERIFY(!f.textBox.toPlainText().contains(QStringLiteral("并准备")));
    writeNoticesForManyLoans(f.session, f.host, pager);
    QVERIFY(!f.textBox.toPlainText().contains(QStringLiteral("并准备")));
}

void TestNotices::manyLoansTwentyToAPage()
{
    // 45 loans make pages of 20, 20 and 5, at records 2 to 21, 22 to 41 and 42 to 46.
    NoticeLedger f;
    f.addNamedLoans(45);
    // Started on the header record, the run begins with the first loan.
    f.session.currentRecord = 1;
    notices::NoticePager pager;

    writeNoticesForManyLoans(f.session, f.host, pager);
    QCOMPARE(f.addressed(), twice(loanNames(1, 20)));
    QVERIFY(!f.nextPage.isHidden());
    // The run reads through the loans but leaves the ledger on the record it started from, so
    // later work acts on that one.
    QCOMPARE(f.store.recordNumber(), 1);

    const QString firstPage = f.textBox.toPlainText();
    // The pager carries the place reached from one call to the next, so the same object has to be
    // passed on.
    writeNextNoticePage(f.session, f.host, pager);
    QCOMPARE(f.addressed(), twice(loanNames(21, 40)));
    QVERIFY(!f.nextPage.isHidden());

    writeNextNoticePage(f.session, f.host, pager);
    QCOMPARE(f.addressed(), twice(loanNames(41, 45)));
    QVERIFY(f.nextPage.isHidden());
    QCOMPARE(f.store.recordNumber(), 1);

    // A new run starts again from its first page.
    writeNoticesForManyLoans(f.session, f.host, pager);
    QVERIFY(f.textBox.toPlainText() == firstPage);
}

void TestNotices::manyLoansFromTheLastLoan()
{
    NoticeLedger f;
    f.addNamedLoans(3);
    // Record 4 is 户3, the last loan. ListMode 2 makes the run begin with a refresh.
    f.session.currentRecord = 4;
    f.session.ListMode = 2;
    notices::NoticePager pager;

    writeNoticesForManyLoans(f.session, f.host, pager);
    QCOMPARE(f.calls.first(), QStringLiteral("refresh"));
    QCOMPARE(f.addressed(), twice({QStringLiteral("户3")}));
    // Unlike the short last page in the test before, a run started on the last loan keeps the
    // button; the next step then gives an empty text and hides it.
    QVERIFY(!f.nextPage.isHidden());

    writeNextNoticePage(f.session, f.host, pager);
    QCOMPARE(f.textBox.toPlainText(), QString());
    QVERIFY(f.nextPage.isHidden());
    QCOMPARE(f.store.recordNumber(), 4);
}

void TestNotices::nextPageAfterTheLedgerWasDisplacedOnlyRefreshes()
{
    NoticeLedger f;
    f.addNamedLoans(25);
    f.session.currentRecord = 2;
    notices::NoticePager pager;
    writeNoticesForManyLoans(f.session, f.host, pager);
    const QString firstPage = f.textBox.toPlainText();
    // A list was shown over the notices and closed.
    f.session.ListMode = 2;
    // Clearing the log leaves just what the next-page command does. It finds ListMode 2, refreshes
    // and writes no page, although five loans are still to come.
    f.calls.clear();

    writeNextNoticePage(f.session, f.host, pager);

    QCOMPARE(f.calls, QStringList{QStringLiteral("refresh")});
    QVERIFY(f.textBox.toPlainText() == firstPage);
}

void TestNotices::printingWithoutAPrinterWritesAPdf()
{
    NoticeLedger f;
    f.textBox.setPlainText(asShown(notices::noticeCopies(fixtureValues())));
    TextPrintSteps noPrinter;
    // These steps replace the query for a printer and the dialog, so no device is needed and
    // nothing waits for input.
    noPrinter.hasPrinter = [] { return false; };
    noPrinter.choosePrinter = [](QPrinter&) {
        qFatal("no print dialog without a printer");
        return false;
    };

    // Run twice to show that the second file gets the next number and the first is kept.
    printLargeText(f.session, f.host, noPrinter);
    printLargeText(f.session, f.host, noPrinter);

    const QStringList written = {f.path(QStringLiteral("文本打印1.pdf")),
                                 f.path(QStringLiteral("文本打印2.pdf"))};
    QCOMPARE(f.prompts.shown().size(), 2);
    for (int n = 0; n < 2; ++n) {
        QVERIFY(readBytes(written.at(n)).startsWith("%PDF"));
        QCOMPARE(f.prompts.shown().at(n).title, titles::Notice);
        QCOMPARE(f.prompts.shown().at(n).text,
                 QStringLiteral("本机没有打印机，文本已存为文件：\n") +
                     QDir::toNativeSeparators(written.at(n)));
    }
}

void TestNotices::printDialogDecidesWhetherAnythingPrints()
{
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    TextPrintSteps steps;
    steps.hasPrinter = [] { return true; };
    // Returning false means the dialog was dismissed: nothing may be written then, not even the
    // numbered PDF used when there is no printer.
    steps.choosePrinter = [](QPrinter&) { return false; };

    PrintResult result = printText({QStringLiteral("催收通知书")}, dir.path(), nullptr, steps);
    QCOMPARE(result.outcome, PrintResult::Outcome::Cancelled);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

    steps.choosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    result = printText({QStringLiteral("催收通知书")}, dir.path(), nullptr, steps);
    QCOMPARE(result.outcome, PrintResult::Outcome::Printed);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("printed.pdf")});
}

void TestNotices::printoutNeverEndsOnAnEmptyPage()
{
    QTemporaryDir dir;
    // Counts the pages that printSheetsTo reports for the text taken as one sheet. The printer
    // lives just for the call, so each count begins with a fresh one and writes pages.pdf anew.
    const auto pagesOf = [&](const QString& text) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("pages.pdf")));
        return int(printSheetsTo({text}, printer).size());
    };
    // Three copies as one sheet are too long for one page even in small print.
    const QString text = notices::noticeCopies(fixtureValues()).repeated(3);
    const int pages = pagesOf(text);
    QVERIFY(pages >= 2);
    // 200 empty lines would fill further pages if they were printed; the equal count shows that
    // they are dropped.
    QCOMPARE(pagesOf(text + kLineBreak.repeated(200)), pages);
    // A line far wider than the page goes on over several printed lines and a page more.
    QVERIFY(pagesOf(text + QStringLiteral("还").repeated(3000)) > pages);
}

// Whatever the large text box holds, each copy of a notice and each certificate is printed from
// the top of a sheet of its own, and whole: its title on the same line of every sheet, its date
// last, nothing left out. A certificate too long for 12 points is printed smaller to fit.
void TestNotices::everyCopyIsPrintedWholeOnASheetOfItsOwn_data()
{
    // A page here is a sheet of paper: two copies for one loan make 2, twenty loans make 40, a
    // certificate is 1. historyPostings lengthens the certificate, and smaller says whether it has
    // to be printed below 12 points.
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("historyPostings");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("smaller");

    QTest::newRow("&1.一户") << QStringLiteral("one") << 0 << 2 << false;
    QTest::newRow("&2.多户, 20 loans") << QStringLiteral("many") << 0 << 40 << false;
    QTest::newRow("&K.还款证明") << QStringLiteral("certificate") << 3 << 1 << false;
    QTest::newRow("&K.还款证明, 40 postings") << QStringLiteral("certificate") << 40 << 1 << true;
}

void TestNotices::everyCopyIsPrintedWholeOnASheetOfItsOwn()
{
    QFETCH(QString, command);
    QFETCH(int, historyPostings);
    QFETCH(int, pages);
    QFETCH(bool, smaller);
    NoticeLedger f;
    f.addNamedLoans(25);
    // Record 3 is 户2. The run from there has 24 loans ahead of it, enough for the full page of 20
    // that the 40 sheets require.
    f.store.goTo(3);
    QVERIFY(f.store.modify({{ledger::备, postings(historyPostings)}}));
    f.session.currentRecord = 3;
    notices::NoticePager pager;
    if (command == QStringLiteral("one"))
        writeNoticeForOneLoan(f.session, f.host);
    else if (command == QStringLiteral("many"))
        writeNoticesForManyLoans(f.session, f.host, pager);
    else
        writeRepaymentCertificate(f.session, f.host);
    const QString text = f.textBox.toPlainText();
    const bool notice = command != QStringLiteral("certificate");
    const QString title = notice ? QStringLiteral("催收通知书") : QStringLiteral("还款证明");
    const QString dateLine = spaces(notice ? 35 : 29) + QStringLiteral("2012年3月5日");

    // The command prints as many sheets.
    const QString printed = f.path(QStringLiteral("printed.pdf"));
    TextPrintSteps steps;
    steps.hasPrinter = [] { return true; };
    steps.choosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    printLargeText(f.session, f.host, steps);
    QCOMPARE(pdfPages(printed), pages);

    // What is on each of them.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(f.path(QStringLiteral("pages.pdf")));
    // Printed a second time through the lower-level calls, because these return the lines and
    // point size of each page. printSheets cuts the box's text into sheets, and printSheetsTo
    // draws them.
    const QList<PrintedPage> drawn = printSheetsTo(notices::printSheets(text), printer);
    QCOMPARE(drawn.size(), pages);
    // The file is read while printer still exists, so printSheetsTo must have finished the
    // document when it returns.
    QCOMPARE(pdfPages(f.path(QStringLiteral("pages.pdf"))), pages);
    QStringList allDrawn;
    for (const PrintedPage& page : drawn) {
        // Index 8 is the ninth line of a notice, index 3 the fourth of a certificate. The same
        // index on each page shows that a sheet starts at the top of its copy, not with leftovers
        // of the one before.
        QCOMPARE(page.lines.indexOf(spaces(notice ? 17 : 20) + title), notice ? 8 : 3);
        QCOMPARE(page.lines.count(spaces(notice ? 17 : 20) + title), 1);
        QCOMPARE(page.lines.last(), dateLine);
        if (notice)
            QCOMPARE(page.lines.size(), 30);
        if (smaller)
            QVERIFY2(page.pointSize < 12.0 && page.pointSize >= 7.0,
                     qPrintable(QString::number(page.pointSize)));
        else
            QCOMPARE(page.pointSize, 12.0);
        allDrawn += page.lines;
    }
    // All pages joined must give the box's text again, in order, with nothing lost or printed
    // twice. Blank lines are left out of the comparison, so their number may differ between sheets
    // and box.
    QCOMPARE(linesWithText(allDrawn), linesWithText(text.split(QLatin1Char('\n'))));
}

void TestNotices::mortgageListsByMonthsSincePaid()
{
    using L = MortgageList;
    struct Case
    {
        QString name;
        // Kept as text in several spellings: 2012年3月31日, 2012-3-1 and 20120201 all have to be read
        // as dates.
        QString paidTo;
        QList<L> listedIn;
    };
    // Today is 5 March 2012. Unreadable text reads as the empty date of year 100.
    const QList<Case> cases = {
        {QStringLiteral("本月末"), QStringLiteral("2012年3月31日"), {L::NextMonth}},
        {QStringLiteral("本月初"), QStringLiteral("2012-3-1"), {L::NextMonth}},
        {QStringLiteral("上月末"), QStringLiteral("2012年2月29日"), {L::ThisMonth}},
        {QStringLiteral("上月初"), QStringLiteral("20120201"), {L::ThisMonth}},
        {QStringLiteral("两月前"), QStringLiteral("2012年1月31日"), {L::Overdue}},
        {QStringLiteral("去年同月"), QStringLiteral("2011年3月5日"), {L::Overdue}},
        {QStringLiteral("去年末"), QStringLiteral("2011年12月31日"), {L::Overdue}},
        {QStringLiteral("提前还"), QStringLiteral("2012年4月1日"), {}},
        {QStringLiteral("未还过"), QString(), {}},
        {QStringLiteral("非日期"), QStringLiteral("三月"), {L::Overdue}},
    };
    // The cases go by calendar months, not days: paid into March gives NextMonth, into February
    // ThisMonth, earlier Overdue. 29 February is five days back and 1 March four, yet they fall in
    // different lists. 5 March 2011 has the same month number as today and is still overdue, so
    // the year has to count.
    NoticeLedger f;
    Transaction transaction(f.store);
    for (const Case& loan : cases)
        f.addLoan({{ledger::名, loan.name},
                   {ledger::按揭, QStringLiteral("是")},
                   {ledger::第几期, loan.paidTo}});
    QVERIFY(transaction.commit());

    for (L list : {L::Overdue, L::ThisMonth, L::NextMonth}) {
        // Names are gathered in the order of the cases, which is also the ledger's, so the
        // comparison checks the order of the list too.
        QStringList expected;
        for (const Case& loan : cases) {
            if (loan.listedIn.contains(list))
                expected << loan.name;
        }
        // Custom columns would caption the list by its ledger field names.
        f.session.FormMode = 5555;
        QString error;
        QVERIFY2(mortgagelists::fillMortgageList(f.session, list, &error), qPrintable(error));
        QCOMPARE(f.session.FormMode, 0);
        QCOMPARE(f.session.ListKind, QStringLiteral("第几期"));
        QCOMPARE(f.store.current(), ledger::kAlias);
        const ListedTable listed = readListedTable(f.store, listtable::path(f.session));
        QVERIFY(listed.opened);
        QCOMPARE(listed.column(QStringLiteral("名")), expected);
    }
}

void TestNotices::mortgageListKeepsLedgerNamesAndShowsPaidToColumn()
{
    NoticeLedger f;
    f.addLoan({{ledger::名, QStringLiteral("按揭户")},
               {ledger::金, 80000.0},
               {ledger::第几期, QStringLiteral("2012年2月10日")}});
    f.session.ListMode = 2;
    f.session.InResultsSearch = true;
    QStringList fieldNames;
    QStringList captions;
    QStringList row;
    // Registered before the command, which stays in the window's modal loop until this callback
    // closes it.
    onNextModal([&](QWidget* modal) {
        auto* window = qobject_cast<ResultListWindow*>(modal);
        QVERIFY(window);
        // The list table has to be read while the window is open, as its file is gone once the
        // command returns.
        fieldNames = readListedTable(f.store, listtable::path(f.session)).fieldNames;
        // Rows and columns count from 1, and row 1 holds the captions, so row 2 is the first loan.
        for (int column = 1; column <= window->table().columnCount(); ++column) {
            captions << window->table().cellText(1, column);
            row << window->table().cellText(2, column);
        }
        window->close();
    });

    runMortgageList(f.session, f.host, MortgageList::ThisMonth);

    QCOMPARE(f.calls, (QStringList{QStringLiteral("refresh"), QStringLiteral("clear"),
                                   QStringLiteral("hide text"), QStringLiteral("show text")}));
    QCOMPARE(fieldNames.mid(0, 3),
             (QStringList{QStringLiteral("科"), QStringLiteral("名"), QStringLiteral("金")}));
    QCOMPARE(fieldNames.value(20), QStringLiteral("第几期"));
    QCOMPARE(captions.size(), 21);
    // The table on disk keeps the ledger's field names while the window shows captions: 名 appears
    // as 客户名称 and 第几期 as 按揭还至日期.
    QCOMPARE(captions.at(1), QStringLiteral("客户名称"));
    QCOMPARE(captions.at(20), QStringLiteral("按揭还至日期"));
    QCOMPARE(row.at(1), QStringLiteral("按揭户"));
    QCOMPARE(row.at(20), QStringLiteral("2012年2月10日"));
    QCOMPARE(f.session.ListKind, QString());
    // ListMode is 2 again although the refresh set it to 0, so a notice command that follows will
    // refresh before it reads the ledger.
    QCOMPARE(f.session.ListMode, 2);
    QVERIFY(!f.session.InResultsSearch);
    QVERIFY(!QFileInfo::exists(listtable::path(f.session)));
}

QTEST_MAIN(TestNotices)
#include "test_notices.moc"
