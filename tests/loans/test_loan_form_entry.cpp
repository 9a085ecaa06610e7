// Entering a loan straight through with Enter: where each keystroke leads, what it derives and
// what the lists start on.
#include "loans/ui/date_box.h"
#include "tests/loans/loan_form_fixture.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// The widget that takes the keys for a control (a date box's edit).
QWidget* keyTarget(QWidget* control)
{
    // QApplication::focusWidget() reports the widget that really holds the focus, which for a
    // control with a focus proxy is the proxy. Comparing with the control itself would then fail
    // although the focus is right. One level of proxy is followed.
    return control->focusProxy() ? control->focusProxy() : control;
}

} // namespace

// Drives a real LoanForm through FormFixture: a test opens the form, puts the focus on a control,
// sends keys or clicks, and then compares the focus, the box texts, the messages collected in
// prompts and, where it matters, the record in the store. Qt Test pairs a slot ending in _data
// with the slot of the same name and runs that once per row. The form is built anew inside the
// test function, so rows share no state.
class TestLoanFormEntry : public QObject
{
    Q_OBJECT

private slots:
    void enterDerivesDatesOnlyInNewMode_data();
    void enterDerivesDatesOnlyInNewMode();
    void oneEnterEndsWhereTheChainSays_data();
    void oneEnterEndsWhereTheChainSays();
    void emptyNameHoldsTheFocusOnlyWhenAdding_data();
    void emptyNameHoldsTheFocusOnlyWhenAdding();
    void phoneBoxPassesOnTheSecondEnterAndTheThirdAdds();
    void listsStartOnTheChoicesStoredWhenNoneIsMade_data();
    void listsStartOnTheChoicesStoredWhenNoneIsMade();
    void enterStraightThroughStoresTheStartChoices();
    void downKeyInMortgageKeepsAnOrdinaryLoan();
    void upKeyInClassificationLists_data();
    void upKeyInClassificationLists();
    void subjectCodeBecomesAccountNumber_data();
    void subjectCodeBecomesAccountNumber();
    void duplicateNamesAreLengthened_data();
    void duplicateNamesAreLengthened();
    void calendarWritesIntoItsBox_data();
    void calendarWritesIntoItsBox();
    void mortgageShowsRepaymentMethodAndWarns();
};

void TestLoanFormEntry::enterDerivesDatesOnlyInNewMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("derives");
    QTest::newRow("new") << LoanForm::NewMode << true;
    QTest::newRow("insert") << LoanForm::InsertMode << false;
    QTest::newRow("modify") << LoanForm::ModifyMode << false;
}

// Follows one entry from the loan date to the guarantee. The steps depend on their order: the
// second Enter goes to the box the first one reached, and the guarantee date is worked out from
// the date entered before it.
void TestLoanFormEntry::enterDerivesDatesOnlyInNewMode()
{
    QFETCH(int, mode);
    QFETCH(bool, derives);
    FormFixture f(mode);
    f.open();
    // Emptied after open(), so that text found later was put there by the keystrokes below, and an
    // empty box in insert and modify mode shows that nothing was derived.
    for (DateBox* box :
         {f.c().settledTo, f.c().limitationDate, f.c().extensionDate, f.c().guaranteeDate})
        box->clear();

    focus(f.c().loanDate);
    f.c().loanDate->setText(QStringLiteral("20080808"));
    enter();
    QCOMPARE(QApplication::focusWidget(), f.c().dueDate->edit());
    // The rewriting to the display form is expected in the three modes alike; just the date
    // derived from it depends on the mode. 8 August less one day gives 7 August.
    QCOMPARE(f.c().loanDate->text(), QStringLiteral("2008年8月8日"));
    QCOMPARE(f.c().settledTo->text(), derives ? QStringLiteral("2008年8月7日") : QString());

    f.c().dueDate->setText(QStringLiteral("2009年1月31日"));
    enter();
    QCOMPARE(QApplication::focusWidget(), f.c().extensionDate->edit());
    // From 31 January 2009 the limitation date lies two years on, at 31 January 2011, while the
    // extension date starts as a plain copy of the due date.
    QCOMPARE(f.c().limitationDate->text(), derives ? QStringLiteral("2011年1月31日") : QString());
    QCOMPARE(f.c().extensionDate->text(), derives ? QStringLiteral("2009年1月31日") : QString());

    focus(f.c().method);
    f.c().method->setText(QStringLiteral("担保"));
    enter();
    QCOMPARE(QApplication::focusWidget(), f.c().nature);
    // Six months after 31 January 2009, which is what the due date and, in new mode, the extension
    // date hold. Counting from the loan date of 8 August 2008 would give 8 February 2009 instead.
    QCOMPARE(f.c().guaranteeDate->text(), derives ? QStringLiteral("2009年7月31日") : QString());

    // A credit loan has no guarantee to run out.
    f.c().guaranteeDate->clear();
    // The box was emptied first because the 担保 step had filled it in new mode; without that the
    // old date would still stand and the check for an empty text would fail.
    focus(f.c().method);
    f.c().method->setText(QStringLiteral("信用"));
    enter();
    QCOMPARE(f.c().guaranteeDate->text(), QString());
}

// The rows name the controls by string because the widgets belong to a fixture that does not exist
// until the test itself runs. The mortgage column says whether the repayment method is visible,
// and it is what separates the two rows that start from the rate: visible, the box takes the
// focus; hidden, the focus goes on to the purpose.
void TestLoanFormEntry::oneEnterEndsWhereTheChainSays_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("mortgage");
    QTest::addColumn<QString>("to");
    QTest::newRow("息止日期 through 贷款时效") << "settledTo" << false << "guaranteeDate";
    QTest::newRow("展期日期 stops in 息止日期") << "extensionDate" << false << "settledTo";
    QTest::newRow("原始利率 through the rate table") << "rate" << true << "repaymentMethod";
    QTest::newRow("hidden 还款方式 is skipped") << "rate" << false << "purpose";
    QTest::newRow("担保时效 to the five-level list") << "guaranteeDate" << false << "fiveClass";
    QTest::newRow("身份证号 into the phone box") << "idNumber" << false << "phone";
}

void TestLoanFormEntry::oneEnterEndsWhereTheChainSays()
{
    QFETCH(QString, from);
    QFETCH(bool, mortgage);
    QFETCH(QString, to);
    FormFixture f(LoanForm::NewMode);
    f.open();
    // Maps the names used in the rows to the widgets of this form. Looking up a name that is not
    // listed gives a null pointer, which keyTarget() would dereference, so a row with a new
    // control needs an entry here too.
    const QHash<QString, QWidget*> controls = {
        {QStringLiteral("settledTo"), f.c().settledTo},
        {QStringLiteral("extensionDate"), f.c().extensionDate},
        {QStringLiteral("guaranteeDate"), f.c().guaranteeDate},
        {QStringLiteral("rate"), f.c().rate},
        {QStringLiteral("repaymentMethod"), f.c().repaymentMethod},
        {QStringLiteral("purpose"), f.c().purpose},
        {QStringLiteral("fiveClass"), f.c().fiveClass},
        {QStringLiteral("idNumber"), f.c().idNumber},
        {QStringLiteral("phone"), f.c().phone},
    };
    // Set on the widget directly, after open(), so that the row depends on visibility alone and
    // not on what a choice in the mortgage list sets off.
    f.c().repaymentMethod->setVisible(mortgage);
    focus(controls[from]);
    enter();
    QCOMPARE(QApplication::focusWidget(), keyTarget(controls[to]));
}

// An empty name blocks the way in new and insert mode, where a loan is being added. Modify mode
// lets the focus go on with the name empty.
void TestLoanFormEntry::emptyNameHoldsTheFocusOnlyWhenAdding_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("moves");
    QTest::newRow("new, empty") << LoanForm::NewMode << QString() << false;
    QTest::newRow("insert, empty") << LoanForm::InsertMode << QString() << false;
    QTest::newRow("new, named") << LoanForm::NewMode << QStringLiteral("王五") << true;
    QTest::newRow("modify, empty") << LoanForm::ModifyMode << QString() << true;
}

void TestLoanFormEntry::emptyNameHoldsTheFocusOnlyWhenAdding()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(bool, moves);
    FormFixture f(mode);
    f.open();
    focus(f.c().name);
    f.c().name->setText(name);
    enter();
    // The cast gives both branches the type QWidget*, which QCOMPARE needs to match the type of
    // focusWidget().
    QCOMPARE(QApplication::focusWidget(),
             moves ? static_cast<QWidget*>(f.c().address) : f.c().name);
}

// The phone box counts Enter releases and passes the focus on at the second. Coming from the ID
// number, the key is pressed there and released in the phone box, so that stroke already counts as
// one. The digits typed in between do not reset the count, and the next Enter makes two.
void TestLoanFormEntry::phoneBoxPassesOnTheSecondEnterAndTheThirdAdds()
{
    FormFixture f(LoanForm::NewMode);
    f.open();
    focus(f.c().idNumber);
    enter(); // released in the phone box: the first count
    QCOMPARE(QApplication::focusWidget(), f.c().phone);
    QTest::keyClicks(f.c().phone, QStringLiteral("13"));
    enter();
    QCOMPARE(QApplication::focusWidget(), f.c().addButton);
    // Being the default button is part of the hand-over to the add button, and the refused add
    // below has to take it back.
    QVERIFY(f.c().addButton->isDefault());

    // The officer left the form half filled: the add refuses, and the button is no longer the
    // default one.
    enter();
    QCOMPARE(f.prompts.shownTexts(),
             QStringList{QStringLiteral("身份证号是检测黑名单的重要依据,请务必据实填写")});
    QVERIFY(!f.c().addButton->isDefault());

    // In modify mode the ring closes in 客户名称; one Enter there is not enough.
    FormFixture m(LoanForm::ModifyMode);
    m.open();
    // The focus is given directly here, so no release from an earlier box is counted: the first
    // Enter makes one and stays, the second makes two and moves on.
    focus(m.c().phone);
    enter();
    QCOMPARE(QApplication::focusWidget(), m.c().phone);
    enter();
    QCOMPARE(QApplication::focusWidget(), m.c().name);
}

// The loan column holds what is written into the record before the form opens, the shown column
// what the four lists must then display. The classified values differ from the fresh ones in the
// three stored columns, so an insert that copied from the loan would be noticed.
void TestLoanFormEntry::listsStartOnTheChoicesStoredWhenNoneIsMade_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("loan");  // 类, 旧类, 性 of the loan the form opens on
    QTest::addColumn<QStringList>("shown"); // five-level, four-level, 按揭, 客户性质
    const QStringList unset{QString(), QString(), QString()};
    const QStringList classified{QStringLiteral("关注"), QStringLiteral("逾期"),
                                 QStringLiteral("集体")};
    const QStringList fresh{QStringLiteral("正常"), QStringLiteral("正常"), QStringLiteral("否"),
                            QStringLiteral("个体")};
    QTest::newRow("new") << LoanForm::NewMode << unset << fresh;
    QTest::newRow("insert, whatever the loan holds") << LoanForm::InsertMode << classified << fresh;
    QTest::newRow("modify fills from the loan")
        << LoanForm::ModifyMode << classified
        << QStringList{QStringLiteral("关注"), QStringLiteral("逾期"), QString(),
                       QStringLiteral("集体")};
    // With the columns empty, modify mode falls back to 正常, 正常 and 个体, the same as for a new loan,
    // but 按揭 stays unselected instead of starting on 否.
    QTest::newRow("modify, nothing classified")
        << LoanForm::ModifyMode << unset
        << QStringList{QStringLiteral("正常"), QStringLiteral("正常"), QString(),
                       QStringLiteral("个体")};
    QTest::newRow("search chooses nothing")
        << LoanForm::SearchMode << unset << QStringList{QString(), QString(), QString(), QString()};
}

void TestLoanFormEntry::listsStartOnTheChoicesStoredWhenNoneIsMade()
{
    QFETCH(int, mode);
    QFETCH(QStringList, loan);
    FormFixture f(mode);
    // Written before open(), because the form fills its lists from the current record when it
    // opens. A row must supply three strings, as at() does not allow an index past the end.
    QVERIFY(f.store.modify(
        {{ledger::类, loan.at(0)}, {ledger::旧类, loan.at(1)}, {ledger::性, loan.at(2)}}));
    f.open();
    const QStringList shown{f.c().fiveClass->currentText(), f.c().fourClass->currentText(),
                            f.c().mortgage->currentText(), f.c().nature->currentText()};
    // QTEST compares with the data column of that name, so the expected list needs no QFETCH of
    // its own.
    QTEST(shown, "shown");
    QVERIFY(!f.c().repaymentMethod->isVisible());
}

// Fills in the text boxes the add asks about and leaves the lists alone, to show that the choices
// they start on reach the ledger as if they had been picked.
void TestLoanFormEntry::enterStraightThroughStoresTheStartChoices()
{
    FormFixture f(LoanForm::NewMode);
    f.open();
    f.c().name->setText(QStringLiteral("王五"));
    f.c().address->setText(QStringLiteral("东村3组"));
    f.c().account->setText(QStringLiteral("123000"));
    f.c().amount->setText(QStringLiteral("5000"));
    f.c().idNumber->setText(QStringLiteral("330102"));
    focus(f.c().name);
    // Stops at the first message, whichever it is. The limit of 40 keeps a focus that goes round
    // in circles from hanging the test; with no message by then, the comparison below fails on an
    // empty list.
    for (int keys = 0; keys < 40 && f.prompts.shown().isEmpty(); ++keys)
        enter();
    QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("添加成功!")});
    // Moves the store to the added loan, since text() reads from the current record.
    QVERIFY(f.store.goTo(3));
    QCOMPARE(f.store.text(ledger::类), QStringLiteral("正常"));
    QCOMPARE(f.store.text(ledger::旧类), QStringLiteral("正常"));
    QCOMPARE(f.store.text(ledger::按揭), QStringLiteral("否"));
    QCOMPARE(f.store.text(ledger::性), QStringLiteral("个体"));
}

// 否 lies below 是 in the list, so Down has nowhere to go from the starting choice. The message
// list, the hidden repayment box and entry() are checked as well, because a brief switch to 是
// would leave a trace there even if the list came back to 否.
void TestLoanFormEntry::downKeyInMortgageKeepsAnOrdinaryLoan()
{
    FormFixture f(LoanForm::NewMode);
    f.open();
    // Dates off the anniversary: a choice of "是" would warn.
    f.c().loanDate->setText(QStringLiteral("2008年8月8日"));
    f.c().dueDate->setText(QStringLiteral("2009年8月9日"));
    focus(f.c().mortgage);
    QTest::keyClick(f.c().mortgage, Qt::Key_Down);
    QCOMPARE(f.c().mortgage->currentText(), QStringLiteral("否"));
    QVERIFY(f.prompts.shown().isEmpty());
    QVERIFY(!f.c().repaymentMethod->isVisible());
    QCOMPARE(f.form->entry().mortgage, QStringLiteral("否"));
}

// Up from the first entry moves to the second, and with nothing selected it picks the first; a
// plain QComboBox would stay put in both cases. From the third entry it is the ordinary step back,
// 2 to 1.
void TestLoanFormEntry::upKeyInClassificationLists_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("nothing selected") << -1 << 0;
    QTest::newRow("first goes to second") << 0 << 1;
    QTest::newRow("third goes to second") << 2 << 1;
}

void TestLoanFormEntry::upKeyInClassificationLists()
{
    QFETCH(int, before);
    QFETCH(int, after);
    FormFixture f(LoanForm::NewMode);
    f.open();
    for (QComboBox* list : {f.c().fiveClass, f.c().fourClass}) {
        list->setCurrentIndex(before);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentIndex(), after);
    }
}

// A code above 100000 is multiplied by 10000 and the record count is added: 123000 with 45 records
// gives 1230000045. The caption changes along with the text, so the two tell the same story about
// what the box holds.
void TestLoanFormEntry::subjectCodeBecomesAccountNumber_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("caption");
    const QString subject = QStringLiteral("会 计 科 目");
    const QString number = QStringLiteral("科 目 帐 号");
    QTest::newRow("subject code") << LoanForm::NewMode << "123000"
                                  << "1230000045" << number;
    QTest::newRow("100000 stays") << LoanForm::NewMode << "100000"
                                  << "100000" << subject;
    QTest::newRow("insert does not convert") << LoanForm::InsertMode << "123000"
                                             << "123000" << subject;
}

void TestLoanFormEntry::subjectCodeBecomesAccountNumber()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QString, account);
    QFETCH(QString, caption);
    QStringList names;
    for (int i = 0; i < 44; ++i)
        names << QStringLiteral("户%1").arg(i);
    FormFixture f(mode, loansNamed(names)); // 45 records with the header
    f.open();
    focus(f.c().account);
    f.c().account->setText(typed);
    // Leaving the box is what converts the code; no Enter is involved.
    focus(f.c().amount);
    QCOMPARE(f.c().account->text(), account);
    QCOMPARE(f.c().accountLabel->text(), caption);

    // Passing through the box again leaves an account number as it is.
    focus(f.c().account);
    // 1230000045 is itself above 100000, so applying the sum again would give 12300000450045. The
    // form has to know that the box already holds an account number.
    focus(f.c().amount);
    QCOMPARE(f.c().account->text(), account);
}

// The ledger is gone through once, from top to bottom, with the proposal taking the place of the
// typed name. With 张三 first, the name becomes 张三1, then meets 张三1 further down and becomes 张三11,
// which makes two messages. With 张三1 first, that record is already behind when the proposal is
// made, so one message is shown.
void TestLoanFormEntry::duplicateNamesAreLengthened_data()
{
    QTest::addColumn<QStringList>("ledger");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<int>("messages");
    QTest::newRow("张三1 after 张三")
        << QStringList{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("张三1")}
        << "张三11" << 2;
    QTest::newRow("张三1 before 张三")
        << QStringList{QStringLiteral("张三1"), QStringLiteral("张三")} << "张三1" << 1;
    QTest::newRow("no namesake") << QStringList{QStringLiteral("李四"), QStringLiteral("王二")}
                                 << "张三" << 0;
}

void TestLoanFormEntry::duplicateNamesAreLengthened()
{
    QFETCH(QStringList, ledger);
    QFETCH(QString, proposed);
    QFETCH(int, messages);
    FormFixture f(LoanForm::NewMode, loansNamed(ledger), 3);
    f.open();
    focus(f.c().name);
    f.c().name->setText(QStringLiteral("张三"));
    enter();
    // Delivers what is still queued, so that the name and the focus are read in their final state.
    QCoreApplication::processEvents();
    QCOMPARE(f.c().name->text(), proposed);
    QCOMPARE(f.prompts.shownTexts().size(), messages);
    if (messages > 0) {
        QCOMPARE(f.prompts.shownTexts().first(),
                 QStringLiteral("资料库中已经有“张三”贷户名称建议填写为:“张三1”或“张三2...”"));
    }
    // After a proposal the focus stays in the name, where the officer can change it; without a
    // namesake Enter goes on to the address.
    QCOMPARE(QApplication::focusWidget(),
             messages > 0 ? static_cast<QWidget*>(f.c().name) : f.c().address);
    // The search moves through the ledger and must return to record 3, the position handed to the
    // fixture.
    QCOMPARE(f.store.recordNumber(), 3);
}

// The derived box is named by string, and an empty name means that no other box may change. A pick
// of 6 May 2010 gives 5 May 2010 as the day before and 6 May 2012 two years on.
void TestLoanFormEntry::calendarWritesIntoItsBox_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("derivedBox");
    QTest::addColumn<QString>("derived");
    QTest::newRow("展期日期 alone") << "extensionDate" << QString() << QString();
    QTest::newRow("借款日期 and the day before") << "loanDate"
                                                 << "settledTo" << QStringLiteral("2010年5月5日");
    QTest::newRow("到期日期 and two years on")
        << "dueDate"
        << "limitationDate" << QStringLiteral("2012年5月6日");
}

void TestLoanFormEntry::calendarWritesIntoItsBox()
{
    QFETCH(QString, owner);
    QFETCH(QString, derivedBox);
    QFETCH(QString, derived);
    // The modify mode shows the calendar's dates derive in every mode.
    FormFixture f(LoanForm::ModifyMode);
    f.open();
    const QHash<QString, DateBox*> boxes = {
        {QStringLiteral("loanDate"), f.c().loanDate},
        {QStringLiteral("dueDate"), f.c().dueDate},
        {QStringLiteral("extensionDate"), f.c().extensionDate},
        {QStringLiteral("settledTo"), f.c().settledTo},
        {QStringLiteral("limitationDate"), f.c().limitationDate},
        {QStringLiteral("guaranteeDate"), f.c().guaranteeDate},
    };
    // The loop further down expects the boxes other than the owner and the derived one to be
    // empty, so whatever the form filled in on opening has to go first.
    for (DateBox* box : boxes)
        box->clear();
    DateBox* box = boxes[owner];

    QTest::mouseClick(box->downButton(), Qt::LeftButton);
    QCalendarWidget* calendar = f.c().calendar;
    QVERIFY(calendar->isVisible());
    // Under its box, as far left as it must be to stay inside the form.
    QCOMPARE(calendar->pos(), QPoint(std::min(box->x(), f.form->width() - calendar->width()),
                                     box->geometry().bottom() + 1));
    // QRect::right() is x + width - 1, so a calendar flush with the form's edge still passes and
    // one pixel further does not.
    QVERIFY(calendar->geometry().right() < f.form->width());
    QCOMPARE(box->text(), QStringLiteral("2012年3月5日")); // the clock's today

    // Sent as a signal, which spares the test from finding the cell of that day on screen. The
    // signal alone selects nothing, so the selected date checked below must have been set by the
    // form.
    emit calendar->clicked(QDate(2010, 5, 6));
    QCOMPARE(box->text(), QStringLiteral("2010年5月6日"));
    QCOMPARE(calendar->selectedDate(), QDate(2010, 5, 6));
    QVERIFY(calendar->isVisible());
    // For the due date this also shows a difference from Enter in new mode: picking in the
    // calendar fills the limitation date but leaves the extension date empty.
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        if (it.value() != box)
            QCOMPARE(it.value()->text(), it.key() == derivedBox ? derived : QString());
    }

    QTest::mouseClick(box->upButton(), Qt::LeftButton);
    QVERIFY(!calendar->isVisible());
    // Opened again so that the right click in the edit has a visible calendar to close.
    QTest::mouseClick(box->downButton(), Qt::LeftButton);
    QTest::mouseClick(box->edit(), Qt::RightButton);
    QVERIFY(!calendar->isVisible());
}

void TestLoanFormEntry::mortgageShowsRepaymentMethodAndWarns()
{
    FormFixture f(LoanForm::NewMode);
    f.open();
    f.c().loanDate->setText(QStringLiteral("2008年8月8日"));
    f.c().dueDate->setText(QStringLiteral("2009年8月9日"));
    // Choosing 是 checks the dates at once: 8 August against 9 August is one day off, which brings
    // up one message but does not undo the choice.
    QTest::keyClick(f.c().mortgage, Qt::Key_Up); // from "否" to "是"
    QCOMPARE(f.c().mortgage->currentText(), QStringLiteral("是"));
    QCOMPARE(f.prompts.shownTexts(),
             QStringList{QStringLiteral("请检查贷款到期日期，按揭贷款的到期日应该是对年对月对日")});
    QVERIFY(f.c().repaymentMethod->isVisible());
    QVERIFY(f.c().repaymentLabel->isVisible());
    QCOMPARE(f.form->entry().mortgage, QStringLiteral("是"));

    QTest::keyClick(f.c().mortgage, Qt::Key_Down); // "否"
    QVERIFY(!f.c().repaymentMethod->isVisible());
    // Still the one message from before: going back to 否 hides the repayment method and does not
    // check the dates again.
    QCOMPARE(f.prompts.shownTexts().size(), 1);
}

// Creates a QApplication, which widgets need. The moc output is included after the class because
// Q_OBJECT is used in a source file, and the build would lack the meta-object code otherwise.
QTEST_MAIN(TestLoanFormEntry)
#include "test_loan_form_entry.moc"
