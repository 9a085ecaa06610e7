#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/values.h"
#include "loans/ui/date_box.h"
#include "loans/ui/loan_form.h"
#include "loans/ui/village_list.h"
#include "platform/ini_file.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/recording_receipt_printer.h"
#include "tests/support/session_fixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

Q_DECLARE_METATYPE(SearchEnd)

namespace {

const QString kVillage = QStringLiteral("东村");

Loan loan(const QString& name)
{
    return {name, kVillage + QStringLiteral("1组"), 1230000002, QStringLiteral("ID-") + name,
            QString()};
}

QVector<Loan> loansNamed(const QStringList& names)
{
    QVector<Loan> loans;
    for (const QString& name : names)
        loans.append(loan(name));
    return loans;
}

// A ledger with the given loans, the village 东村 registered, and a loan form in the given mode
// on the given record, shown and active so that the focus moves as the officer sees it.
struct FormFixture : SessionFixture
{
    RecordingReceiptPrinter printer;
    int registrations = 0;
    int refreshes = 0;
    std::unique_ptr<LoanForm> form;

    explicit FormFixture(int mode, const QVector<Loan>& loans = loansNamed({QStringLiteral("甲")}),
                         int record = ledger::kFirstLoan)
    {
        ledger::openOrCreate(store, dir.path());
        addLoans(store, loans);
        iniWrite(path(filenames::Villages), kVillage, QStringLiteral("yy"), kVillage);
        store.goTo(record);
        session.currentRecord = record;
        session.FormMode = mode;
    }

    LoanForm& open()
    {
        LoanFormHooks hooks;
        hooks.printer = &printer;
        hooks.openVillageRegistration = [this] { ++registrations; };
        hooks.refreshMainDisplay = [this] { ++refreshes; };
        form = std::make_unique<LoanForm>(session, hooks);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the loan form did not become active");
        return *form;
    }

    const LoanFormControls& c() const { return form->controls(); }
};

// One Enter keystroke: pressed in the control that has the focus, released in the one that has
// it then, as the keyboard delivers it.
void enter()
{
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
}

void focus(QWidget* widget)
{
    widget->setFocus();
    QCOMPARE(QApplication::focusWidget(), widget->focusProxy() ? widget->focusProxy() : widget);
}

// Types text that need not be ASCII, one character a keystroke.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The widget that takes the keys for a control (a date box's edit).
QWidget* keyTarget(QWidget* control)
{
    return control->focusProxy() ? control->focusProxy() : control;
}

} // namespace

class TestLoanForm : public QObject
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
    void villageList_data();
    void villageList();
    void previousAndNextStayWithinTheLoans();
    void neverFilledFromTheHeaderRecord();
    void whatAnAddLeavesInTheBoxes_data();
    void whatAnAddLeavesInTheBoxes();
    void addWithAutomaticPrintingCloses();
    void unregisteredVillageKeepsTheBoxes_data();
    void unregisteredVillageKeepsTheBoxes();
    void pickers_data();
    void pickers();
    void leavingStampsTheHeaderAfterAModification_data();
    void leavingStampsTheHeaderAfterAModification();
    void deleteClosesWhateverTheAnswer_data();
    void deleteClosesWhateverTheAnswer();
    void boxesTakeNoMoreThanTheirFields_data();
    void boxesTakeNoMoreThanTheirFields();
    void modesArrangeTheForm_data();
    void modesArrangeTheForm();
    void searchButtonDoesWhatTheSearchDecides_data();
    void searchButtonDoesWhatTheSearchDecides();
};

void TestLoanForm::enterDerivesDatesOnlyInNewMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("derives");
    QTest::newRow("new") << LoanForm::NewMode << true;
    QTest::newRow("insert") << LoanForm::InsertMode << false;
    QTest::newRow("modify") << LoanForm::ModifyMode << false;
}

void TestLoanForm::enterDerivesDatesOnlyInNewMode()
{
    QFETCH(int, mode);
    QFETCH(bool, derives);
    FormFixture f(mode);
    f.open();
    for (DateBox* box :
         {f.c().settledTo, f.c().limitationDate, f.c().extensionDate, f.c().guaranteeDate})
        box->clear();

    focus(f.c().loanDate);
    f.c().loanDate->setText(QStringLiteral("20080808"));
    enter();
    QCOMPARE(QApplication::focusWidget(), f.c().dueDate->edit());
    QCOMPARE(f.c().loanDate->text(), QStringLiteral("2008年8月8日"));
    QCOMPARE(f.c().settledTo->text(), derives ? QStringLiteral("2008年8月7日") : QString());

    f.c().dueDate->setText(QStringLiteral("2009年1月31日"));
    enter();
    QCOMPARE(QApplication::focusWidget(), f.c().extensionDate->edit());
    QCOMPARE(f.c().limitationDate->text(), derives ? QStringLiteral("2011年1月31日") : QString());
    QCOMPARE(f.c().extensionDate->text(), derives ? QStringLiteral("2009年1月31日") : QString());

    focus(f.c().method);
    f.c().method->setText(QStringLiteral("担保"));
    enter();
    QCOMPARE(QApplication::focusWidget(), f.c().nature);
    QCOMPARE(f.c().guaranteeDate->text(), derives ? QStringLiteral("2009年7月31日") : QString());

    // A credit loan has no guarantee to run out.
    f.c().guaranteeDate->clear();
    focus(f.c().method);
    f.c().method->setText(QStringLiteral("信用"));
    enter();
    QCOMPARE(f.c().guaranteeDate->text(), QString());
}

void TestLoanForm::oneEnterEndsWhereTheChainSays_data()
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

void TestLoanForm::oneEnterEndsWhereTheChainSays()
{
    QFETCH(QString, from);
    QFETCH(bool, mortgage);
    QFETCH(QString, to);
    FormFixture f(LoanForm::NewMode);
    f.open();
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
    f.c().repaymentMethod->setVisible(mortgage);
    focus(controls[from]);
    enter();
    QCOMPARE(QApplication::focusWidget(), keyTarget(controls[to]));
}

void TestLoanForm::emptyNameHoldsTheFocusOnlyWhenAdding_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("moves");
    QTest::newRow("new, empty") << LoanForm::NewMode << QString() << false;
    QTest::newRow("insert, empty") << LoanForm::InsertMode << QString() << false;
    QTest::newRow("new, named") << LoanForm::NewMode << QStringLiteral("王五") << true;
    QTest::newRow("modify, empty") << LoanForm::ModifyMode << QString() << true;
}

void TestLoanForm::emptyNameHoldsTheFocusOnlyWhenAdding()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(bool, moves);
    FormFixture f(mode);
    f.open();
    focus(f.c().name);
    f.c().name->setText(name);
    enter();
    QCOMPARE(QApplication::focusWidget(),
             moves ? static_cast<QWidget*>(f.c().address) : f.c().name);
}

void TestLoanForm::phoneBoxPassesOnTheSecondEnterAndTheThirdAdds()
{
    FormFixture f(LoanForm::NewMode);
    f.open();
    focus(f.c().idNumber);
    enter(); // released in the phone box: the first count
    QCOMPARE(QApplication::focusWidget(), f.c().phone);
    QTest::keyClicks(f.c().phone, QStringLiteral("13"));
    enter();
    QCOMPARE(QApplication::focusWidget(), f.c().addButton);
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
    focus(m.c().phone);
    enter();
    QCOMPARE(QApplication::focusWidget(), m.c().phone);
    enter();
    QCOMPARE(QApplication::focusWidget(), m.c().name);
}

void TestLoanForm::listsStartOnTheChoicesStoredWhenNoneIsMade_data()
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
    QTest::newRow("modify, nothing classified")
        << LoanForm::ModifyMode << unset
        << QStringList{QStringLiteral("正常"), QStringLiteral("正常"), QString(),
                       QStringLiteral("个体")};
    QTest::newRow("search chooses nothing")
        << LoanForm::SearchMode << unset << QStringList{QString(), QString(), QString(), QString()};
}

void TestLoanForm::listsStartOnTheChoicesStoredWhenNoneIsMade()
{
    QFETCH(int, mode);
    QFETCH(QStringList, loan);
    FormFixture f(mode);
    QVERIFY(f.store.modify(
        {{ledger::类, loan.at(0)}, {ledger::旧类, loan.at(1)}, {ledger::性, loan.at(2)}}));
    f.open();
    const QStringList shown{f.c().fiveClass->currentText(), f.c().fourClass->currentText(),
                            f.c().mortgage->currentText(), f.c().nature->currentText()};
    QTEST(shown, "shown");
    QVERIFY(!f.c().repaymentMethod->isVisible());
}

void TestLoanForm::enterStraightThroughStoresTheStartChoices()
{
    FormFixture f(LoanForm::NewMode);
    f.open();
    f.c().name->setText(QStringLiteral("王五"));
    f.c().address->setText(QStringLiteral("东村3组"));
    f.c().account->setText(QStringLiteral("123000"));
    f.c().amount->setText(QStringLiteral("5000"));
    f.c().idNumber->setText(QStringLiteral("330102"));
    focus(f.c().name);
    for (int keys = 0; keys < 40 && f.prompts.shown().isEmpty(); ++keys)
        enter();
    QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("添加成功!")});
    QVERIFY(f.store.goTo(3));
    QCOMPARE(f.store.text(ledger::类), QStringLiteral("正常"));
    QCOMPARE(f.store.text(ledger::旧类), QStringLiteral("正常"));
    QCOMPARE(f.store.text(ledger::按揭), QStringLiteral("否"));
    QCOMPARE(f.store.text(ledger::性), QStringLiteral("个体"));
}

void TestLoanForm::downKeyInMortgageKeepsAnOrdinaryLoan()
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

void TestLoanForm::upKeyInClassificationLists_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("nothing selected") << -1 << 0;
    QTest::newRow("first goes to second") << 0 << 1;
    QTest::newRow("third goes to second") << 2 << 1;
}

void TestLoanForm::upKeyInClassificationLists()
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

void TestLoanForm::subjectCodeBecomesAccountNumber_data()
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

void TestLoanForm::subjectCodeBecomesAccountNumber()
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
    focus(f.c().amount);
    QCOMPARE(f.c().account->text(), account);
    QCOMPARE(f.c().accountLabel->text(), caption);

    // Passing through the box again leaves an account number as it is.
    focus(f.c().account);
    focus(f.c().amount);
    QCOMPARE(f.c().account->text(), account);
}

void TestLoanForm::duplicateNamesAreLengthened_data()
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

void TestLoanForm::duplicateNamesAreLengthened()
{
    QFETCH(QStringList, ledger);
    QFETCH(QString, proposed);
    QFETCH(int, messages);
    FormFixture f(LoanForm::NewMode, loansNamed(ledger), 3);
    f.open();
    focus(f.c().name);
    f.c().name->setText(QStringLiteral("张三"));
    enter();
    QCoreApplication::processEvents();
    QCOMPARE(f.c().name->text(), proposed);
    QCOMPARE(f.prompts.shownTexts().size(), messages);
    if (messages > 0) {
        QCOMPARE(f.prompts.shownTexts().first(),
                 QStringLiteral("资料库中已经有“张三”贷户名称建议填写为:“张三1”或“张三2...”"));
    }
    QCOMPARE(QApplication::focusWidget(),
             messages > 0 ? static_cast<QWidget*>(f.c().name) : f.c().address);
    QCOMPARE(f.store.recordNumber(), 3);
}

void TestLoanForm::calendarWritesIntoItsBox_data()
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

void TestLoanForm::calendarWritesIntoItsBox()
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
    for (DateBox* box : boxes)
        box->clear();
    DateBox* box = boxes[owner];

    QTest::mouseClick(box->downButton(), Qt::LeftButton);
    QCalendarWidget* calendar = f.c().calendar;
    QVERIFY(calendar->isVisible());
    // Under its box, as far left as it must be to stay inside the form.
    QCOMPARE(calendar->pos(), QPoint(std::min(box->x(), f.form->width() - calendar->width()),
                                     box->geometry().bottom() + 1));
    QVERIFY(calendar->geometry().right() < f.form->width());
    QCOMPARE(box->text(), QStringLiteral("2012年3月5日")); // the clock's today

    emit calendar->clicked(QDate(2010, 5, 6));
    QCOMPARE(box->text(), QStringLiteral("2010年5月6日"));
    QCOMPARE(calendar->selectedDate(), QDate(2010, 5, 6));
    QVERIFY(calendar->isVisible());
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        if (it.value() != box)
            QCOMPARE(it.value()->text(), it.key() == derivedBox ? derived : QString());
    }

    QTest::mouseClick(box->upButton(), Qt::LeftButton);
    QVERIFY(!calendar->isVisible());
    QTest::mouseClick(box->downButton(), Qt::LeftButton);
    QTest::mouseClick(box->edit(), Qt::RightButton);
    QVERIFY(!calendar->isVisible());
}

void TestLoanForm::mortgageShowsRepaymentMethodAndWarns()
{
    FormFixture f(LoanForm::NewMode);
    f.open();
    f.c().loanDate->setText(QStringLiteral("2008年8月8日"));
    f.c().dueDate->setText(QStringLiteral("2009年8月9日"));
    QTest::keyClick(f.c().mortgage, Qt::Key_Up); // from "否" to "是"
    QCOMPARE(f.c().mortgage->currentText(), QStringLiteral("是"));
    QCOMPARE(f.prompts.shownTexts(),
             QStringList{QStringLiteral("请检查贷款到期日期，按揭贷款的到期日应该是对年对月对日")});
    QVERIFY(f.c().repaymentMethod->isVisible());
    QVERIFY(f.c().repaymentLabel->isVisible());
    QCOMPARE(f.form->entry().mortgage, QStringLiteral("是"));

    QTest::keyClick(f.c().mortgage, Qt::Key_Down); // "否"
    QVERIFY(!f.c().repaymentMethod->isVisible());
    QCOMPARE(f.prompts.shownTexts().size(), 1);
}

void TestLoanForm::villageList_data()
{
    QTest::addColumn<bool>("registered");
    QTest::newRow("villages registered") << true;
    QTest::newRow("no village") << false;
}

void TestLoanForm::villageList()
{
    QFETCH(bool, registered);
    FormFixture f(LoanForm::NewMode);
    if (registered) {
        iniWrite(f.path(filenames::Villages), QStringLiteral("西村"), QStringLiteral("yy"),
                 QStringLiteral("西村"));
    } else {
        QFile::remove(f.path(filenames::Villages));
    }
    f.open();
    f.c().address->setText(QStringLiteral("某地"));
    f.c().villageButton->click();
    if (!registered) {
        QCOMPARE(
            f.prompts.shownTexts(),
            QStringList{QStringLiteral("您尚未设置村组名,请先设置好村组名以便用户按村组归类")});
        QCOMPARE(f.registrations, 1);
        QVERIFY(!f.c().villages->isVisible());
        return;
    }
    VillageList* list = f.c().villages;
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(1), QStringLiteral("西村"));
    QCOMPARE(list->x(), f.c().address->x());
    emit list->activated(1);
    QCOMPARE(f.c().address->text(), QStringLiteral("西村"));
    QVERIFY(!list->isVisible());
    QVERIFY(f.prompts.shownTexts().isEmpty());
}

void TestLoanForm::previousAndNextStayWithinTheLoans()
{
    FormFixture f(LoanForm::ModifyMode,
                  loansNamed({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}),
                  3);
    f.open();
    QCOMPARE(f.c().name->text(), QStringLiteral("乙"));
    QCOMPARE(f.c().fiveClass->currentText(), QStringLiteral("正常")); // an empty class

    f.c().previousButton->click();
    QCOMPARE(f.session.currentRecord, 2);
    QCOMPARE(f.c().name->text(), QStringLiteral("甲"));
    QCOMPARE(f.form->windowTitle(), QStringLiteral("您将要修改的是“甲”的信息"));
    QVERIFY(!f.c().previousButton->isEnabled());
    f.c().previousButton->click();
    QCOMPARE(f.store.recordNumber(), 2);

    f.c().nextButton->click();
    f.c().nextButton->click();
    QCOMPARE(f.session.currentRecord, 4);
    QCOMPARE(f.c().name->text(), QStringLiteral("丙"));
    QVERIFY(!f.c().nextButton->isEnabled());
    QVERIFY(f.c().previousButton->isEnabled());
    f.c().nextButton->click();
    QCOMPARE(f.store.recordNumber(), 4);
}

void TestLoanForm::neverFilledFromTheHeaderRecord()
{
    FormFixture f(LoanForm::ModifyMode, {}, ledger::kHeaderRecord);
    f.store.write(ledger::址, QStringLiteral("login check"));
    f.open();
    QVERIFY(f.c().address->text().isEmpty());
    QVERIFY(!f.c().previousButton->isEnabled());
    QVERIFY(!f.c().nextButton->isEnabled());
    f.c().nextButton->click();
    QCOMPARE(f.store.recordNumber(), ledger::kHeaderRecord);
}

void TestLoanForm::whatAnAddLeavesInTheBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("focusIn");
    const QStringList missing{QStringLiteral("不能没有姓名和金额!")};
    QTest::newRow("added") << QStringLiteral("王五") << QStringLiteral("5000")
                           << QStringList{QStringLiteral("添加成功!")} << 3 << "name";
    QTest::newRow("no name") << QString() << QStringLiteral("5000") << missing << 2 << "name";
    QTest::newRow("no amount") << QStringLiteral("王五") << QString() << missing << 2 << "amount";
    QTest::newRow("neither") << QString() << QString() << missing << 2 << "name";
}

void TestLoanForm::whatAnAddLeavesInTheBoxes()
{
    QFETCH(QString, name);
    QFETCH(QString, amount);
    QFETCH(QStringList, messages);
    QFETCH(int, records);
    QFETCH(QString, focusIn);
    FormFixture f(LoanForm::NewMode);
    f.open();
    f.c().name->setText(name);
    f.c().address->setText(QStringLiteral("东村3组"));
    focus(f.c().account);
    f.c().account->setText(QStringLiteral("123000"));
    focus(f.c().amount);
    f.c().amount->setText(amount);
    f.c().loanDate->setText(QStringLiteral("20080808"));
    f.c().dueDate->setText(QStringLiteral("20090808"));
    f.c().method->setText(QStringLiteral("担保"));
    f.c().manager->setText(QStringLiteral("赵经理"));
    f.c().rate->setText(QStringLiteral("6.6"));
    f.c().idNumber->setText(QStringLiteral("330102"));
    f.c().phone->setText(QStringLiteral("139"));
    f.c().fiveClass->setCurrentIndex(1);
    QCOMPARE(f.c().accountLabel->text(), QStringLiteral("科 目 帐 号"));

    QTest::mouseClick(f.c().addButton, Qt::LeftButton);
    QCOMPARE(f.prompts.shownTexts(), messages);
    QCOMPARE(f.store.recordCount(), records);
    const bool added = records == 3;
    if (added) {
        f.store.goTo(3);
        QCOMPARE(f.store.text(ledger::名), name);
        QCOMPARE(f.store.integer(ledger::科), 1230000002LL);
        QCOMPARE(f.store.text(ledger::类), QStringLiteral("关注"));
        for (QLineEdit* box :
             {f.c().name, f.c().address, f.c().account, f.c().amount, f.c().idNumber, f.c().phone})
            QVERIFY2(box->text().isEmpty(), qPrintable(box->text()));
        QVERIFY(f.c().loanDate->text().isEmpty());
        QCOMPARE(f.c().accountLabel->text(), QStringLiteral("会 计 科 目"));
    } else {
        // Refused for one forgotten box: everything typed stays for the officer to complete.
        QCOMPARE(f.c().name->text(), name);
        QCOMPARE(f.c().amount->text(), amount);
        QCOMPARE(f.c().address->text(), QStringLiteral("东村3组"));
        QCOMPARE(f.c().account->text(), QStringLiteral("1230000002"));
        QCOMPARE(f.c().idNumber->text(), QStringLiteral("330102"));
        QCOMPARE(f.c().phone->text(), QStringLiteral("139"));
        QCOMPARE(f.c().loanDate->text(), QStringLiteral("2008年8月8日"));
        QCOMPARE(f.c().accountLabel->text(), QStringLiteral("科 目 帐 号"));
    }
    QCOMPARE(f.c().method->text(), QStringLiteral("担保"));
    QCOMPARE(f.c().manager->text(), QStringLiteral("赵经理"));
    QCOMPARE(f.c().rate->text(), QStringLiteral("6.6"));
    QCOMPARE(f.c().fiveClass->currentText(), QStringLiteral("关注"));
    QCOMPARE(QApplication::focusWidget(),
             focusIn == QStringLiteral("amount") ? f.c().amount : f.c().name);
    QVERIFY(f.form->isVisible());
}

void TestLoanForm::addWithAutomaticPrintingCloses()
{
    FormFixture f(LoanForm::NewMode);
    f.session.autoPrint = true;
    f.open();
    f.c().name->setText(QStringLiteral("王五"));
    f.c().address->setText(QStringLiteral("东村3组"));
    f.c().amount->setText(QStringLiteral("5000"));
    f.c().idNumber->setText(QStringLiteral("330102"));
    f.c().addButton->click();
    QCOMPARE(f.printer.prints, 1);
    QCOMPARE(f.printer.cell(3, 2), QStringLiteral("王五"));
    QVERIFY(!f.form->isVisible());
    QCOMPARE(f.refreshes, 1);
}

void TestLoanForm::unregisteredVillageKeepsTheBoxes_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("add") << LoanForm::NewMode;
    QTest::newRow("modify") << LoanForm::ModifyMode;
}

void TestLoanForm::unregisteredVillageKeepsTheBoxes()
{
    QFETCH(int, mode);
    FormFixture f(mode);
    f.open();
    f.c().name->setText(QStringLiteral("王五"));
    f.c().address->setText(QStringLiteral("西村"));
    f.c().amount->setText(QStringLiteral("5000"));
    f.c().idNumber->setText(QStringLiteral("330102"));
    (mode == LoanForm::NewMode ? f.c().addButton : f.c().modifyButton)->click();
    QCOMPARE(f.registrations, 1);
    QCOMPARE(f.c().address->text(), QStringLiteral("西村"));
    QCOMPARE(f.c().name->text(), QStringLiteral("王五"));
    QCOMPARE(f.store.recordCount(), 2);
    QVERIFY(!f.form->ledgerChanged());
    QVERIFY(f.form->isVisible());
}

void TestLoanForm::pickers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("customer photo") << "customer"
                                    << "a.jpg" << false;
    QTest::newRow("guarantor photo") << "guarantor"
                                     << "b.gif" << false;
    QTest::newRow("rate table") << "rate" << QStringLiteral("利率表2") << false;
    QTest::newRow("cancelled rate table") << "rate" << QStringLiteral("利率表2") << true;
}

void TestLoanForm::pickers()
{
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(bool, cancel);
    FormFixture f(LoanForm::ModifyMode);
    f.store.write(ledger::sjy, QStringLiteral("利率表1"));
    f.open();
    const QString path = f.path(file);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("\xff\xd8 picture");
    out.close();
    f.prompts.answerOpenFile(cancel ? std::nullopt : std::optional<QString>(path));
    QPushButton* pressed = button == QLatin1String("customer")    ? f.c().customerPhotoButton
                           : button == QLatin1String("guarantor") ? f.c().guarantorPhotoButton
                                                                  : f.c().rateTableButton;
    pressed->click();

    const bool rate = button == QLatin1String("rate");
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().text, rate ? QStringLiteral("利率表* (利率表*)")
                                                  : QStringLiteral("*.jpg (*.jpg);;*.gif (*.gif)"));
    const QByteArray bytes("\xff\xd8 picture");
    QCOMPARE(f.session.loanPhotos.customer,
             button == QLatin1String("customer") ? bytes : QByteArray());
    QCOMPARE(f.session.loanPhotos.guarantor,
             button == QLatin1String("guarantor") ? bytes : QByteArray());
    const QString table = rate && !cancel ? QStringLiteral("利率表2") : QStringLiteral("利率表1");
    QCOMPARE(f.c().rateTableButton->text(), table);
    QCOMPARE(f.form->entry().rateTable, table);
}

void TestLoanForm::leavingStampsTheHeaderAfterAModification_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("回主窗口 after a modification") << true << false;
    QTest::newRow("close box after a modification") << true << true;
    QTest::newRow("回主窗口 without one") << false << false;
}

void TestLoanForm::leavingStampsTheHeaderAfterAModification()
{
    QFETCH(bool, modify);
    QFETCH(bool, closeBox);
    FormFixture f(LoanForm::ModifyMode, loansNamed({QStringLiteral("甲"), QStringLiteral("乙")}),
                  3);
    f.open();
    f.clock.set(naiveTime(2012, 3, 5, 10, 30));
    if (modify) {
        f.c().remarks->setText(QStringLiteral("改过"));
        f.c().modifyButton->click();
        QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("修改成功!")});
        QVERIFY(f.form->ledgerChanged());
    }
    f.session.currentRecord = 0;
    if (closeBox)
        f.form->close();
    else
        f.c().backButton->click();
    QVERIFY(!f.form->isVisible());
    QCOMPARE(f.refreshes, 1);
    QCOMPARE(f.session.currentRecord, 3);
    QCOMPARE(f.store.recordNumber(), 3);
    f.store.goTo(ledger::kHeaderRecord);
    const QDateTime stamp = f.store.dateTime(ledger::本息日);
    QCOMPARE(stamp == naiveTime(2012, 3, 5, 10, 30), modify);
}

void TestLoanForm::deleteClosesWhateverTheAnswer_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("records");
    QTest::newRow("yes") << true << 2;
    QTest::newRow("no") << false << 3;
}

void TestLoanForm::deleteClosesWhateverTheAnswer()
{
    QFETCH(bool, yes);
    QFETCH(int, records);
    FormFixture f(LoanForm::DeleteMode, loansNamed({QStringLiteral("甲"), QStringLiteral("乙")}));
    f.open();
    QCOMPARE(f.form->windowTitle(), QStringLiteral("您将要删除的是“甲”的信息"));
    f.prompts.answerYesNo(yes ? YesNo::Yes : YesNo::No);
    f.c().deleteButton->click();
    QCOMPARE(f.store.recordCount(), records);
    QVERIFY(!f.form->isVisible());
    QCOMPARE(f.refreshes, 1);
}

void TestLoanForm::boxesTakeNoMoreThanTheirFields_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("accountLength");
    QTest::newRow("new") << LoanForm::NewMode << 6;
    QTest::newRow("modify") << LoanForm::ModifyMode << 12;
    QTest::newRow("search") << LoanForm::SearchMode << 4;
}

void TestLoanForm::boxesTakeNoMoreThanTheirFields()
{
    QFETCH(int, mode);
    QFETCH(int, accountLength);
    FormFixture f(mode);
    f.open();
    f.c().account->clear();
    QTest::keyClicks(f.c().account, QStringLiteral("12345678901234"));
    QCOMPARE(f.c().account->text().size(), accountLength);

    // 名 holds 20 GBK bytes: ten Chinese characters, or nine and two letters.
    f.c().name->clear();
    typeText(f.c().name, QStringLiteral("一二三四五六七八九十壹"));
    QCOMPARE(f.c().name->text(), QStringLiteral("一二三四五六七八九十"));
    f.c().name->clear();
    typeText(f.c().name, QStringLiteral("一二三四五六七八九ab十"));
    QCOMPARE(f.c().name->text(), QStringLiteral("一二三四五六七八九ab"));
}

void TestLoanForm::modesArrangeTheForm_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shownButton");
    QTest::addColumn<bool>("moves");
    QTest::newRow("new") << LoanForm::NewMode << "信用社Taliborn"
                         << "确认添加" << false;
    QTest::newRow("insert") << LoanForm::InsertMode << "信用社Taliborn"
                            << "确认添加" << false;
    QTest::newRow("modify") << LoanForm::ModifyMode << "您将要修改的是“甲”的信息"
                            << "确认修改" << true;
    QTest::newRow("delete") << LoanForm::DeleteMode << "您将要删除的是“甲”的信息"
                            << "确认删除" << true;
    QTest::newRow("search") << LoanForm::SearchMode << "Taliborn"
                            << "查    呀" << false;
}

void TestLoanForm::modesArrangeTheForm()
{
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(QString, shownButton);
    QFETCH(bool, moves);
    FormFixture f(mode);
    f.session.unitName = QStringLiteral("信用社");
    f.open();
    QCOMPARE(f.form->windowTitle(), title);
    QStringList shown;
    for (QPushButton* button :
         {f.c().addButton, f.c().modifyButton, f.c().deleteButton, f.c().searchButton}) {
        if (button->isVisible())
            shown << button->text();
    }
    QCOMPARE(shown, QStringList{shownButton});
    QCOMPARE(f.c().previousButton->isVisible(), moves);
    QCOMPARE(f.c().nextButton->isVisible(), moves);
    const bool search = mode == LoanForm::SearchMode;
    QCOMPARE(f.c().settledToLabel->isVisible(), !search);
    QCOMPARE(f.c().phoneLabel->isVisible(), !search);
    QCOMPARE(f.c().dueDate->isDateInput(), !search);
    QCOMPARE(f.c().frame->title(), QStringLiteral("客户资料"));

    // The form opens at the remembered size and scales its controls with it.
    QCOMPARE(f.form->size(), QSize(737, 636));
    QCOMPARE(f.c().name->x(), 124 * 737 / 583);
    QCOMPARE(f.c().help->height(), (search ? 240 : 72) * 636 / 574);
}

void TestLoanForm::searchButtonDoesWhatTheSearchDecides_data()
{
    QTest::addColumn<SearchEnd>("end");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("remarks");
    QTest::addColumn<QString>("guarantee");
    QTest::newRow("listed") << SearchEnd::Close << false << "退休"
                            << "20120301";
    QTest::newRow("remarks within results") << SearchEnd::EmptyRemarks << true << ""
                                            << "20120301";
    QTest::newRow("guarantee within results") << SearchEnd::EmptyGuarantee << true << "退休"
                                              << "";
}

void TestLoanForm::searchButtonDoesWhatTheSearchDecides()
{
    QFETCH(SearchEnd, end);
    QFETCH(bool, open);
    QFETCH(QString, remarks);
    QFETCH(QString, guarantee);
    FormFixture f(LoanForm::SearchMode, loansNamed({QStringLiteral("甲"), QStringLiteral("乙")}));
    QList<LoanEntry> asked;
    LoanFormHooks hooks;
    hooks.refreshMainDisplay = [&f] { ++f.refreshes; };
    hooks.search = [&](const LoanEntry& e) {
        asked << e;
        return end;
    };
    f.form = std::make_unique<LoanForm>(f.session, hooks);
    f.form->show();
    f.c().name->setText(QStringLiteral("张"));
    f.c().remarks->setText(QStringLiteral("退休"));
    f.c().guaranteeDate->setText(QStringLiteral("20120301"));
    f.c().nature->setCurrentIndex(f.c().nature->findText(QStringLiteral("集体")));
    QVERIFY(f.c().searchButton->isEnabled());
    f.c().searchButton->click();

    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().name, QStringLiteral("张"));
    QCOMPARE(asked.first().nature, QStringLiteral("集体"));
    QCOMPARE(asked.first().fiveClass, QString());
    QCOMPARE(f.form->isVisible(), open);
    QCOMPARE(f.c().remarks->text(), remarks);
    QCOMPARE(f.c().guaranteeDate->text(), guarantee);
    // The list takes over from the main display; no refresh ends a search within results.
    QCOMPARE(f.refreshes, 0);
    if (open) {
        // Leaving the form over a copy of listed loans keeps the current loan of the ledger.
        QVERIFY(f.store.goTo(3));
        f.c().backButton->click();
        QCOMPARE(f.session.currentRecord, ledger::kFirstLoan);
        QCOMPARE(f.refreshes, 1);
    }
}

QTEST_MAIN(TestLoanForm)
#include "test_loan_form.moc"
