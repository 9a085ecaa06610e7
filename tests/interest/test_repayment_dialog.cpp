/*
 * Drives the repayment dialog through its boxes and buttons and checks what it shows, posts and
 * leaves behind in the session. Each test builds its own fixture with a one-loan ledger, then sets
 * FormMode and any handed-over amounts before constructing the dialog, because the dialog is built
 * from them. The tests that post go on to the outcome and the prompts, and the longest also reads
 * back record 2 and the journal file. No state passes from one test to the next.
 */
#include "data/ledger.h"
#include "data/values.h"
#include "interest/ui/repayment_dialog.h"
#include "platform/gbk.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/recording_receipt_printer.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace ledger;

namespace {

// One loan, 王五, owing 5000 yuan, current at record 2.
struct DialogFixture : SessionFixture
{
    // The loan is record 2 because record 1 of the ledger is the header. The steps are chained
    // with && so that modify() runs only when the ledger really stands on the loan.
    DialogFixture()
    {
        const bool ok =
            ledger::openOrCreate(store, dir.path()) &&
            addLoans(store, {{QStringLiteral("王五"), QStringLiteral("李庄"), 1, {}, {}}}) &&
            store.goTo(2) && store.modify({{金, 5000.0}, {时, addDays(clock.now(), 100)}});
        // qFatal ends the whole run. A QVERIFY here would merely return from the constructor and
        // let the test go on with a half-built ledger.
        if (!ok)
            qFatal("dialog fixture: %s", qPrintable(store.lastError()));
    }
};

// The keys are added to what the box already holds, so the box must be empty if the text is to
// stand alone.
void typeAndEnter(QWidget* box, const QString& text)
{
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class TestRepaymentDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first and then runs the slot of the same name once
    // for each row, with a new fixture each time.
    void openingByMode_data();
    void openingByMode();
    void enterChainPosts();
    void refusalKeepsTheDialogOpen();
    void handOverFromTheCalculators();
};

void TestRepaymentDialog::openingByMode_data()
{
    QTest::addColumn<int>("formMode");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("focusedBox"); // 0 principal, 1 interest, 2 collection

    QTest::newRow("principal") << 99 << "王五开始还款喽" << 0;
    QTest::newRow("interest") << 88 << "王五开始结息喽" << 1;
    QTest::newRow("collection") << 77 << "你真的去催过王五吗?" << 2;
    // 9991 gives the same heading and focus as 99; the difference lies in the amounts filled in,
    // which handOverFromTheCalculators() checks.
    QTest::newRow("from the segment calculator") << 9991 << "王五开始还款喽" << 0;
}

void TestRepaymentDialog::openingByMode()
{
    QFETCH(int, formMode);
    QFETCH(int, focusedBox);
    DialogFixture f;
    f.session.FormMode = formMode;
    RepaymentDialog dialog(f.session, nullptr);
    dialog.show();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus check below depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    QTEST(dialog.heading()->text(), "heading");
    QCOMPARE(dialog.windowTitle(), QString());
    const QList<QLineEdit*> boxes = {dialog.principalBox(), dialog.interestBox(),
                                     dialog.collectionBox()};
    QCOMPARE(QApplication::focusWidget(), boxes.at(focusedBox));
    QCOMPARE(dialog.size(), QSize(585, 446));
}

void TestRepaymentDialog::enterChainPosts()
{
    DialogFixture f;
    f.session.FormMode = 99;
    // Mode 99 does not fill these amounts into the boxes: the typed 1000 and 45.5 reach the
    // journal unmixed. They are set to show that they are zero again once the posting is done.
    f.session.handOver.segmentPrincipal = 12.0;
    f.session.handOver.segmentInterest = 3.0;
    RepaymentDialog dialog(f.session, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    typeAndEnter(dialog.principalBox(), QStringLiteral("1000"));
    QCOMPARE(QApplication::focusWidget(), dialog.interestBox());
    typeAndEnter(dialog.interestBox(), QStringLiteral("45.5"));
    QCOMPARE(QApplication::focusWidget(), dialog.collectionBox());
    // Enter on an empty collection box still moves on, so a repayment needs no entry there.
    QTest::keyClick(dialog.collectionBox(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dialog.settledToBox());
    QVERIFY(dialog.isVisible());
    QVERIFY(f.prompts.shown().isEmpty()); // nothing posted before the last Enter
    // Eight digits without separators are accepted as a date: 20120305 is stored as 5 March 2012.
    typeAndEnter(dialog.settledToBox(), QStringLiteral("20120305"));

    QCOMPARE(dialog.outcome(), std::optional<PostingOutcome>(PostingOutcome::MoneyPosted));
    QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("记账结束")});
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Returns to the loan before reading, so the checks do not depend on where the posting left
    // the ledger. The principal is 5000 - 1000 = 4000.
    f.store.goTo(2);
    QCOMPARE(f.store.number(金), 4000.0);
    QCOMPARE(f.store.number(息), 45.5);
    QCOMPARE(f.store.dateTime(止), naiveTime(2012, 3, 5));
    // The fixture put this field 100 days after the clock's time, so a value in 2014 can only come
    // from the posting.
    QCOMPARE(f.store.dateTime(时), naiveTime(2014, 3, 5, 9));
    // Interest stands before principal although the principal was typed first, and the name is
    // written once for both.
    QCOMPARE(gbk::decode(readBytes(f.path(filenames::Journal))),
             QStringLiteral("\r\n2012年3月5日王五还利息45.5元; 还本金1000元"));
    QCOMPARE(f.session.handOver.segmentPrincipal, 0.0);
    QCOMPARE(f.session.handOver.segmentInterest, 0.0);
}

void TestRepaymentDialog::refusalKeepsTheDialogOpen()
{
    DialogFixture f;
    f.session.FormMode = 88;
    RepaymentDialog dialog(f.session, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    // Interest is entered without a settled-to date, which is the combination the dialog refuses.
    QTest::keyClicks(dialog.interestBox(), QStringLiteral("80"));
    QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);

    QCOMPARE(dialog.outcome(), std::optional<PostingOutcome>(PostingOutcome::Refused));
    QCOMPARE(f.prompts.shownTexts(),
             QStringList{QStringLiteral("该户已付利息，请输入利息结止日期")});
    QVERIFY(dialog.isVisible());

    // The 80 is still in its box after the refusal, so adding the date is enough for the second
    // attempt. Dots and a month without a leading zero are accepted too.
    QTest::keyClicks(dialog.settledToBox(), QStringLiteral("2012.3.1"));
    QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
    QCOMPARE(dialog.outcome(), std::optional<PostingOutcome>(PostingOutcome::MoneyPosted));
    QVERIFY(!dialog.isVisible());
}

void TestRepaymentDialog::handOverFromTheCalculators()
{
    DialogFixture f;
    f.session.FormMode = 9991;
    f.session.handOver.segmentPrincipal = 2000.0;
    f.session.handOver.segmentInterest = 123.456;
    f.session.handOver.segmentSettledTo = naiveTime(2012, 2, 20, 15);
    f.session.handOver.mortgagePrincipal = 7.0;
    {
        // The dialog is not shown here: construction alone fills the boxes. 123.456 becomes
        // 123.46, and the 15:00 is dropped from the date.
        RepaymentDialog dialog(f.session, nullptr);
        QCOMPARE(dialog.principalBox()->text(), QStringLiteral("2000"));
        QCOMPARE(dialog.interestBox()->text(), QStringLiteral("123.46"));
        QCOMPARE(dialog.settledToBox()->text(), QStringLiteral("2012年2月20日"));
        // Opening with the segment amounts also clears the leftover mortgage principal of 7, so a
        // later dialog cannot pick it up.
        QCOMPARE(f.session.handOver.mortgagePrincipal, 0.0);
    }

    // This mode reads the mortgage fields instead, and its date arrives as finished text, not as a
    // time.
    f.session.FormMode = 9291;
    f.session.handOver.mortgagePrincipal = 0.0;
    f.session.handOver.mortgageInterest = 21.25;
    f.session.handOver.mortgageDateText = QStringLiteral("2012年3月1日");
    RepaymentDialog dialog(f.session, nullptr);
    QCOMPARE(dialog.principalBox()->text(), QString()); // not above zero: left empty
    QCOMPARE(dialog.interestBox()->text(), QStringLiteral("21.25"));
    QCOMPARE(dialog.settledToBox()->text(), QStringLiteral("2012年3月1日"));
    QCOMPARE(dialog.collectionBox()->text(), QString());
    // The amount is taken over once: building the dialog sets it back to zero.
    QCOMPARE(f.session.handOver.mortgageInterest, 0.0);
}

// QTEST_MAIN creates the QApplication that widgets need. The .moc include follows because a
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestRepaymentDialog)
#include "test_repayment_dialog.moc"
