/*
 * Plays keystrokes into the year/month dialog and the range dialog and checks where the focus
 * goes, when the confirm button becomes the default and what the dialog returns. Each test puts a
 * query code into the session of a fresh fixture, ListMode for the first dialog and RangeMode for
 * the second, then builds the dialog on that session and shows it. Enter carries the focus from
 * box to box, and a further Enter on the confirm button accepts. The typed values are read after
 * acceptance, while the local dialog object still exists.
 */
#include "data/session.h"
#include "lists/ui/range_dialog.h"
#include "lists/ui/year_month_dialog.h"
#include "tests/support/session_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestQueryDialogs : public QObject
{
    Q_OBJECT

private slots:
    void yearCodeGoesFromYearToConfirm();
    void monthCodeGoesThroughMonthAndRefusesShortYear();
    void rangeWithSecondRowMovesThroughFourBoxes();
    void rangeLayoutByCode_data();
    void rangeLayoutByCode();
};

void TestQueryDialogs::yearCodeGoesFromYearToConfirm()
{
    SessionFixture f;
    f.session.ListMode = 123;
    YearMonthDialog dialog(f.session);
    // show() has to come before the visibility checks: isVisible() is false for a child of a
    // hidden window, so the two negated checks would pass without proving anything.
    dialog.show();
    QCOMPARE(dialog.size(), QSize(372, 130));
    QCOMPARE(dialog.promptLabel()->text(), QStringLiteral("请输入贷款发生年份(四位)"));
    QVERIFY(!dialog.monthBox()->isVisible());
    QVERIFY(!dialog.monthLabel()->isVisible());

    QTest::keyClicks(dialog.yearBox(), QStringLiteral("2012"));
    // keyClick() delivers to the widget it is given, whichever one has the focus, so the move of
    // the focus needs its own check.
    QTest::keyClick(dialog.yearBox(), Qt::Key_Return);
    QCOMPARE(dialog.focusWidget(), dialog.confirmButton());
    QVERIFY(dialog.confirmButton()->isDefault());
    QVERIFY(dialog.isVisible()); // the Enter that moved the focus did not confirm as well
    QTest::keyClick(dialog.confirmButton(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.year(), 2012);
}

void TestQueryDialogs::monthCodeGoesThroughMonthAndRefusesShortYear()
{
    SessionFixture f;
    f.session.ListMode = 6409;
    YearMonthDialog dialog(f.session);
    dialog.show();
    QCOMPARE(dialog.promptLabel()->text(), QStringLiteral("请输还款日期(年四位月两位)"));
    QVERIFY(dialog.monthBox()->isVisible());
    QVERIFY(dialog.monthLabel()->isVisible());

    QTest::keyClicks(dialog.yearBox(), QStringLiteral("12"));
    QTest::keyClick(dialog.yearBox(), Qt::Key_Return);
    // Two digits are enough to leave the year box; the length is judged only on confirming.
    QCOMPARE(dialog.focusWidget(), dialog.monthBox());
    QVERIFY(!dialog.confirmButton()->isDefault());
    QTest::keyClicks(dialog.monthBox(), QStringLiteral("3"));
    QTest::keyClick(dialog.monthBox(), Qt::Key_Return);
    QCOMPARE(dialog.focusWidget(), dialog.confirmButton());
    QVERIFY(dialog.confirmButton()->isDefault());

    QTest::keyClick(dialog.confirmButton(), Qt::Key_Return);
    // The refusal keeps the dialog open and puts the focus back into the year box. The month typed
    // before survives it, as month() returning 3 at the end shows.
    QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("年份请输入四位数字")});
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.focusWidget(), dialog.yearBox());

    dialog.yearBox()->setText(QStringLiteral("2012"));
    dialog.confirmButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.year(), 2012);
    QCOMPARE(dialog.month(), 3);
}

void TestQueryDialogs::rangeWithSecondRowMovesThroughFourBoxes()
{
    SessionFixture f;
    f.session.RangeMode = 66;
    RangeDialog dialog(f.session);
    dialog.show();
    QCOMPARE(dialog.size(), QSize(425, 224));
    QCOMPARE(dialog.promptLabel()->text(), QStringLiteral("请输入欲查借款日期区间"));
    QCOMPARE(dialog.secondRowLabel()->text(), QStringLiteral("并且请输入欲查贷款金额区间数"));
    QVERIFY(dialog.secondRowLabel()->isVisible());
    QVERIFY(dialog.box(3)->isVisible() && dialog.box(4)->isVisible());
    // With two rows the labels stand between them: box 1 ends above 65 and box 3 begins below it.
    QCOMPARE(dialog.fromLabel()->y(), 65);
    QCOMPARE(dialog.toLabel()->y(), 65);
    QVERIFY(dialog.box(1)->geometry().bottom() < 65);
    QVERIFY(dialog.box(3)->y() > 65);

    // Enter in an empty box stays there.
    QTest::keyClick(dialog.box(1), Qt::Key_Return);
    QCOMPARE(dialog.focusWidget(), dialog.box(1));
    const QStringList typed = {QStringLiteral("20120101"), QStringLiteral("20121231"),
                               QStringLiteral("1000"), QStringLiteral("5000")};
    // Boxes count from 1 and the list from 0. The button must not become the default early: after
    // "1000" and Enter in box 3 it is still not, after "5000" and Enter in box 4 it is.
    for (int number = 1; number <= 4; ++number) {
        QTest::keyClicks(dialog.box(number), typed.at(number - 1));
        QTest::keyClick(dialog.box(number), Qt::Key_Return);
        QCOMPARE(dialog.confirmButton()->isDefault(), number == 4);
    }
    QCOMPARE(dialog.focusWidget(), dialog.confirmButton());
    QVERIFY(dialog.isVisible());
    QTest::keyClick(dialog.confirmButton(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const rangequeries::Boxes boxes = dialog.boxes();
    // The boxes come back as typed, dates and amounts alike as plain text. The extra parentheses
    // stop the macro from splitting the braced list at its commas.
    QCOMPARE((QStringList{boxes.from, boxes.to, boxes.secondFrom, boxes.secondTo}), typed);
}

void TestQueryDialogs::rangeLayoutByCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("hint");
    QTest::addColumn<QString>("fromLabel");
    QTest::addColumn<QString>("toLabel");
    QTest::newRow("balance") << 88 << false << QStringLiteral("起") << QStringLiteral("止(含)");
    QTest::newRow("loan date") << 99 << true << QStringLiteral("起") << QStringLiteral("止(含)");
    QTest::newRow("term") << 1999 << false << QStringLiteral("下限天数")
                          << QStringLiteral("上限天数(含)");
}

void TestQueryDialogs::rangeLayoutByCode()
{
    QFETCH(int, code);
    QFETCH(bool, hint);
    QFETCH(QString, fromLabel);
    QFETCH(QString, toLabel);
    SessionFixture f;
    f.session.RangeMode = code;
    RangeDialog dialog(f.session);
    dialog.show();
    QCOMPARE(dialog.hintLabel()->isVisible(), hint);
    QCOMPARE(dialog.fromLabel()->text(), fromLabel);
    QCOMPARE(dialog.toLabel()->text(), toLabel);
    QVERIFY(!dialog.secondRowLabel()->isVisible());
    QVERIFY(!dialog.box(3)->isVisible());
    // A single row has its labels level with box 1, unlike the two-row layout of code 66.
    QCOMPARE(dialog.fromLabel()->y(), dialog.box(1)->y());

    // Without a second row the second box leads to "确定".
    QTest::keyClicks(dialog.box(1), QStringLiteral("1"));
    QTest::keyClick(dialog.box(1), Qt::Key_Return);
    QTest::keyClicks(dialog.box(2), QStringLiteral("2"));
    QTest::keyClick(dialog.box(2), Qt::Key_Return);
    QCOMPARE(dialog.focusWidget(), dialog.confirmButton());
    QVERIFY(dialog.confirmButton()->isDefault());
}

QTEST_MAIN(TestQueryDialogs)
#include "test_query_dialogs.moc"
