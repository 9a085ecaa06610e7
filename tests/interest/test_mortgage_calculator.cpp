/*
 * Drives the mortgage calculator window on a temporary ledger and checks what it shows and what it
 * hands on. A loan read from the store fills the boxes and draws the schedule. A confirmed
 * repayment leaves the next instalment's figures in session.handOver and sets session.FormMode;
 * RepaymentDialog posts them to the store, and a new calculator then reads the changed loan.
 * Answers queued in f.prompts stand in for the user, so they must be queued before the action that
 * asks. Tables count from 1: captions in row 1, then the instalments, then a totals row.
 */
#include "data/ledger.h"
#include "data/values.h"
#include "interest/ui/calculator_commands.h"
#include "interest/ui/mortgage_calculator.h"
#include "interest/ui/repayment_dialog.h"
#include "platform/ui/grid_view.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/session_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace ledger;

namespace {

// 张三's mortgage of 10000 yuan at 5‰ over 12 months from 15 January 2012, by equal
// instalments, with instalment 3 (15 April) paid: 7555.84 yuan remain. Current at record 2.
struct MortgageFixture : SessionFixture
{
    // The clock stands at 20 April 2012, between instalment 3 on 15 April and instalment 4 on 15
    // May.
    MortgageFixture() : SessionFixture(naiveTime(2012, 4, 20, 9))
    {
        // The steps stop at the first failure and depend on their order: the loan must exist
        // before goTo(2) can make it current, and modify then fills it in. 金 is what three
        // instalments leave: 10000 − 810.66 − 814.71 − 818.79 = 7555.84. The 12 months run from 借
        // to 到; 时 lies a year later, so a schedule that ended there would show 24 months.
        const bool ok =
            ledger::openOrCreate(store, dir.path()) &&
            addLoans(store, {{QStringLiteral("张三"), QStringLiteral("李庄"), 1, {}, {}}}) &&
            store.goTo(2) &&
            store.modify({{按揭, QStringLiteral("是")},
                          {金, 7555.84},
                          {原金, 10000.0},
                          {利率, 5.0},
                          {借, naiveTime(2012, 1, 15)},
                          {到, naiveTime(2013, 1, 15)},
                          {时, naiveTime(2014, 1, 1)},
                          {还款方式, QStringLiteral("等额本息")},
                          {第几期, QStringLiteral("2012年4月15日")}});
        // A QVERIFY here would only leave the constructor and let the test run on with half a
        // loan, so a failure ends the program instead.
        if (!ok)
            qFatal("mortgage fixture: %s", qPrintable(store.lastError()));
    }

    // The loan's calculator, as "&0.按揭还款" opens it.
    std::unique_ptr<MortgageCalculator> loanCalculator()
    {
        // Chooses the loan again, so a test may call this after the current record has moved. The
        // result works on the fixture's session and must not outlive it; the tests ensure this by
        // declaring f first.
        store.goTo(2);
        auto calculator = std::make_unique<MortgageCalculator>(session, readMortgageLoan(store));
        calculator->show();
        return calculator;
    }
};

// Background colour of one cell. The tests take 0 as not shaded and 0xFFECECEC as the shade of a
// paid instalment.
quint32 background(const GridSource& table, int row, int column)
{
    return table.style(row, column).background;
}

} // namespace

// Each test builds its own fixture, so a posted payment or a moved record in one cannot change the
// result of another.
class TestMortgageCalculator : public QObject
{
    Q_OBJECT

private slots:
    void loanScheduleMarksPaidInstalments();
    void repaymentProposesTheNextInstalment();
    void typingOverThePrincipalDetaches();
    void freeCalculator();
    void blockSumInTheStatusBar();
    void scheduleFileRoundTrip();
    void noLoanChosen();
    void earlyRepaymentRestartsTheSchedule();
};

void TestMortgageCalculator::loanScheduleMarksPaidInstalments()
{
    MortgageFixture f;
    const auto calculator = f.loanCalculator();
    // The focus is checked at the end of the test, and Qt reports a focus widget only while a
    // window of the program is active.
    QVERIFY(QTest::qWaitForWindowActive(calculator.get()));
    const GridSource& table = calculator->table();

    QCOMPARE(calculator->windowTitle(), QStringLiteral("按揭贷款本息计算表------当前贷户 张三"));
    // The boxes hold the terms the schedule is computed from, so this is 原金 and not the 7555.84
    // still owed in 金.
    QCOMPARE(calculator->principalBox()->text(), QStringLiteral("10000"));
    QCOMPARE(calculator->rateBox()->text(), QStringLiteral("5"));
    QCOMPARE(calculator->termList()->currentText(), QStringLiteral("12个月"));
    QCOMPARE(calculator->methodList()->currentText(), QStringLiteral("等额本息"));
    // Captions, 12 instalments and the totals make 14 rows.
    QCOMPARE(table.rowCount(), 14);
    QCOMPARE(table.columnCount(), 6);
    QCOMPARE(table.cellText(1, 1), QStringLiteral("还贷期次"));
    QCOMPARE(table.cellText(2, 1), QStringLiteral("第1期"));
    QCOMPARE(table.cellText(2, 2), QStringLiteral("2012年2月15日"));
    QCOMPARE(table.cellText(14, 2), QStringLiteral("累   计："));
    // Total interest: 11 payments of 860.66 and a last one of 860.70 come to 10327.96, less the
    // 10000 lent.
    QCOMPARE(table.cellText(14, 6), QStringLiteral("327.96"));
    QCOMPARE(table.style(14, 3).foreground, 0xFFFF0000u);
    QCOMPARE(table.style(2, 1).alignment, 5);
    QCOMPARE(table.style(2, 3).alignment, 6);

    // Rows 1–3 are paid: shaded in columns 1 to 5, the label column left as it is.
    for (int row = 2; row <= 4; ++row) {
        QCOMPARE(background(table, row, 1), 0u);
        for (int column = 2; column <= 6; ++column)
            QCOMPARE(background(table, row, column), 0xFFECECECu);
    }
    QCOMPARE(background(table, 5, 2), 0u);
    // This count leaves out the caption row, so 4 means table row 5, the first one found unshaded
    // above.
    QCOMPARE(calculator->nextInstalmentRow(), 4);
    QCOMPARE(calculator->statusHint()->text(), QStringLiteral("归还贷款请右击表格"));
    QVERIFY(calculator->button(MortgageCalculator::Repay)->isEnabled());
    QCOMPARE(QApplication::focusWidget(), calculator->principalBox());
}

void TestMortgageCalculator::repaymentProposesTheNextInstalment()
{
    MortgageFixture f;
    const auto calculator = f.loanCalculator();
    calculator->grid()->setCursor(3, 3);
    QVERIFY(calculator->offersRepaymentMenu());
    calculator->grid()->setCursor(1, 3);
    QVERIFY(!calculator->offersRepaymentMenu()); // the caption row

    // The cursor is still on the caption row, yet instalment 4 is proposed: the choice follows
    // what is paid, not the cell under the cursor. Its interest is 7555.84 × 5‰ = 37.78, and its
    // principal part 860.66 − 37.78 = 822.88. After No the window stays open and the mode stays 0.
    f.prompts.answerYesNo(YesNo::No);
    calculator->button(MortgageCalculator::Repay)->trigger();
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().at(0).text, QStringLiteral("第4期本金 822.88利息 37.78确定归还吗?"));
    QCOMPARE(f.prompts.shown().at(0).icon, PromptIcon::Question);
    QVERIFY(calculator->isVisible());
    QVERIFY(!calculator->repaymentChosen());
    QCOMPARE(f.session.FormMode, 0);

    // Yes closes the window and leaves mode, amounts and due date in the session, where
    // RepaymentDialog picks them up for posting.
    f.prompts.answerYesNo(YesNo::Yes);
    calculator->repay();
    QVERIFY(!calculator->isVisible());
    QVERIFY(calculator->repaymentChosen());
    QCOMPARE(f.session.FormMode, 9291);
    QCOMPARE(f.session.handOver.mortgagePrincipal, 822.88);
    QCOMPARE(f.session.handOver.mortgageInterest, 37.78);
    QCOMPARE(f.session.handOver.mortgageDateText, QStringLiteral("2012年5月15日"));
}

void TestMortgageCalculator::typingOverThePrincipalDetaches()
{
    MortgageFixture f;
    const auto calculator = f.loanCalculator();
    QVERIFY(QTest::qWaitForWindowActive(calculator.get()));

    // Moving between the two boxes by Return, arrows and Tab must not count as an edit, hence the
    // title check after this round of keys.
    QTest::keyClick(calculator->principalBox(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), calculator->rateBox());
    QTest::keyClick(calculator->rateBox(), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), calculator->principalBox());
    QTest::keyClick(calculator->principalBox(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), calculator->rateBox());
    QTest::keyClick(calculator->rateBox(), Qt::Key_Up);
    QTest::keyClick(calculator->principalBox(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), calculator->rateBox());
    QCOMPARE(calculator->windowTitle(), QStringLiteral("按揭贷款本息计算表------当前贷户 张三"));

    calculator->principalBox()->setFocus();
    // The digit lands at the end of the text and makes 10000 into 100000, as the first balance
    // confirms once the schedule is redrawn. One keystroke is enough to cut the tie to the loan,
    // because the figures on screen no longer describe it.
    QTest::keyClicks(calculator->principalBox(), QStringLiteral("0"));
    QCOMPARE(calculator->windowTitle(), QStringLiteral("按揭贷款计算器"));
    // 0 means there is no instalment to propose, unlike 1, which means that the first is due.
    QCOMPARE(calculator->nextInstalmentRow(), 0);
    QVERIFY(!calculator->repaymentApplies());
    QVERIFY(!calculator->button(MortgageCalculator::Repay)->isEnabled());
    calculator->grid()->setCursor(3, 3);
    QVERIFY(!calculator->offersRepaymentMenu());
    // Called directly, past the disabled button, repay() must return without asking anything.
    calculator->repay();
    QVERIFY(f.prompts.shown().isEmpty());

    // Drawn again, the schedule refers to no loan: nothing is shaded as paid.
    calculator->draw();
    QCOMPARE(calculator->table().cellText(2, 3), QStringLiteral("100000"));
    QCOMPARE(background(calculator->table(), 2, 2), 0u);
    QVERIFY(calculator->statusHint()->text() != QStringLiteral("归还贷款请右击表格"));
}

void TestMortgageCalculator::freeCalculator()
{
    MortgageFixture f;
    // A mode left from elsewhere shows that opening the calculator resets it to 0.
    f.session.FormMode = 1131;
    MortgageCalculator calculator(f.session, std::nullopt);
    calculator.show();
    QVERIFY(QTest::qWaitForWindowActive(&calculator));

    QCOMPARE(f.session.FormMode, 0);
    QCOMPARE(calculator.windowTitle(), QStringLiteral("按揭贷款计算器"));
    QCOMPARE(calculator.termList()->count(), 360);
    // Item 0 is a term of one month, which is why the due date below is one month after the
    // clock's 20 April.
    QCOMPARE(calculator.termList()->currentIndex(), 0);
    QCOMPARE(calculator.termList()->itemText(359), QStringLiteral("360个月"));
    QCOMPARE(calculator.termList()->itemData(359).toInt(), 360);
    QVERIFY(!calculator.button(MortgageCalculator::Repay)->isEnabled());
    QCOMPARE(calculator.table().rowCount(), 1); // nothing computed
    QCOMPARE(calculator.loanDateBox()->date(), QDate(2012, 4, 20));
    QCOMPARE(calculator.dueDateBox()->date(), QDate(2012, 5, 20));

    // Empty boxes: nothing is drawn and the focus goes to the empty box.
    calculator.draw();
    QCOMPARE(QApplication::focusWidget(), calculator.principalBox());
    calculator.principalBox()->setText(QStringLiteral("10000"));
    calculator.draw();
    QCOMPARE(QApplication::focusWidget(), calculator.rateBox());
    calculator.rateBox()->setText(QStringLiteral("5"));

    // A term chosen sets the due date; a due date changed sets the term.
    calculator.loanDateBox()->setDate(QDate(2012, 1, 31));
    // Qt sends activated() for a choice made by the user and not for setCurrentIndex(), so the
    // test emits it itself. Index 11 is 12 months.
    calculator.termList()->setCurrentIndex(11);
    emit calculator.termList()->activated(11);
    QCOMPARE(calculator.dueDateBox()->date(), QDate(2013, 1, 31));
    // Only calendar months count: January to July is 6, although 1 July falls short of the 31st.
    // The next date lies before the loan, so no term fits and the list falls back to its first
    // item.
    calculator.dueDateBox()->setDate(QDate(2012, 7, 1));
    QCOMPARE(calculator.termList()->currentText(), QStringLiteral("6个月"));
    calculator.dueDateBox()->setDate(QDate(2011, 7, 1));
    QCOMPARE(calculator.termList()->currentIndex(), 0);

    // The first method is chosen from the start; neither method chosen draws no rows.
    QCOMPARE(calculator.methodList()->currentText(), QStringLiteral("等额本息"));
    calculator.methodList()->setCurrentIndex(-1);
    calculator.draw();
    QCOMPARE(calculator.table().rowCount(), 1);
    calculator.methodList()->setCurrentIndex(1);
    calculator.termList()->setCurrentIndex(11);
    calculator.draw();
    QCOMPARE(calculator.table().rowCount(), 14);
    QCOMPARE(calculator.table().cellText(2, 2), QStringLiteral("2012年2月29日"));
    // 833.33 of principal and 50 of interest, as the second method repays equal parts of the
    // principal.
    QCOMPARE(calculator.table().cellText(2, 4), QStringLiteral("883.33"));
    QCOMPARE(calculator.table().cellText(14, 6), QStringLiteral("325"));
    QVERIFY(calculator.statusHint()->text() != QStringLiteral("归还贷款请右击表格"));
}

void TestMortgageCalculator::blockSumInTheStatusBar()
{
    MortgageFixture f;
    const auto calculator = f.loanCalculator();
    // Payments of instalments 1 and 2, and their principal parts.
    calculator->grid()->select({2, 4, 2, 2});
    // The block is given as first row, first column, number of rows and number of columns: 860.66
    // + 860.66 + 810.66 + 814.71 = 3346.69.
    QCOMPARE(calculator->statusHint()->text(), QStringLiteral("求和=3,346.69"));
    // Positions are shown one lower than in the table, as if captions and labels were not counted:
    // table rows 2 to 3 and columns 4 to 5 read as (1:3) to (2:4).
    QCOMPARE(calculator->statusBlock()->text(), QStringLiteral("开始行列(1:3)—结束行列(2:4)"));
    // The whole balance column with its total: the captions count as nothing.
    calculator->grid()->select({1, 3, 14, 1});
    // The block holds the 12 balances and also their total in row 14, so the sum is twice that
    // total.
    QCOMPARE(calculator->statusHint()->text(),
             QStringLiteral("求和=") +
                 withThousands(2 * textToNumber(calculator->table().cellText(14, 3)), 2));
}

void TestMortgageCalculator::scheduleFileRoundTrip()
{
    MortgageFixture f;
    const QString path = f.path(QStringLiteral("张三.sgd"));
    {
        const auto calculator = f.loanCalculator();
        // The name is given without an extension, and the check on path below shows that saving
        // adds .sgd. The inner scope destroys this calculator, so the next one can take the
        // schedule only from the file.
        f.prompts.answerSaveFile(f.path(QStringLiteral("张三")));
        calculator->button(MortgageCalculator::Save)->trigger();
    }
    QVERIFY(QFile::exists(path));

    MortgageCalculator free(f.session, std::nullopt);
    f.prompts.answerOpenFile(path);
    free.button(MortgageCalculator::Open)->trigger();
    QCOMPARE(free.table().rowCount(), 14);
    QCOMPARE(free.table().cellText(5, 1), QStringLiteral("第4期"));
    // Table row 4 is paid instalment 3: shading must survive the file as well as the texts.
    QCOMPARE(free.table().style(4, 2).background, 0xFFECECECu);
    QCOMPARE(free.table().style(14, 2).foreground, 0xFFFF0000u);
    QCOMPARE(f.prompts.shown().at(0).text, QStringLiteral("表格文件 (*.sgd)"));

    // A file that is not a schedule is refused and the grid stays as it was.
    const QString bad = f.path(QStringLiteral("坏.sgd"));
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a grid");
    // Closing writes out the buffered bytes before the calculator reads the file.
    file.close();
    f.prompts.answerOpenFile(bad);
    free.button(MortgageCalculator::Open)->trigger();
    QCOMPARE(f.prompts.shown().last().icon, PromptIcon::Error);
    QCOMPARE(free.table().rowCount(), 14);
}

void TestMortgageCalculator::noLoanChosen()
{
    MortgageFixture f;
    // Record 1 does not count as a chosen customer, so the command must answer with this one
    // message.
    f.store.goTo(1);
    CalculatorHost host;
    openMortgageCalculator(f.session, host);
    QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("未选中客户")});
}

// An early partial repayment re-sets 原金 to the balance and 提前还日 to the last instalment
// paid; the schedule then restarts there over the remaining months, numbered on from it, and
// the next instalment posted from it moves 第几期 on.
void TestMortgageCalculator::earlyRepaymentRestartsTheSchedule()
{
    MortgageFixture f;
    f.store.goTo(2);
    f.session.FormMode = 9991;
    // 7555.84 − 2555.84 leaves the 5000 that becomes the new 原金.
    f.session.handOver.segmentPrincipal = 2555.84;
    f.session.handOver.segmentInterest = 6.3;
    f.session.handOver.segmentSettledTo = naiveTime(2012, 4, 20);
    {
        // The dialog works from the session, so mode and hand-over figures must be set before it
        // is built.
        RepaymentDialog dialog(f.session, nullptr);
        dialog.post();
        QCOMPARE(dialog.outcome(), std::optional<PostingOutcome>(PostingOutcome::MoneyPosted));
    }
    f.store.goTo(2);
    QCOMPARE(f.store.number(原金), 5000.0);
    // The date of the last instalment, not 20 April when the money came in, so the restarted
    // schedule keeps falling due on the 15th.
    QCOMPARE(f.store.text(提前还日), QStringLiteral("2012年4月15日"));
    f.session.FormMode = 0;

    {
        const auto calculator = f.loanCalculator();
        const GridSource& table = calculator->table();
        QCOMPARE(calculator->loanDateBox()->date(), QDate(2012, 4, 15));
        QCOMPARE(calculator->termList()->currentText(), QStringLiteral("9个月"));
        // 15 April to 15 January is 9 months, and captions and totals make 11 rows. Three
        // instalments went before, so the numbers run from 4 to 12.
        QCOMPARE(table.rowCount(), 11);
        QCOMPARE(table.cellText(2, 1), QStringLiteral("第4期"));
        QCOMPARE(table.cellText(2, 2), QStringLiteral("2012年5月15日"));
        QCOMPARE(table.cellText(2, 3), QStringLiteral("5000"));
        QCOMPARE(table.cellText(10, 1), QStringLiteral("第12期"));
        QCOMPARE(table.cellText(10, 2), QStringLiteral("2013年1月15日"));
        QCOMPARE(background(table, 2, 2), 0u);
        // 第几期 is still 15 April, the very start of this schedule, so none of its rows is paid yet.
        QCOMPARE(calculator->nextInstalmentRow(), 1);

        // The offset numbers only the first schedule drawn.
        calculator->draw();
        QCOMPARE(table.cellText(2, 1), QStringLiteral("第1期"));
        calculator->close();
    }

    const auto calculator = f.loanCalculator();
    // Drops the earlier prompts so that entry 0 below is the question asked by repay().
    f.prompts.clearShown();
    f.prompts.answerYesNo(YesNo::Yes);
    calculator->repay();
    QCOMPARE(f.prompts.shownTexts().value(0).left(4), QStringLiteral("第4期本"));
    QVERIFY(calculator->repaymentChosen());
    f.store.goTo(2);
    RepaymentDialog dialog(f.session, nullptr);
    QCOMPARE(dialog.settledToBox()->text(), QStringLiteral("2012年5月15日"));
    dialog.post();
    f.store.goTo(2);
    QCOMPARE(f.store.text(第几期), QStringLiteral("2012年5月15日"));
    // An ordinary instalment moves 第几期 but must leave 提前还日 and 原金 alone: they are the start and
    // principal of the schedule, and changing them would restart it after each payment.
    QCOMPARE(f.store.text(提前还日), QStringLiteral("2012年4月15日"));
    QCOMPARE(f.store.number(原金), 5000.0);

    f.session.FormMode = 0;
    const auto again = f.loanCalculator();
    QCOMPARE(again->table().cellText(2, 1), QStringLiteral("第4期"));
    // The schedule is the same as before the payment, but its first row, 15 May, is now paid and
    // shaded.
    QCOMPARE(again->nextInstalmentRow(), 2);
    QCOMPARE(background(again->table(), 2, 2), 0xFFECECECu);
}

QTEST_MAIN(TestMortgageCalculator)
#include "test_mortgage_calculator.moc"
