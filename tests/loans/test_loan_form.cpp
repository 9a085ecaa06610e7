/*
 * Drives the loan form through its own buttons and boxes, then checks what is left in the boxes,
 * the ledger and the session. A test builds a FormFixture for one mode, with loans and a current
 * record where these matter, prepares session, files and prompt answers, opens the form and
 * reaches its controls through f.c(). Prompts, receipts, village registrations and refreshes of
 * the main display are recorded by the fixture instead of being carried out. Record 1 is the
 * ledger's header, so loans start at record 2 and record counts are one more than the number of
 * loans.
 */
#include "data/data_dir.h"
#include "data/values.h"
#include "loans/ui/date_box.h"
#include "loans/ui/village_list.h"
#include "tests/loans/loan_form_fixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// Needed to pass SearchEnd through a data column, as QTest keeps the values in a QVariant.
Q_DECLARE_METATYPE(SearchEnd)

namespace {

// Types text that need not be ASCII, one character a keystroke.
void typeText(QWidget* widget, const QString& text)
{
    // QTest::keyClicks works from ASCII key codes, which Chinese characters lack, so the character
    // travels as the event's text with an unknown key. Separate keystrokes matter: the box accepts
    // or rejects each character by itself, which setText would not exercise.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

// Qt Test runs each of these slots as a test and looks up its rows in the slot of the same name
// ending in _data, so renaming one of a pair means renaming both.
class TestLoanForm : public QObject
{
    Q_OBJECT

private slots:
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

void TestLoanForm::villageList_data()
{
    QTest::addColumn<bool>("registered");
    QTest::newRow("villages registered") << true;
    QTest::newRow("no village") << false;
}

// With villages registered, the button opens a list under the address box; without a village file
// it explains the lack and asks for registration instead, and no empty list appears.
void TestLoanForm::villageList()
{
    QFETCH(bool, registered);
    FormFixture f(LoanForm::NewMode);
    if (registered) {
        // Adds a second village to the one the fixture has already registered, hence the count of
        // 2 and 西村 at index 1 below.
        iniWrite(f.path(filenames::Villages), QStringLiteral("西村"), QStringLiteral("yy"),
                 QStringLiteral("西村"));
    } else {
        QFile::remove(f.path(filenames::Villages));
    }
    f.open();
    // Text that the pick has to replace: the address afterwards is exactly 西村, not 某地 with the
    // village added to it.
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
    // Emits the list's signal directly, standing in for the user choosing the second entry.
    emit list->activated(1);
    QCOMPARE(f.c().address->text(), QStringLiteral("西村"));
    QVERIFY(!list->isVisible());
    QVERIFY(f.prompts.shownTexts().isEmpty());
}

// Walks the three loans at records 2 to 4, starting on 乙 at 3. Each step must move the form, the
// session's current record and the store together, and the walk ends at the first and last loans
// without reaching the header or running past the end.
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
    // click() does nothing on a disabled button, so the store stays on record 2; one step further
    // would be the header record.
    f.c().previousButton->click();
    QCOMPARE(f.store.recordNumber(), 2);

    // Two steps from record 2 lead through 3 to 4, the last loan, where it is the next button's
    // turn to be disabled.
    f.c().nextButton->click();
    f.c().nextButton->click();
    QCOMPARE(f.session.currentRecord, 4);
    QCOMPARE(f.c().name->text(), QStringLiteral("丙"));
    QVERIFY(!f.c().nextButton->isEnabled());
    QVERIFY(f.c().previousButton->isEnabled());
    f.c().nextButton->click();
    QCOMPARE(f.store.recordNumber(), 4);
}

// The current record can be the header when the ledger has no loans. The form must then stay empty
// and offer no way to move, or a modification could be made from the header's values.
void TestLoanForm::neverFilledFromTheHeaderRecord()
{
    FormFixture f(LoanForm::ModifyMode, {}, ledger::kHeaderRecord);
    // Puts a text in the header's address field before the form opens; if the form were filled
    // from that record, it would show in the address box.
    f.store.write(ledger::址, QStringLiteral("login check"));
    f.open();
    QVERIFY(f.c().address->text().isEmpty());
    QVERIFY(!f.c().previousButton->isEnabled());
    QVERIFY(!f.c().nextButton->isEnabled());
    f.c().nextButton->click();
    QCOMPARE(f.store.recordNumber(), ledger::kHeaderRecord);
}

// Three records mean that the loan was added to the header and the fixture's one loan; two mean a
// refusal. The last column is the box that should have the focus afterwards: the first one
// missing, so name when both are, and name again after a success, ready for the next customer.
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

// Fills the form, presses add and compares the boxes. A success clears what belongs to the
// customer and keeps what tends to be shared by successive loans (method, manager, rate and
// class); a refusal clears nothing.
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
    // The focus has to enter the account box before the text is set and leave it afterwards:
    // leaving is what completes 123000 to 1230000002 and changes the label beside the box. Setting
    // the text without these moves would skip that step.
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

    // A real mouse click rather than click(), because it can take the focus to the button as it
    // does for a user. The focus check at the end then shows that the form moved it to the right
    // box.
    QTest::mouseClick(f.c().addButton, Qt::LeftButton);
    QCOMPARE(f.prompts.shownTexts(), messages);
    QCOMPARE(f.store.recordCount(), records);
    const bool added = records == 3;
    if (added) {
        f.store.goTo(3);
        QCOMPARE(f.store.text(ledger::名), name);
        // The completed account number is stored, not the six digits that were typed.
        QCOMPARE(f.store.integer(ledger::科), 1230000002LL);
        QCOMPARE(f.store.text(ledger::类), QStringLiteral("关注"));
        for (QLineEdit* box :
             {f.c().name, f.c().address, f.c().account, f.c().amount, f.c().idNumber, f.c().phone})
            QVERIFY2(box->text().isEmpty(), qPrintable(box->text()));
        QVERIFY(f.c().loanDate->text().isEmpty());
        // With the account box emptied, its label goes back from 科目帐号 to 会计科目, so the next account
        // starts from the short form again.
        QCOMPARE(f.c().accountLabel->text(), QStringLiteral("会 计 科 目"));
    } else {
        // Refused for one forgotten box: everything typed stays for the officer to complete.
        QCOMPARE(f.c().name->text(), name);
        QCOMPARE(f.c().amount->text(), amount);
        QCOMPARE(f.c().address->text(), QStringLiteral("东村3组"));
        QCOMPARE(f.c().account->text(), QStringLiteral("1230000002"));
        QCOMPARE(f.c().idNumber->text(), QStringLiteral("330102"));
        QCOMPARE(f.c().phone->text(), QStringLiteral("139"));
        // Set as 20080808 above; the date box shows it in its long form.
        QCOMPARE(f.c().loanDate->text(), QStringLiteral("2008年8月8日"));
        QCOMPARE(f.c().accountLabel->text(), QStringLiteral("科 目 帐 号"));
    }
    // From here on the expectations hold for both outcomes.
    QCOMPARE(f.c().method->text(), QStringLiteral("担保"));
    QCOMPARE(f.c().manager->text(), QStringLiteral("赵经理"));
    QCOMPARE(f.c().rate->text(), QStringLiteral("6.6"));
    QCOMPARE(f.c().fiveClass->currentText(), QStringLiteral("关注"));
    QCOMPARE(QApplication::focusWidget(),
             focusIn == QStringLiteral("amount") ? f.c().amount : f.c().name);
    // Without automatic printing the form stays open, even after a success, so that loans can be
    // entered one after another.
    QVERIFY(f.form->isVisible());
}

// With automatic printing a successful add prints one receipt, closes the form and refreshes the
// main display once, in contrast to the plain add, which keeps the form open.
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

// Adding and modifying share the village check. Both ask for registration once and then leave the
// form open with its boxes filled, so that the user can register 西村 and press the button again
// without retyping.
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
    // Nothing was written, so the form must not report a change; leaving it after a real one
    // stamps the header.
    QVERIFY(!f.form->ledgerChanged());
    QVERIFY(f.form->isVisible());
}

// The cancelled row uses the same button and file as the one before it, so the differing result
// comes from the answer alone.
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

// Photos are read into the session at once, while a rate table is remembered by name. Each pick
// must change its own target and leave the other two alone.
void TestLoanForm::pickers()
{
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(bool, cancel);
    FormFixture f(LoanForm::ModifyMode);
    // Gives the loan a rate table before the form opens and reads it, so that both a cancelled
    // pick and a photo pick have an old name to keep.
    f.store.write(ledger::sjy, QStringLiteral("利率表1"));
    f.open();
    const QString path = f.path(file);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The same bytes serve the .jpg and the .gif row: the contents are taken over as they are,
    // without being compared with the file's extension.
    out.write("\xff\xd8 picture");
    out.close();
    // The answer has to be queued before the click, since the form asks while it handles the
    // click. An empty optional stands for a cancelled dialog.
    f.prompts.answerOpenFile(cancel ? std::nullopt : std::optional<QString>(path));
    QPushButton* pressed = button == QLatin1String("customer")    ? f.c().customerPhotoButton
                           : button == QLatin1String("guarantor") ? f.c().guarantorPhotoButton
                                                                  : f.c().rateTableButton;
    pressed->click();

    const bool rate = button == QLatin1String("rate");
    QCOMPARE(f.prompts.shown().size(), 1);
    // For an open-file prompt the recorded text is the name filter: rate tables are found by the
    // start of their name, photos by their extension.
    QCOMPARE(f.prompts.shown().first().text, rate ? QStringLiteral("利率表* (利率表*)")
                                                  : QStringLiteral("*.jpg (*.jpg);;*.gif (*.gif)"));
    const QByteArray bytes("\xff\xd8 picture");
    QCOMPARE(f.session.loanPhotos.customer,
             button == QLatin1String("customer") ? bytes : QByteArray());
    QCOMPARE(f.session.loanPhotos.guarantor,
             button == QLatin1String("guarantor") ? bytes : QByteArray());
    // The answer was a full path, but just the file name 利率表2 is kept. The button shows it, and
    // entry() has to give the same name, as that is what gets stored with the loan.
    const QString table = rate && !cancel ? QStringLiteral("利率表2") : QStringLiteral("利率表1");
    QCOMPARE(f.c().rateTableButton->text(), table);
    QCOMPARE(f.form->entry().rateTable, table);
}

// 回主窗口 is the back button. The third row is the counter-check: looking at a loan and leaving must
// not stamp the header.
void TestLoanForm::leavingStampsTheHeaderAfterAModification_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("回主窗口 after a modification") << true << false;
    QTest::newRow("close box after a modification") << true << true;
    QTest::newRow("回主窗口 without one") << false << false;
}

// Both ways out of the form must end alike: form closed, main display refreshed once, current
// record restored, and the header stamped if something was modified.
void TestLoanForm::leavingStampsTheHeaderAfterAModification()
{
    QFETCH(bool, modify);
    QFETCH(bool, closeBox);
    FormFixture f(LoanForm::ModifyMode, loansNamed({QStringLiteral("甲"), QStringLiteral("乙")}),
                  3);
    f.open();
    // The clock is set after opening, so that this time in the header can only come from the
    // modification or from leaving the form.
    f.clock.set(naiveTime(2012, 3, 5, 10, 30));
    if (modify) {
        f.c().remarks->setText(QStringLiteral("改过"));
        f.c().modifyButton->click();
        QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("修改成功!")});
        QVERIFY(f.form->ledgerChanged());
    }
    // Spoils the session's current record on purpose: leaving has to set it again to the loan the
    // form shows, record 3.
    f.session.currentRecord = 0;
    if (closeBox)
        f.form->close();
    else
        f.c().backButton->click();
    QVERIFY(!f.form->isVisible());
    QCOMPARE(f.refreshes, 1);
    QCOMPARE(f.session.currentRecord, 3);
    QCOMPARE(f.store.recordNumber(), 3);
    // Comes after the check of the store's position, because going to the header moves it.
    f.store.goTo(ledger::kHeaderRecord);
    const QDateTime stamp = f.store.dateTime(ledger::本息日);
    // Works in both directions: with a modification the stamp must equal the clock's time, without
    // one it must differ.
    QCOMPARE(stamp == naiveTime(2012, 3, 5, 10, 30), modify);
}

void TestLoanForm::deleteClosesWhateverTheAnswer_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("records");
    QTest::newRow("yes") << true << 2;
    QTest::newRow("no") << false << 3;
}

// Answering no keeps all three records, header included, yet closes the form and refreshes just as
// yes does. With yes, one loan is gone and 2 records remain.
void TestLoanForm::deleteClosesWhateverTheAnswer()
{
    QFETCH(bool, yes);
    QFETCH(int, records);
    FormFixture f(LoanForm::DeleteMode, loansNamed({QStringLiteral("甲"), QStringLiteral("乙")}));
    f.open();
    QCOMPARE(f.form->windowTitle(), QStringLiteral("您将要删除的是“甲”的信息"));
    // Queued first, because the form puts its question during the click on the delete button.
    f.prompts.answerYesNo(yes ? YesNo::Yes : YesNo::No);
    f.c().deleteButton->click();
    QCOMPARE(f.store.recordCount(), records);
    QVERIFY(!f.form->isVisible());
    QCOMPARE(f.refreshes, 1);
}

// The account box's limit depends on the mode: 6 digits for a new loan, which the form completes
// itself, 12 when modifying and 4 when searching.
void TestLoanForm::boxesTakeNoMoreThanTheirFields_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("accountLength");
    QTest::newRow("new") << LoanForm::NewMode << 6;
    QTest::newRow("modify") << LoanForm::ModifyMode << 12;
    QTest::newRow("search") << LoanForm::SearchMode << 4;
}

// Types instead of calling setText, so that the limits on keyboard input apply. The 14 digits
// exceed even the longest limit of 12, so each mode has something to cut.
void TestLoanForm::boxesTakeNoMoreThanTheirFields()
{
    QFETCH(int, mode);
    QFETCH(int, accountLength);
    FormFixture f(mode);
    f.open();
    // Modify mode opens with the loan's values in the boxes; without clearing, these would take up
    // part of the limit.
    f.c().account->clear();
    QTest::keyClicks(f.c().account, QStringLiteral("12345678901234"));
    QCOMPARE(f.c().account->text().size(), accountLength);

    // 名 holds 20 GBK bytes: ten Chinese characters, or nine and two letters.
    f.c().name->clear();
    // Ten characters make 20 bytes; the eleventh would make 22 and is refused.
    typeText(f.c().name, QStringLiteral("一二三四五六七八九十壹"));
    QCOMPARE(f.c().name->text(), QStringLiteral("一二三四五六七八九十"));
    f.c().name->clear();
    // Nine characters and two letters are 9 × 2 + 2 = 20 bytes, though eleven characters, so a
    // plain limit of ten characters would wrongly drop the b. The last 十 would bring it to 22
    // bytes and is refused.
    typeText(f.c().name, QStringLiteral("一二三四五六七八九ab十"));
    QCOMPARE(f.c().name->text(), QStringLiteral("一二三四五六七八九ab"));
}

// The last column tells whether the form can step through loans, which it does when modifying or
// deleting. In those two modes the title names the loan being shown.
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

// One form serves five modes; this checks the title, the single action button, the stepping
// buttons and the controls that a search does without.
void TestLoanForm::modesArrangeTheForm()
{
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(QString, shownButton);
    QFETCH(bool, moves);
    FormFixture f(mode);
    // Leads the title when adding or inserting; the search title goes without it.
    f.session.unitName = QStringLiteral("信用社");
    f.open();
    QCOMPARE(f.form->windowTitle(), title);
    QStringList shown;
    // Collects the captions of whichever action buttons are visible, so that a second one left
    // showing fails the comparison as surely as a missing one.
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
    // In a search the due date box stops being a date input, so what is typed there need not be a
    // date.
    QCOMPARE(f.c().dueDate->isDateInput(), !search);
    QCOMPARE(f.c().frame->title(), QStringLiteral("客户资料"));

    // The form opens at the remembered size and scales its controls with it.
    QCOMPARE(f.form->size(), QSize(737, 636));
    // Positions scale with the width relative to a base of 583: 124 × 737 / 583 is 156 after
    // integer division. Multiplying first matters, since 737 / 583 alone would be cut to 1.
    QCOMPARE(f.c().name->x(), 124 * 737 / 583);
    // Heights scale by 636 / 574. The help text has more room in a search: 240 becomes 265,
    // against 79 from 72 in the other modes.
    QCOMPARE(f.c().help->height(), (search ? 240 : 72) * 636 / 574);
}

// The hook's answer decides what happens to the form. Close hides it and leaves the boxes alone;
// the other two keep it open and empty just the box they name, ready for a new condition within
// the results.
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

// Builds the form itself instead of calling f.open(), because the search hook has to record the
// entry it is given and return the end chosen by the row.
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
    // Stored in the fixture so that f.c() reaches the controls of this form; it must therefore
    // come before the first use of f.c().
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
    // No class was chosen, so the search gets an empty one and not the 正常 that the form shows for
    // a loan without a class; otherwise each search would be narrowed to that class.
    QCOMPARE(asked.first().fiveClass, QString());
    QCOMPARE(f.form->isVisible(), open);
    QCOMPARE(f.c().remarks->text(), remarks);
    // The typed 20120301 stays as it is in a search, not turned into the long form of a date.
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

// Creates a GUI application, which the form's windows and the focus checks need.
QTEST_MAIN(TestLoanForm)
#include "test_loan_form.moc"
