/*
 * Posts repayments, collection visits and settled-to dates to a small ledger and checks everything
 * a posting may touch: the loan's fields, the ledger's change time, the journal, the prompts, the
 * receipt and the trail. LoanFixture builds the ledger and wraps postRepayment, so a test sets up
 * fields, clock or session, posts, selects record 2 again and reads the result. Qt Test runs each
 * data function before the test of the same name and then runs that test once per row. Every run
 * builds its own fixture, so no state passes from one row or test to the next.
 */
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "interest/pending_journal.h"
#include "interest/posting.h"
#include "platform/gbk.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/recording_receipt_printer.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QTest>

using namespace ledger;

namespace {

// The time a posting is expected to stamp in tests that leave the clock alone. The limitation rows
// also count their days from it.
const QDateTime kNow = naiveTime(2012, 3, 5, 9);

// A ledger with one loan at record 2, current: 张三 owes 10000 yuan at 5.1‰, its limitation
// date 500 days ahead, 1000 yuan of interest settled so far.
struct LoanFixture : SessionFixture
{
    LoanFixture()
    {
        // The chain stops at its first failure, so lastError() is read right after the step that
        // failed. goTo(2) has to come before modify, which names no record itself.
        const bool ok =
            ledger::openOrCreate(store, dir.path()) &&
            addLoans(store, {{QStringLiteral("张三"), QStringLiteral("李庄"), 1, {}, {}}}) &&
            store.goTo(2) &&
            store.modify({{金, 10000.0},
                          {借, naiveTime(2011, 1, 10)},
                          {到, naiveTime(2013, 1, 10)},
                          {时, addDays(kNow, 500)},
                          {息, 1000.0},
                          {x, 300.0},
                          {b, 500.0},
                          {止, naiveTime(2011, 12, 20)},
                          {利率, 5.1f},
                          {按揭, QStringLiteral("否")}});
        // A QVERIFY here would only return from the constructor, and the test would go on with a
        // half-built loan. qFatal ends the run instead.
        if (!ok)
            qFatal("loan fixture: %s", qPrintable(store.lastError()));
        // Differs from the loan's record number, so a test that later finds 2 here knows the
        // posting put it there.
        session.currentRecord = 0;
        session.FormMode = 88;
    }

    // Selects the loan again on each call, because a test may have left the store on another
    // record. The limitation flag is worked out here from the stored loan and the current clock,
    // so changes to either must be made before calling this.
    PostingOutcome post(const RepaymentBoxes& boxes, ReceiptPrinter* printer = nullptr)
    {
        store.goTo(2);
        return postRepayment(session, boxes, limitationFlag(store, clock.now()), printer);
    }

    // Field numbers start at 1 and list positions at 0, so field n is found at index n - 1. The
    // store is left on the loan's record.
    QVariantList loanValues()
    {
        store.goTo(2);
        QVariantList values;
        for (int field = 1; field <= kFieldCount; ++field)
            values << store.read(field);
        return values;
    }

    // Reads the ledger's change time, which the header record keeps in 本息日, the field that holds a
    // date of its own on a loan record. The caller's record is selected again afterwards, so the
    // check does not move the store.
    QDateTime headerStamp()
    {
        const int saved = store.recordNumber();
        store.goTo(kHeaderRecord);
        const QDateTime stamp = store.dateTime(本息日);
        store.goTo(saved);
        return stamp;
    }

    // Returns the whole file, so comparisons also catch a stray or repeated line.
    QString journalText() const { return gbk::decode(readBytes(path(filenames::Journal))); }
};

} // namespace

// Test data columns keep their values in QVariant; the declarations let these two types be stored
// there and fetched again.
Q_DECLARE_METATYPE(RepaymentBoxes)
Q_DECLARE_METATYPE(std::vector<int>)

class TestPosting : public QObject
{
    Q_OBJECT

private slots:
    void moneyPosting_data();
    void moneyPosting();
    void openingAmountIsWrittenOnce();
    void limitation_data();
    void limitation();
    void buckets_data();
    void buckets();
    void withoutMoney_data();
    void withoutMoney();
    void refusals_data();
    void refusals();
    void mortgage_data();
    void mortgage();
    void receipt();
    void failedWriteChangesNothing();
    void unwritableJournalKeepsItsLinePending();
    void postingLeavesItsEntry_data();
    void postingLeavesItsEntry();
};

// The expected sums start from the fixture's loan: balance 10000, interest total 1000, year's
// interest 300 and year's principal 500.
void TestPosting::moneyPosting_data()
{
    QTest::addColumn<QString>("principal");
    QTest::addColumn<QString>("interest");
    QTest::addColumn<double>("balance");
    QTest::addColumn<double>("interestTotal");
    QTest::addColumn<double>("yearInterest");
    QTest::addColumn<double>("yearPrincipal");
    QTest::addColumn<QString>("historyTail");
    QTest::addColumn<QString>("journal");

    // Principal 2000 gives 10000 - 2000 = 8000 and 500 + 2000 = 2500; interest 150 gives 1000 +
    // 150 = 1150 and 300 + 150 = 450.
    QTest::newRow("interest and principal in one posting")
        << "2000"
        << "150" << 8000.0 << 1150.0 << 450.0 << 2500.0
        << QStringLiteral("还本：2000元    付息：150元")
        << QStringLiteral("\r\n2012年3月5日张三还利息150元; 还本金2000元");
    // The history keeps both labels even when one amount is empty, while the journal leaves the
    // unpaid part out.
    QTest::newRow("principal only")
        << "2000"
        << "" << 8000.0 << 1000.0 << 300.0 << 2500.0 << QStringLiteral("还本：2000元    付息：元")
        << QStringLiteral("\r\n2012年3月5日张三还本金2000元");
    // The full-width １ counts as a digit, so the amount is 150.5 and the total 1150.5. History and
    // journal repeat the text as typed and add their own 元, hence the doubled 元元.
    QTest::newRow("interest only, text as typed")
        << "" << QStringLiteral("１50.5元") << 10000.0 << 1150.5 << 450.5 << 500.0
        << QStringLiteral("还本：元    付息：１50.5元元")
        << QStringLiteral("\r\n2012年3月5日张三还利息１50.5元元");
}

void TestPosting::moneyPosting()
{
    QFETCH(QString, principal);
    QFETCH(QString, interest);
    LoanFixture f;
    // The journal is missing: the posting creates it rather than lose the entry.
    QVERIFY(!QFile::exists(f.path(filenames::Journal)));

    QCOMPARE(f.post({principal, interest, {}, QStringLiteral("20120305")}),
             PostingOutcome::MoneyPosted);

    QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("记账结束")});
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("恭喜："));
    f.store.goTo(2);
    QTEST(f.store.number(金), "balance");
    QTEST(f.store.number(息), "interestTotal");
    QTEST(f.store.number(x), "yearInterest");
    QTEST(f.store.number(b), "yearPrincipal");
    // The fixture had interest settled to 20 December 2011; the typed date replaces it, also in
    // the row that pays principal only.
    QCOMPARE(f.store.dateTime(止), naiveTime(2012, 3, 5));
    QFETCH(QString, historyTail);
    // The history was empty before, so it opens with the balance as it stood before this posting,
    // 10000, and not with the reduced one.
    QCOMPARE(f.store.text(备),
             QStringLiteral("原贷金额：10000元\r\n     2012年3月5日   ") + historyTail);
    QTEST(f.journalText(), "journal");
    QCOMPARE(f.headerStamp(), kNow);
    QCOMPARE(f.session.currentRecord, 2);
}

// By the second posting the balance is 8000, so a heading written again or worked out afresh would
// show a different amount. It must stay a single line with 10000.
void TestPosting::openingAmountIsWrittenOnce()
{
    LoanFixture f;
    QVERIFY(f.post({QStringLiteral("2000"), {}, {}, {}}) == PostingOutcome::MoneyPosted);
    f.clock.set(naiveTime(2012, 4, 1, 10));
    // Interest needs a settled-to date, here typed with hyphens; the principal-only posting before
    // it went through without one.
    QVERIFY(f.post({{}, QStringLiteral("80"), {}, QStringLiteral("2012-4-1")}) ==
            PostingOutcome::MoneyPosted);

    f.store.goTo(2);
    QCOMPARE(f.store.text(备), QStringLiteral("原贷金额：10000元"
                                              "\r\n     2012年3月5日   还本：2000元    付息：元"
                                              "\r\n     2012年4月1日   还本：元    付息：80元"));
    QCOMPARE(f.journalText(), QStringLiteral("\r\n2012年3月5日张三还本金2000元"
                                             "\r\n2012年4月1日张三还利息80元"));
}

// A limitation date at most 730 days after the payment or collection moves to two calendar years
// after it; a later one is kept.
void TestPosting::limitation_data()
{
    QTest::addColumn<QDateTime>("limitation");
    QTest::addColumn<QString>("principal");
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<QString>("message");

    const QDateTime twoYearsOn = naiveTime(2014, 3, 5, 9);
    QTest::newRow("payment, limitation 500 days ahead: now plus two years")
        << addDays(kNow, 500) << "100"
        << "" << twoYearsOn << "记账结束";
    QTest::newRow("payment, limitation exactly 730 days ahead: moved")
        << addDays(kNow, 730) << "100"
        << "" << twoYearsOn << "记账结束";
    QTest::newRow("payment, limitation 800 days ahead: kept")
        << addDays(kNow, 800) << "100"
        << "" << addDays(kNow, 800) << "记账结束";
    QTest::newRow("payment, limitation never set: now plus two years")
        << neverSetDate() << "100"
        << "" << twoYearsOn << "记账结束";
    // 29 February 2012 has no counterpart in 2014, so two years on falls on 28 February.
    QTest::newRow("collection, limitation within 730 days of it: date plus two years")
        << addDays(kNow, 500) << ""
        << "2012年2月29日" << naiveTime(2014, 2, 28) << "时效已调整";
    // Across 29 February two calendar years are 731 days, so a moved date shows.
    const QDateTime exactly730 = addDays(naiveTime(2012, 2, 1), 730);
    // 730 days after 1 February 2012 is 31 January 2014, while two calendar years end on 1
    // February. The expected date therefore proves that the limit itself still counts as within.
    QTest::newRow("collection, limitation exactly 730 days after it: date plus two years")
        << exactly730 << ""
        << "20120201" << naiveTime(2014, 2, 1) << "时效已调整";
    // One second past the limit is enough to keep the date, so the comparison uses the full time
    // and not whole days.
    QTest::newRow("collection, limitation 730 days and a second after it: kept")
        << exactly730.addSecs(1) << ""
        << "20120201" << exactly730.addSecs(1) << "时效已调整";
    QTest::newRow("collection, limitation more than 730 days after it: kept, still told")
        << naiveTime(2014, 6, 1) << ""
        << "20120301" << naiveTime(2014, 6, 1) << "时效已调整";
    // The collection alone would lead to 1 January 2014. The payment's date, counted from the
    // clock, is the one that stands, and the prompt is the one for money.
    QTest::newRow("collection and payment: the payment's two years come last")
        << addDays(kNow, 500) << "100"
        << "20120101" << twoYearsOn << "记账结束";
}

void TestPosting::limitation()
{
    QFETCH(QDateTime, limitation);
    QFETCH(QString, principal);
    QFETCH(QString, collection);
    LoanFixture f;
    f.store.goTo(2);
    // Must be stored before posting, since post() derives the limitation flag from this field.
    QVERIFY(f.store.write(时, limitation));

    f.post({principal, {}, collection, {}});

    f.store.goTo(2);
    QTEST(f.store.dateTime(时), "expected");
    QTEST(f.prompts.shownTexts().value(0), "message");
}

// Both the day's and the month's sums are tested against the clock of the second posting: 100 + 30
// = 130 when the period is the same, 30 when it is new.
void TestPosting::buckets_data()
{
    QTest::addColumn<QDateTime>("first");
    QTest::addColumn<QDateTime>("second");
    QTest::addColumn<double>("day");
    QTest::addColumn<double>("month");

    // 100 paid first, 30 second, both as interest and as principal.
    QTest::newRow("same day: both add up")
        << naiveTime(2012, 3, 5, 9) << naiveTime(2012, 3, 5, 16) << 130.0 << 130.0;
    QTest::newRow("later day, same month: day restarts, month adds up")
        << naiveTime(2012, 3, 5, 9) << naiveTime(2012, 3, 20, 9) << 30.0 << 130.0;
    // The day number is 5 both times, so a comparison of day numbers alone would wrongly give 130.
    QTest::newRow("same day of the next month: both restart")
        << naiveTime(2012, 3, 5, 9) << naiveTime(2012, 4, 5, 9) << 30.0 << 30.0;
    // Day and month both match here, so the year has to be compared too.
    QTest::newRow("same month of the next year: both restart")
        << naiveTime(2012, 3, 5, 9) << naiveTime(2013, 3, 5, 9) << 30.0 << 30.0;
}

void TestPosting::buckets()
{
    QFETCH(QDateTime, first);
    QFETCH(QDateTime, second);
    LoanFixture f;
    // Buckets left from an earlier month must not be added to.
    f.store.goTo(2);
    // Each sum is stored next to the date that says which period it belongs to. If an old sum were
    // carried on, the first row would end at 999 + 130 = 1129.
    QVERIFY(f.store.modify({{x2, 999.0},
                            {还息时, naiveTime(2012, 2, 5)},
                            {b2, 999.0},
                            {还时, naiveTime(2012, 2, 5)},
                            {本日息, 999.0},
                            {本息日, naiveTime(2012, 2, 5)},
                            {本日本, 999.0},
                            {本日, naiveTime(2012, 2, 5)}}));

    // The settled-to date is the same in both postings and only the clock moves, which shows that
    // the sums follow the time of posting and not the typed date.
    f.clock.set(first);
    f.post({QStringLiteral("100"), QStringLiteral("100"), {}, QStringLiteral("20120305")});
    f.clock.set(second);
    f.post({QStringLiteral("30"), QStringLiteral("30"), {}, QStringLiteral("20120305")});

    f.store.goTo(2);
    QTEST(f.store.number(本日息), "day");
    QTEST(f.store.number(本日本), "day");
    QTEST(f.store.number(x2), "month");
    QTEST(f.store.number(b2), "month");
    QCOMPARE(f.store.dateTime(本息日), second);
    QCOMPARE(f.store.dateTime(还时), second);
}

void TestPosting::withoutMoney_data()
{
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("settledTo");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("notes");

    QTest::newRow("settled-to date only")
        << ""
        << "2012年3月1日" << int(PostingOutcome::SettledToOnly) << ""
        << "已记录"
        << "";
    // The note carries the day of posting, 5 March, and not the typed collection date of 4 March.
    QTest::newRow("collection only") << "20120304"
                                     << "" << int(PostingOutcome::CollectionNoted) << "恭喜："
                                     << "时效已调整" << QStringLiteral("\r\n已催收。 2012年3月5日");
    QTest::newRow("all boxes empty") << ""
                                     << "" << int(PostingOutcome::NothingDone) << "抱歉："
                                     << "不好意思，我什么也没做"
                                     << "";
}

void TestPosting::withoutMoney()
{
    QFETCH(QString, collection);
    QFETCH(QString, settledTo);
    LoanFixture f;
    f.store.goTo(2);
    QVERIFY(f.store.write(时, naiveTime(2016, 1, 1))); // beyond any collection's reach
    // Taken after the limitation date is written, so that the setup does not count as a change
    // made by the posting.
    const QVariantList before = f.loanValues();
    const QDateTime stampBefore = f.headerStamp();

    QFETCH(int, outcome);
    QFETCH(QString, message);
    QCOMPARE(int(f.post({{}, {}, collection, settledTo})), outcome);
    QCOMPARE(f.prompts.shownTexts(), QStringList{message});
    QTEST(f.prompts.shown().first().title, "title");

    // Starts from the old values and replaces just the fields the row may change. Comparing the
    // full list then fails on a write to any other field.
    QVariantList expected = before;
    if (!settledTo.isEmpty())
        expected[止 - 1] = textToDate(settledTo);
    QFETCH(QString, notes);
    expected[笔记 - 1] = notes;
    QCOMPARE(f.loanValues(), expected);
    QVERIFY(!QFile::exists(f.path(filenames::Journal)));
    // Nothing posted changes nothing, not even the ledger's change time.
    QCOMPARE(f.headerStamp(), outcome == int(PostingOutcome::NothingDone) ? stampBefore : kNow);
    QCOMPARE(f.session.currentRecord, 2);
}

// One bad box refuses the whole posting: the first row also holds a valid principal of 100, and
// that must not be booked either.
void TestPosting::refusals_data()
{
    QTest::addColumn<RepaymentBoxes>("boxes");
    QTest::addColumn<QString>("message");

    QTest::newRow("interest without a settled-to date")
        << RepaymentBoxes{QStringLiteral("100"), QStringLiteral("150"), {}, {}}
        << "该户已付利息，请输入利息结止日期";
    QTest::newRow("settled-to date that is no date")
        << RepaymentBoxes{{}, QStringLiteral("150"), {}, QStringLiteral("2012年13月1日")}
        << "日期无法识别，请按\"20080808\"格式填写";
    QTest::newRow("collection date that is no date")
        << RepaymentBoxes{{}, {}, QStringLiteral("昨天"), {}}
        << "日期无法识别，请按\"20080808\"格式填写";
    QTest::newRow("principal that is no amount")
        << RepaymentBoxes{QStringLiteral("两千"), {}, {}, {}} << "金额无法识别，请填写数字";
    QTest::newRow("interest that is no amount")
        << RepaymentBoxes{{}, QStringLiteral("元"), {}, QStringLiteral("20120305")}
        << "金额无法识别，请填写数字";
}

void TestPosting::refusals()
{
    QFETCH(RepaymentBoxes, boxes);
    LoanFixture f;
    // Neither the fixture's 0 nor the loan's 2, so a refusal that touched the session's record
    // would show.
    f.session.currentRecord = 7;
    const QVariantList before = f.loanValues();
    const QDateTime stampBefore = f.headerStamp();

    QCOMPARE(f.post(boxes), PostingOutcome::Refused);

    // Joining the texts makes a second prompt fail the comparison as well.
    QTEST(f.prompts.shownTexts().join(QLatin1Char('|')), "message");
    QVERIFY(!closesDialog(PostingOutcome::Refused));
    QCOMPARE(f.loanValues(), before);
    QCOMPARE(f.headerStamp(), stampBefore);
    QVERIFY(!QFile::exists(f.path(filenames::Journal)));
    QCOMPARE(f.session.currentRecord, 7);
}

// The loan starts as paid to 1 February with 50000 granted, and 1 March is handed over in the
// session. Each row shows which of these the posting moves, clears or leaves.
void TestPosting::mortgage_data()
{
    QTest::addColumn<int>("formMode");
    QTest::addColumn<RepaymentBoxes>("boxes");
    QTest::addColumn<QString>("paidTo");
    QTest::addColumn<double>("granted");
    QTest::addColumn<QString>("earlyRepayment");
    QTest::addColumn<QString>("handedOver");

    const auto principal = [](const char* amount) {
        return RepaymentBoxes{QString::fromLatin1(amount), {}, {}, {}};
    };
    // The handed-over date becomes the paid-to date and is then emptied in the session. The
    // granted amount stays.
    QTest::newRow("instalment from the mortgage calculator")
        << 9291 << principal("800") << "2012年3月1日" << 50000.0 << ""
        << "";
    // The granted amount becomes the remaining balance, 10000 - 3000 = 7000, and the early
    // repayment date takes over the paid-to date. In this mode the handed-over date is not used
    // up.
    QTest::newRow("early repayment: granted amount and restart date follow")
        << 99 << principal("3000") << "2012年2月1日" << 7000.0 << "2012年2月1日"
        << "2012年3月1日";
    // The officer cleared every box the calculator filled: no instalment is paid.
    QTest::newRow("instalment with every box cleared changes nothing")
        << 9291 << RepaymentBoxes{} << "2012年2月1日" << 50000.0 << ""
        << "";
    // The handed-over date is emptied in this mode even when no instalment is booked.
    QTest::newRow("instalment date without money marks nothing paid")
        << 9291 << RepaymentBoxes{{}, {}, {}, QStringLiteral("2012年3月1日")} << "2012年2月1日"
        << 50000.0 << ""
        << "";
    QTest::newRow("nothing posted re-sets no mortgage field")
        << 99 << RepaymentBoxes{} << "2012年2月1日" << 50000.0 << ""
        << "2012年3月1日";
}

void TestPosting::mortgage()
{
    QFETCH(int, formMode);
    QFETCH(RepaymentBoxes, boxes);
    LoanFixture f;
    f.store.goTo(2);
    QVERIFY(f.store.modify(
        {{按揭, QStringLiteral("是")}, {原金, 50000.0}, {第几期, QStringLiteral("2012年2月1日")}}));
    f.session.FormMode = formMode;
    // Set before posting, because an instalment reads this text and clears it.
    f.session.handOver.mortgageDateText = QStringLiteral("2012年3月1日");

    f.post(boxes);

    f.store.goTo(2);
    QTEST(f.store.text(第几期), "paidTo");
    QTEST(f.store.number(原金), "granted");
    QTEST(f.store.text(提前还日), "earlyRepayment");
    QTEST(f.session.handOver.mortgageDateText, "handedOver");
}

void TestPosting::receipt()
{
    LoanFixture f;
    RecordingReceiptPrinter printer;
    // Text already on the form must survive printing; it is expected again below as the seventh
    // cell, row 2, column 1.
    printer.grid().setCellText(2, 1, QStringLiteral("凭证"));

    f.post({QStringLiteral("2000"), QStringLiteral("150"), {}, QStringLiteral("20120305")},
           &printer);
    QCOMPARE(printer.prints, 0); // automatic printing is off

    f.session.autoPrint = true;
    // The balance printed is the one after both postings: 10000 - 2000 - 500 = 7500. The repaid
    // amount is this posting's 500 alone.
    f.post({QStringLiteral("500"), QStringLiteral("20.5"), {}, QStringLiteral("2012年3月5日")},
           &printer);
    QCOMPARE(printer.prints, 1);
    const QStringList expected = {
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("2012年3月5日"),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("凭证"),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("借款人"),
        QStringLiteral("张三"),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("还款人"),
        QStringLiteral("张三"),
        QStringLiteral("还款金额"),
        QStringLiteral("500"),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("利率"),
        QStringLiteral("5.1"),
        QStringLiteral("借款日期"),
        QStringLiteral("2011年1月10日"),
        QStringLiteral("到期日期"),
        QStringLiteral("2013年1月10日"),
        QStringLiteral("利息金额"),
        QStringLiteral("20.5"),
        QStringLiteral("利息结止"),
        QStringLiteral("2012年3月5日"),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("尚欠本金"),
        QStringLiteral("7500"),
    };
    QStringList cells;
    // Rows and columns count from 1 and the cells are read row by row, the order in which the
    // expected list is written.
    for (int row = 1; row <= 6; ++row)
        for (int column = 1; column <= 6; ++column)
            cells << printer.cell(row, column);
    QCOMPARE(cells, expected);
}

void TestPosting::failedWriteChangesNothing()
{
    LoanFixture f;
    const QVariantList before = f.loanValues();
    const QDateTime stampBefore = f.headerStamp();
    f.store.closeAll();
    // Reopening the same store read-only lets the posting read the loan but makes its write fail.
    // The old values had to be collected before the store was closed.
    QVERIFY(f.store.open(f.path(kFileName), kAlias, tablekeys::ledgerPassword(), Access::ReadOnly));
    // With printing switched on, the zero prints checked below are due to the failure and not to
    // the setting.
    f.session.autoPrint = true;
    RecordingReceiptPrinter printer;

    QCOMPARE(f.post({QStringLiteral("2000"), QStringLiteral("150"), {}, QStringLiteral("20120305")},
                    &printer),
             PostingOutcome::Failed);

    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("错误："));
    QVERIFY(f.prompts.shownTexts().first().startsWith(QStringLiteral("记账失败，请重试")));
    QVERIFY(!closesDialog(PostingOutcome::Failed));
    QCOMPARE(f.loanValues(), before);
    QCOMPARE(f.headerStamp(), stampBefore);
    // The store must still stand on the loan after the failure, so that a retry finds the same
    // record.
    QCOMPARE(f.store.recordNumber(), 2);
    QVERIFY(!QFile::exists(f.path(filenames::Journal)));
    QCOMPARE(printer.prints, 0);
}

void TestPosting::unwritableJournalKeepsItsLinePending()
{
    LoanFixture f;
    const QString journalPath = f.path(filenames::Journal);
    // A directory under the journal's name cannot be opened as a file, so the append fails while
    // the ledger itself stays writable.
    QVERIFY(QDir().mkdir(journalPath));

    QCOMPARE(f.post({{}, QStringLiteral("150"), {}, QStringLiteral("20120305")}),
             PostingOutcome::MoneyPosted);
    // The money counts as posted although the journal failed, so a second prompt reports the
    // journal. The interest stays booked: 1000 + 150 = 1150.
    QCOMPARE(f.prompts.shown().size(), 2);
    QVERIFY(f.prompts.shownTexts().at(1).startsWith(postingtexts::JournalFailed));
    f.store.goTo(2);
    QCOMPARE(f.store.number(息), 1150.0);

    // Once the journal can be written, the line the ledger kept goes in.
    QVERIFY(QDir().rmdir(journalPath));
    // The directory has to be gone first, as the append creates the journal at that same path. The
    // line comes from the ledger, with no second posting.
    QVERIFY(journal::appendPending(f.store, journalPath));
    QCOMPARE(f.journalText(), QStringLiteral("\r\n2012年3月5日张三还利息150元"));
}

// Supplies a main() without a GUI application. The moc file is included because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPosting)
#include "test_posting.moc"

void TestPosting::postingLeavesItsEntry_data()
{
    QTest::addColumn<int>("formMode");
    QTest::addColumn<RepaymentBoxes>("boxes");
    QTest::addColumn<QString>("command");
    // Field numbers in the order the entry lists them; the test compares the order as well as the
    // set.
    QTest::addColumn<std::vector<int>>("fields");
    const QString day = QStringLiteral("20120305");
    QTest::newRow("principal and interest")
        << 99 << RepaymentBoxes{QStringLiteral("2000"), QStringLiteral("150"), {}, day}
        << QStringLiteral("还本记帐")
        << std::vector<int>{金, 时, 息,     止,     b,    备,     x,     还时,
                            b2, x2, 还息时, 本日本, 本日, 本日息, 本息日};
    // No principal field appears here: the entry names just what the posting changed.
    QTest::newRow("interest") << 88 << RepaymentBoxes{{}, QStringLiteral("150"), {}, day}
                              << QStringLiteral("付息记帐")
                              << std::vector<int>{时, 息, 止, 备, x, x2, 还息时, 本日息, 本息日};
    QTest::newRow("collection visit")
        << 77 << RepaymentBoxes{{}, {}, QStringLiteral("20120301"), {}}
        << QStringLiteral("通知催收") << std::vector<int>{时, 笔记};
    QTest::newRow("settled-to date alone") << 88 << RepaymentBoxes{{}, {}, {}, day}
                                           << QStringLiteral("利息结止") << std::vector<int>{止};
    // The same fields as for principal and interest, with the paid-to date added at the end.
    QTest::newRow("mortgage instalment")
        << 9291 << RepaymentBoxes{QStringLiteral("800"), QStringLiteral("100"), {}, day}
        << QStringLiteral("按揭还款")
        << std::vector<int>{金, 时, 息,     止,     b,    备,     x,      还时,
                            b2, x2, 还息时, 本日本, 本日, 本日息, 本息日, 第几期};
}

void TestPosting::postingLeavesItsEntry()
{
    QFETCH(int, formMode);
    QFETCH(RepaymentBoxes, boxes);
    QFETCH(std::vector<int>, fields);
    LoanFixture f;
    f.store.goTo(2);
    // This limitation date has already passed, so a payment or a visit moves it and 时 appears in
    // their lists. A settled-to date alone leaves it as it is.
    QVERIFY(f.store.modify({{时, naiveTime(2011, 1, 1)}}));
    if (formMode == 9291) {
        QVERIFY(f.store.write(按揭, QStringLiteral("是")));
        f.session.handOver.mortgageDateText = QStringLiteral("2012年3月1日");
    }
    f.session.FormMode = formMode;
    // Taken after the setup, so these are the values the trail must give as the state before the
    // posting.
    const QVariantList before = f.loanValues();
    QVERIFY(closesDialog(f.post(boxes)));

    f.store.goTo(2);
    const std::vector<trail::Entry> entries = trail::loanTrail(f.store, f.store.recordId());
    // The setup wrote to the same loan through the store, yet one entry is expected: those plain
    // writes leave none.
    QCOMPARE(entries.size(), size_t(1));
    const trail::Entry& entry = entries.front();
    QTEST(entry.command, "command");
    QCOMPARE(entry.at, kNow);
    QCOMPARE(entry.name, QStringLiteral("张三"));
    std::vector<int> changed;
    for (const trail::FieldChange& change : entry.changes) {
        changed.push_back(change.field);
        // The old value is compared for changes of this kind alone. It is first converted to the
        // field's type, so that it matches what the store returned before the posting.
        if (change.kind == trail::FieldChange::Value)
            QCOMPARE(trail::valueOf(f.store.fieldType(change.field), change.before),
                     before.at(change.field - 1));
    }
    QCOMPARE(changed, fields);
}
