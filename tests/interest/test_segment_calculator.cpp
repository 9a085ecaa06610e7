/*
 * Works through the segment calculator as a user does: opening it, entering or picking an end date
 * and rate, adding up segments and leaving for the repayment dialog or the notice. The calculator
 * starts from the loan's settled-to date, and each computed segment moves the start to its own
 * end. The tally collects the interest, and leaving hands principal, interest and settled-to date
 * to the session, from which the repayment dialog is built. Each fixture has its own ledger and
 * rate table. The last test runs the whole command with its modal windows, driven by timers.
 */
#include "data/ledger.h"
#include "data/values.h"
#include "interest/ui/calculator_commands.h"
#include "interest/ui/rate_table_picker.h"
#include "interest/ui/repayment_dialog.h"
#include "interest/ui/segment_calculator.h"
#include "platform/grid_source.h"
#include "tests/support/grid_gestures.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace ledger;

namespace {

// One loan, 王五: 10000 yuan at 6‰, settled to 30 January 2012, bound to "利率表1" (7‰ from
// 1 January, 8‰ from 15 February, then a blank row the readers stop at). Today is 5 March 2012.
struct CalculatorFixture : SessionFixture
{
    // The nature of the loan decides which day count is chosen on opening: 个体 selects the 30-day
    // month, while a text such as 企业 selects neither.
    explicit CalculatorFixture(const QString& nature = QStringLiteral("个体"))
    {
        const bool ok =
            ledger::openOrCreate(store, dir.path()) &&
            addLoans(store, {{QStringLiteral("王五"), QStringLiteral("李庄"), 1, {}, {}}}) &&
            store.goTo(2) &&
            store.modify({{性, nature},
                          {金, 10000.0},
                          {利率, 6.0},
                          {止, naiveTime(2012, 1, 30)},
                          {sjy, QStringLiteral("利率表1")}});
        if (!ok)
            qFatal("calculator fixture: %s", qPrintable(store.lastError()));
        // Same record as goTo(2) above, so the loan on display is the one the ledger stands on.
        session.currentRecord = 2;

        GridSource table;
        // Column 1 holds the day from which a rate applies and column 3 the monthly rate in ‰. Row
        // 3 is left empty on purpose as the end of the readable rows.
        table.newTable(3, 4);
        table.setCellText(1, 1, QStringLiteral("2012年1月1日"));
        table.setCellText(1, 3, QStringLiteral("7"));
        table.setCellText(2, 1, QStringLiteral("2012年2月15日"));
        table.setCellText(2, 3, QStringLiteral("8"));
        table.setCellText(2, 4, QStringLiteral("调整"));
        if (!table.save(path(QStringLiteral("利率表1"))))
            qFatal("calculator fixture: rate table not saved");
    }
};

// Reads the literals as UTF-8, which lets expected box texts be written as a plain list.
QStringList strings(std::initializer_list<const char*> items)
{
    QStringList result;
    for (const char* item : items)
        result << QString::fromUtf8(item);
    return result;
}

void typeAndEnter(QWidget* box, const QString& text)
{
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

QStringList texts(const QList<QLineEdit*>& boxes)
{
    QStringList result;
    for (const QLineEdit* box : boxes)
        result << box->text();
    return result;
}

// Waits until the window is active, because focus checks and key presses in the tests rely on it.
void showCalculator(SegmentCalculator& calculator)
{
    calculator.show();
    QVERIFY(QTest::qWaitForWindowActive(&calculator));
}

// Types the end date and rate into the calculator and computes one segment.
void computeSegment(SegmentCalculator& calculator, const QString& rate, const QStringList& end)
{
    // Expects end as year, month and day, in the order of the end boxes. Principal and start are
    // left as they stand, so repeated calls compute consecutive segments.
    calculator.rateBox()->setText(rate);
    for (int i = 0; i < 3; ++i)
        calculator.endBoxes().at(i)->setText(end.at(i));
    // setText() is not typing, and in the Enter flow it is a typed digit that enables the button.
    // A click on a disabled button would do nothing, so it is enabled here.
    calculator.computeButton()->setEnabled(true);
    QTest::mouseClick(calculator.computeButton(), Qt::LeftButton);
}

} // namespace

class TestSegmentCalculator : public QObject
{
    Q_OBJECT

private slots:
    void opening();
    void mortgageStartsAfterTheLastInstalment();
    void enterFlowToTheSegment();
    void pickerFillsEndAndRate();
    void damagedRateTableIsNamedBeforeComputing();
    void refusals();
    void repaymentTakesTheHandOver();
    void commandGoesOnIntoTheDialogOrTheNotice();
};

void TestSegmentCalculator::opening()
{
    CalculatorFixture f;
    SegmentCalculator calculator(f.session);
    showCalculator(calculator);

    // The heading names the borrower, and the boxes are filled from the loan record: 10000 as
    // principal and 6 as rate.
    QCOMPARE(calculator.windowTitle(), QStringLiteral("你现在计算的是“王五”的贷款利息"));
    QCOMPARE(calculator.size(), QSize(613, 483));
    QVERIFY(calculator.individualButton()->isChecked());
    QVERIFY(!calculator.collectiveButton()->isChecked());
    QCOMPARE(calculator.principalBox()->text(), QStringLiteral("10000"));
    QCOMPARE(calculator.rateBox()->text(), QStringLiteral("6"));
    // 30 January: January has a 31st, which a 30-day month skips.
    QCOMPARE(texts(calculator.startBoxes()), strings({"2012", "2", "1"}));
    QCOMPARE(QApplication::focusWidget(), calculator.endBoxes().at(0));
    // There is no end date yet, so nothing can be computed.
    QVERIFY(!calculator.computeButton()->isEnabled());

    // Choosing the other count restarts from the actual next day.
    QTest::mouseClick(calculator.collectiveButton(), Qt::LeftButton);
    QVERIFY(!calculator.individualButton()->isChecked());
    // The loan is settled to 30 January. By actual days the next day is the 31st; by 30-day months
    // it was 1 February.
    QCOMPARE(texts(calculator.startBoxes()), strings({"2012", "1", "31"}));
    QVERIFY(calculator.explanation()->text().startsWith(QStringLiteral("集体贷款按实际天数计算")));
    QVERIFY(f.prompts.shown().isEmpty());
}

void TestSegmentCalculator::mortgageStartsAfterTheLastInstalment()
{
    CalculatorFixture f;
    f.store.goTo(2);
    // The instalment date is kept as text. It wins over the settled-to date of 30 January: 10
    // February plus one day gives a start on the 11th.
    QVERIFY(
        f.store.modify({{按揭, QStringLiteral("是")}, {第几期, QStringLiteral("2012年2月10日")}}));
    SegmentCalculator calculator(f.session);
    showCalculator(calculator);
    QCOMPARE(texts(calculator.startBoxes()), strings({"2012", "2", "11"}));
    // The message may come only after the window is shown, once the event loop runs, so the check
    // polls for it.
    QTRY_COMPARE(f.prompts.shown().size(), 1);
    QVERIFY(f.prompts.shown().first().text.startsWith(
        QStringLiteral("此为按揭,系统默认的是归还全部贷款")));
}

void TestSegmentCalculator::enterFlowToTheSegment()
{
    CalculatorFixture f;
    SegmentCalculator calculator(f.session);
    showCalculator(calculator);
    const QList<QLineEdit*> end = calculator.endBoxes();

    calculator.principalBox()->setFocus();
    // The focus is put on the principal box first, because the calculator opens with it on the end
    // year.
    QTest::keyClick(calculator.principalBox(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), calculator.rateBox());
    // The start is already there: on to the end year.
    QTest::keyClick(calculator.rateBox(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), end.at(0));
    typeAndEnter(end.at(0), QStringLiteral("1900")); // not a year past 1900: stays
    QCOMPARE(QApplication::focusWidget(), end.at(0));
    // A refused value stays in the box and further keys would be added to it, so it is cleared
    // before the next attempt.
    end.at(0)->clear();
    typeAndEnter(end.at(0), QStringLiteral("2012"));
    typeAndEnter(end.at(1), QStringLiteral("13"));
    QCOMPARE(QApplication::focusWidget(), end.at(1));
    end.at(1)->clear();
    typeAndEnter(end.at(1), QStringLiteral("3"));
    QCOMPARE(QApplication::focusWidget(), end.at(2));
    QVERIFY(!calculator.computeButton()->isEnabled());
    QTest::keyClicks(end.at(2), QStringLiteral("1"));
    QVERIFY(calculator.computeButton()->isEnabled()); // a digit 1 to 8 typed enables it
    // Enter in a Qt dialog clicks the default button. The button becomes default only when Enter
    // confirms the day, so an earlier Enter moves through the boxes without computing.
    QVERIFY(!calculator.computeButton()->isDefault());
    QTest::keyClick(end.at(2), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), calculator.computeButton());
    QVERIFY(calculator.computeButton()->isDefault());

    QTest::keyClick(calculator.computeButton(), Qt::Key_Return);
    // From 1 February to 1 March is 30 days by 30-day months, although February 2012 has 29: 10000
    // x 6 x 30 / 30 / 1000 = 60.
    QCOMPARE(calculator.resultLabel()->text(), QStringLiteral("60元"));
    QCOMPARE(
        calculator.explanation()->text(),
        QStringLiteral("        本段利息计算算式\r\n10000(元) X 6(月息) X 30(天) ÷ 30 ÷ 1000"));
    QCOMPARE(calculator.tally().total(), 60.0);
    // The next segment starts where this one ended; the Enter's release, which came to the
    // principal box, does not move on from it.
    QCOMPARE(texts(calculator.startBoxes()), strings({"2012", "3", "1"}));
    // End and rate are emptied for the next segment while the principal stays.
    QCOMPARE(texts(end), strings({"", "", ""}));
    QVERIFY(calculator.rateBox()->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), calculator.principalBox());
    QVERIFY(!calculator.computeButton()->isDefault());

    // A second segment at 8‰ to today, then the total of both.
    computeSegment(calculator, QStringLiteral("8"), strings({"2012", "3", "5"}));
    // From 1 to 5 March is 4 days: 10000 x 8 x 4 / 30 / 1000 = 10.67 after rounding. With the 60
    // of the first segment the total is 70.67.
    QCOMPARE(calculator.resultLabel()->text(), QStringLiteral("10.67元"));
    QTest::mouseClick(calculator.totalButton(), Qt::LeftButton);
    QCOMPARE(calculator.resultLabel()->text(), QStringLiteral("70.67元"));
}

void TestSegmentCalculator::pickerFillsEndAndRate()
{
    CalculatorFixture f;
    SegmentCalculator calculator(f.session);
    showCalculator(calculator);

    QTest::mouseClick(calculator.endDateLabel(), Qt::LeftButton);
    // The label stays pressed in until the picker appears, which happens later from the event
    // loop; the poll below lets that loop run.
    QCOMPARE(calculator.endDateLabel()->frameShadow(), QFrame::Sunken);
    QTRY_VERIFY(calculator.picker() && calculator.picker()->isVisible());
    QCOMPARE(calculator.endDateLabel()->frameShadow(), QFrame::Raised);
    RateTablePicker* picker = calculator.picker();
    QVERIFY(QTest::qWaitForWindowExposed(picker));

    QCOMPARE(picker->windowTitle(), QStringLiteral("利率表1"));
    QCOMPARE(picker->x(), calculator.frameGeometry().left());
    // QRect::bottom() is the last pixel row inside the frame, so + 1 places the picker directly
    // beneath the calculator.
    QCOMPARE(picker->y(), calculator.frameGeometry().bottom() + 1);
    // The conversion cuts off the fraction: 0.8 x 613 = 490.4 gives 490.
    QCOMPARE(picker->width(), int(0.8 * calculator.width()));
    // The blank row ends the table; today follows its last rate.
    QCOMPARE(picker->table().rowCount(), 3);
    QCOMPARE(picker->table().cellText(3, 1), QStringLiteral("2012年3月5日"));
    QCOMPARE(picker->grid()->cursorRow(), 1);
    QCOMPARE(picker->grid()->cursorColumn(), 2);

    // One click on the picker: the row that is hit, and the end date and rate the calculator must
    // then show.
    struct Click
    {
        int row;
        QStringList end;
        QString rate;
    };
    // A clicked date ends the segment, so the rate wanted is the one that applied before it, from
    // the row above. Row 1 has no row above and falls back to the loan's 6.
    const QList<Click> clicks = {
        {1, strings({"2012", "1", "1"}),
         QStringLiteral("6")}, // before the table: the loan's own rate
        {2, strings({"2012", "2", "15"}),
         QStringLiteral("7")}, // up to 15 February the rate of the row above
        {3, strings({"2012", "3", "5"}), QStringLiteral("8")}, // today, at the table's last rate
    };
    for (const Click& click : clicks) {
        // The grid draws its cells in a child widget, and that child must receive the click. The
        // point is found in grid coordinates and then translated for it.
        const QPoint at = gridgestures::centre(*picker->grid(), {click.row, 1});
        QWidget* target = picker->grid()->childAt(at);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier,
                          target->mapFrom(picker->grid(), at));
        QCOMPARE(texts(calculator.endBoxes()), click.end);
        QCOMPARE(calculator.rateBox()->text(), click.rate);
    }
    // Picking a row enables the button too, without any digit having been typed.
    QVERIFY(calculator.computeButton()->isEnabled());

    QTest::mouseClick(calculator.closeButton(), Qt::LeftButton);
    QVERIFY(!calculator.isVisible());
    // Closing the calculator takes its picker along. The check polls because the picker may go
    // only when the event loop runs again.
    QTRY_VERIFY(!calculator.picker());
}

void TestSegmentCalculator::damagedRateTableIsNamedBeforeComputing()
{
    CalculatorFixture f;
    const QString table = f.path(QStringLiteral("利率表1"));
    QByteArray bytes = readBytes(table);
    // Eight bytes replace eight, so the file keeps its length and only its content is wrong.
    bytes.replace(bytes.size() - 8, 8, "garbage!"); // its digest no longer fits
    writeBytes(table, bytes);
    SegmentCalculator calculator(f.session);
    showCalculator(calculator);

    QTRY_COMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().title, titles::Warning);
    QCOMPARE(f.prompts.shown().first().text, QStringLiteral("利率表1已损坏，无法读取"));
    // The picker can still be opened with a damaged table; it shows the same message as a note and
    // offers today as its single row.
    calculator.openPicker();
    QCOMPARE(calculator.picker()->note()->text(), QStringLiteral("利率表1已损坏，无法读取"));
    QCOMPARE(calculator.picker()->table().rowCount(), 1); // today alone
    calculator.reject();

    // A table that is not there is no table, as before: nothing to say.
    QVERIFY(QFile::remove(table));
    SegmentCalculator without(f.session);
    showCalculator(without);
    // Nothing is expected to happen, so there is no condition to poll for. The wait gives a
    // delayed message time to appear before the count is found to be still 1.
    QTest::qWait(50);
    QCOMPARE(f.prompts.shown().size(), 1);
}

void TestSegmentCalculator::refusals()
{
    {
        CalculatorFixture f;
        SegmentCalculator calculator(f.session);
        showCalculator(calculator);
        QTest::mouseClick(calculator.repaymentButton(), Qt::LeftButton);
        QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("利息还没算好")});
        QVERIFY(calculator.isVisible());
        // The refused exit leaves FormMode untouched, so nothing later takes this for a finished
        // calculation.
        QCOMPARE(f.session.FormMode, 0);

        // A segment, then the principal changes: the total starts again.
        computeSegment(calculator, QStringLiteral("6"), strings({"2012", "3", "1"}));
        QVERIFY(calculator.tally().hasInterest());
        // The typed 0 makes a different principal. Interest already added up belongs to the old
        // one and must not be handed over with the new.
        QTest::keyClicks(calculator.principalBox(), QStringLiteral("0"));
        QVERIFY(!calculator.tally().hasInterest());
        f.prompts.clearShown();
        QTest::mouseClick(calculator.repaymentButton(), Qt::LeftButton);
        QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("利息还没算好")});

        // An end before the start changes nothing.
        f.prompts.clearShown();
        // The segment computed before moved the start to 1 March, so 1 February lies before it.
        computeSegment(calculator, QStringLiteral("6"), strings({"2012", "2", "1"}));
        QCOMPARE(f.prompts.shownTexts(),
                 QStringList{QStringLiteral("结止日期填写可能有误,比起始日期还小!")});
        // After a refusal the end boxes keep their text so that it can be corrected; after a
        // computed segment they are emptied.
        QCOMPARE(texts(calculator.endBoxes()), strings({"2012", "2", "1"}));
        QVERIFY(!calculator.tally().hasInterest());
    }
    {
        // Neither count: the start stays empty, and a segment says which button to choose.
        CalculatorFixture f(QStringLiteral("企业"));
        SegmentCalculator calculator(f.session);
        showCalculator(calculator);
        QVERIFY(!calculator.individualButton()->isChecked());
        QVERIFY(!calculator.collectiveButton()->isChecked());
        QCOMPARE(texts(calculator.startBoxes()), strings({"", "", ""}));
        // The boxes only need to hold something. 2012 is no month or day, yet the single message
        // is about the missing count.
        for (QLineEdit* box : calculator.startBoxes())
            box->setText(QStringLiteral("2012"));
        computeSegment(calculator, QStringLiteral("6"), strings({"2012", "3", "1"}));
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().title, QStringLiteral("提示："));
        QCOMPARE(f.prompts.shown().first().text,
                 QStringLiteral("请先选择个体还是集体:个体贷款按每月30天计算,"
                                "集体贷款按实际天数计算"));
        QVERIFY(!calculator.tally().hasInterest());
        QVERIFY(calculator.resultLabel()->text().isEmpty());
        QCOMPARE(texts(calculator.endBoxes()), strings({"2012", "3", "1"}));
    }
}

void TestSegmentCalculator::repaymentTakesTheHandOver()
{
    CalculatorFixture f;
    SegmentCalculator calculator(f.session);
    showCalculator(calculator);
    // The 31st counts as the 30th, so 1 February to 31 March is 30 + 29 = 59 days: 10000 x 6 x 59
    // / 30 / 1000 = 118.
    computeSegment(calculator, QStringLiteral("6"), strings({"2012", "3", "31"}));
    QCOMPARE(calculator.resultLabel()->text(), QStringLiteral("118元")); // 59 days: 31 → 30
    QTest::mouseClick(calculator.repaymentButton(), Qt::LeftButton);

    QVERIFY(!calculator.isVisible());
    QCOMPARE(calculator.exitChoice(), SegmentCalculator::Exit::Repayment);
    QCOMPARE(f.session.FormMode, 9991);
    QCOMPARE(f.session.handOver.segmentPrincipal, 10000.0);
    QCOMPARE(f.session.handOver.segmentInterest, 118.0);
    // The loan is settled to the day before the counted end: 31 March counts as the 30th, which
    // gives the 29th. The next calculation can then start on the 30th without a gap or an overlap.
    QCOMPARE(f.session.handOver.segmentSettledTo, naiveTime(2012, 3, 29));

    // Builds the dialog from the same session, so what the calculator writes and what the dialog
    // reads are checked against each other.
    RepaymentDialog dialog(f.session, nullptr);
    QCOMPARE(dialog.principalBox()->text(), QStringLiteral("10000"));
    QCOMPARE(dialog.interestBox()->text(), QStringLiteral("118"));
    QCOMPARE(dialog.settledToBox()->text(), QStringLiteral("2012年3月29日"));
}

// The command as the main window runs it: the calculator and then the dialog are modal, so the
// test acts in them from timers.
void TestSegmentCalculator::commandGoesOnIntoTheDialogOrTheNotice()
{
    CalculatorFixture f;
    int refreshes = 0;
    int notices = 0;
    CalculatorHost host;
    host.refreshDisplay = [&] { ++refreshes; };
    // The checks sit inside the callback because FormMode and the interest must already be in
    // place when the notice is printed.
    host.printNotice = [&] {
        ++notices;
        QCOMPARE(f.session.FormMode, 15717);
        QCOMPARE(f.session.handOver.segmentInterest, 60.0);
    };

    // Must be called before openSegmentCalculator(), which does not return until its windows are
    // closed. The zero timer fires in the calculator's own event loop, and act is captured by
    // value because this function has returned by then.
    const auto inCalculator = [](const std::function<void(SegmentCalculator&)>& act) {
        QTimer::singleShot(0, [act] {
            auto* calculator = qobject_cast<SegmentCalculator*>(QApplication::activeModalWidget());
            QVERIFY(calculator);
            act(*calculator);
        });
    };

    QStringList dialogBoxes;
    inCalculator([&](SegmentCalculator& calculator) {
        computeSegment(calculator, QStringLiteral("6"), strings({"2012", "3", "1"}));
        // Armed before the click, because that click closes the calculator and the command goes on
        // into the dialog, where only this timer can act and close it again.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<RepaymentDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialogBoxes = QStringList{dialog->principalBox()->text(), dialog->interestBox()->text(),
                                      dialog->settledToBox()->text()};
            dialog->reject();
        });
        QTest::mouseClick(calculator.repaymentButton(), Qt::LeftButton);
    });
    openSegmentCalculator(f.session, host);
    // The segment ends on 1 March, so the loan is settled to 29 February, the actual day before in
    // a leap year.
    QCOMPARE(dialogBoxes, strings({"10000", "60", "2012年2月29日"}));
    // The display is refreshed once even though the dialog was rejected.
    QCOMPARE(refreshes, 1);
    QCOMPARE(notices, 0);

    // The rejected dialog posted nothing, so the second calculator starts from 1 February again
    // with an empty tally and arrives at the same 60.
    inCalculator([&](SegmentCalculator& calculator) {
        computeSegment(calculator, QStringLiteral("6"), strings({"2012", "3", "1"}));
        QTest::mouseClick(calculator.noticeButton(), Qt::LeftButton);
    });
    openSegmentCalculator(f.session, host);
    QCOMPARE(notices, 1);
    // Still 1 from the first run: leaving for the notice does not refresh the display.
    QCOMPARE(refreshes, 1);
}

QTEST_MAIN(TestSegmentCalculator)
#include "test_segment_calculator.moc"
