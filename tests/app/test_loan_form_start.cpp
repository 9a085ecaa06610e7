/*
 * Checks what startLoanForm decides for the modes new (6), modify (7), delete (8) and insert
 * (116): open the form, refresh instead, or do nothing. The tests build a ledger for the case, set
 * the session's current record and the store's position where they matter, and then look at the
 * result, the prompts shown and the form mode left in the session. Loans start at record 2, behind
 * the header record.
 */
#include "app/loan_form_start.h"
#include "data/ledger.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/session_fixture.h"

#include <QtTest>

// The checks before the loan form opens: the insert question, the displaced ledger and a ledger
// without loans.
class TestLoanFormStart : public QObject
{
    Q_OBJECT

private slots:
    void opensOnTheCurrentLoan_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("listMode");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("formMode");
        // The outcomes travel as plain int, so the enum needs no registration with Qt's meta-types
        // to serve in a data column.
        const int open = int(FormStart::Open);
        const int refresh = int(FormStart::RefreshOnly);
        const int nothing = int(FormStart::Nothing);
        QTest::newRow("new") << 6 << 0 << false << open << 6;
        QTest::newRow("modify") << 7 << 0 << false << open << 7;
        QTest::newRow("delete") << 8 << 0 << false << open << 8;
        QTest::newRow("insert, yes") << 116 << 0 << true << open << 116;
        QTest::newRow("insert, no") << 116 << 0 << false << nothing << 0;
        QTest::newRow("new, displaced") << 6 << 2 << false << refresh << 0;
        QTest::newRow("modify, displaced") << 7 << 2 << false << refresh << 0;
        // The question comes even when the ledger is displaced: after a yes the result is a
        // refresh, and the form mode stays 0.
        QTest::newRow("insert yes, displaced") << 116 << 2 << true << refresh << 0;
    }
    void opensOnTheCurrentLoan()
    {
        QFETCH(int, mode);
        QFETCH(int, listMode);
        QFETCH(bool, answerYes);
        QFETCH(int, expected);
        QFETCH(int, formMode);
        SessionFixture fixture;
        QVERIFY(ledger::openOrCreate(fixture.store, fixture.dir.path()));
        QVERIFY(addLoans(fixture.store, {{QStringLiteral("张三"), {}, 1, {}, {}},
                                         {QStringLiteral("李四"), {}, 2, {}, {}}}));
        // Session and store have to agree on the record, here 李四 as the second loan; the next test
        // shows that a mismatch opens no form for modify, delete or insert.
        fixture.session.currentRecord = 3;
        fixture.store.goTo(3);
        fixture.session.ListMode = listMode;
        // An answer is prepared just for the insert, the one mode here that asks.
        if (mode == 116)
            fixture.prompts.answerYesNo(answerYes ? YesNo::Yes : YesNo::No);

        QCOMPARE(int(startLoanForm(fixture.session, mode)), expected);
        QCOMPARE(fixture.session.FormMode, formMode);
        if (mode == 116)
            QCOMPARE(fixture.prompts.shownTexts(),
                     QStringList{QStringLiteral("当前客户是 李四 您想在此客户前面插入客户吗?")});
        // The new form is left out, so this test does not lay down where it leaves the ledger.
        if (expected == int(FormStart::Open) && mode != 6)
            QCOMPARE(fixture.store.recordNumber(), 3);
    }

    // The third reminder step leaves the ledger on the header record with the display cleared:
    // no form opens on a loan the officer does not see, and none on the header.
    void ledgerOffTheCurrentLoanOpensOnlyTheNewForm_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("currentRecord");
        QTest::newRow("on the header record") << 1 << 3;
        QTest::newRow("on another loan") << 2 << 3;
        // The store stands on a real loan here, but the ledger has three records and the session
        // points to 169.
        QTest::newRow("current record beyond the last loan") << 3 << 169;
    }
    void ledgerOffTheCurrentLoanOpensOnlyTheNewForm()
    {
        QFETCH(int, position);
        QFETCH(int, currentRecord);
        // Each mode gets a new fixture, as the prompts and the form mode left by the one before
        // would spoil the checks.
        for (const int mode : {7, 8, 116}) {
            SessionFixture fixture;
            QVERIFY(ledger::openOrCreate(fixture.store, fixture.dir.path()));
            QVERIFY(addLoans(fixture.store, {{QStringLiteral("张三"), {}, 1, {}, {}},
                                             {QStringLiteral("李四"), {}, 2, {}, {}}}));
            fixture.session.currentRecord = currentRecord;
            QVERIFY(fixture.store.goTo(position));
            QCOMPARE(startLoanForm(fixture.session, mode), FormStart::Nothing);
            // For mode 116 too this is the sole message, so the insert question is not asked when
            // no loan is selected.
            QCOMPARE(fixture.prompts.shownTexts(), QStringList{QStringLiteral("未选中客户")});
            QCOMPARE(fixture.session.FormMode, 0);
            // The refusal must not move the ledger to another record.
            QCOMPARE(fixture.store.recordNumber(), position);
            QCOMPARE(startLoanForm(fixture.session, 6), FormStart::Open);
        }
    }

    void ledgerWithoutLoansOpensOnlyTheNewForm()
    {
        SessionFixture fixture;
        QVERIFY(ledger::openOrCreate(fixture.store, fixture.dir.path()));
        // The ledger holds just its header record, and this case has a message of its own, apart
        // from 未选中客户.
        QCOMPARE(startLoanForm(fixture.session, 7), FormStart::Nothing);
        QCOMPARE(fixture.prompts.shownTexts(), QStringList{QStringLiteral("资料库中还没有贷户")});
        QCOMPARE(startLoanForm(fixture.session, 6), FormStart::Open);
    }
};

QTEST_MAIN(TestLoanFormStart)
#include "test_loan_form_start.moc"
