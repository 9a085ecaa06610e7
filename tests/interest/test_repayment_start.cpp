/*
 * Checks the decision taken before any repayment window opens: which window a command leads to,
 * which FormMode it sets and which messages it shows. Each row describes the position of the
 * ledger, the loan on display, the list mode, the mortgage mark and the scripted answer to the
 * question. The test builds a ledger with a header and two loans, puts it into that state and
 * calls startRepayment() once. Results are compared as values, so no window is opened.
 */
#include "data/ledger.h"
#include "interest/repayment_start.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/session_fixture.h"

#include <QTest>

using namespace ledger;

// Qt Test keeps column values in QVariant, so both types must be known to the meta-type system
// before addColumn() and QFETCH use them.
Q_DECLARE_METATYPE(RepaymentCommand)
Q_DECLARE_METATYPE(RepaymentStart)

class TestRepaymentStart : public QObject
{
    Q_OBJECT

private slots:
    void start_data();
    void start();
};

void TestRepaymentStart::start_data()
{
    QTest::addColumn<RepaymentCommand>("command");
    // 1 is the header record, 2 and 3 are the loans; 0 stands for before the first record and 4
    // for after the last.
    QTest::addColumn<int>("position"); // where the ledger stands
    QTest::addColumn<int>("currentRecord");
    QTest::addColumn<int>("listMode");
    // Written into record 2 whatever the position is.
    QTest::addColumn<bool>("mortgage");
    QTest::addColumn<QString>("answer"); // to the mortgage question, or empty
    QTest::addColumn<RepaymentStart>("expected");
    // 0 is the value expected where the command leaves FormMode alone, as in the refusals and in
    // most calculator rows.
    QTest::addColumn<int>("formMode");
    QTest::addColumn<QStringList>("messages");

    const QString noLoan = QStringLiteral("您还未选中还款客户");
    const QString question = QStringLiteral("此户为按揭贷款提前还贷请点 是，按月还款请点 否.");
    const auto P = RepaymentCommand::Principal;
    const auto I = RepaymentCommand::Interest;
    const auto C = RepaymentCommand::Collection;
    const auto open = RepaymentStart::OpenDialog;

    QTest::newRow("principal") << P << 2 << 2 << 0 << false << "" << open << 99 << QStringList();
    // Only the principal command asks the mortgage question; interest goes straight to the dialog.
    QTest::newRow("interest, even on a mortgage loan")
        << I << 2 << 2 << 0 << true << "" << open << 88 << QStringList();
    QTest::newRow("collection") << C << 3 << 3 << 0 << false << "" << open << 77 << QStringList();
    // A currentRecord of 0 means that no loan is on display, so standing on a valid loan is not
    // enough.
    QTest::newRow("no loan chosen yet")
        << I << 2 << 0 << 0 << false << "" << RepaymentStart::Nothing << 0 << QStringList{noLoan};
    QTest::newRow("ledger after its last record")
        << C << 4 << 3 << 0 << false << "" << RepaymentStart::Nothing << 0 << QStringList{noLoan};
    QTest::newRow("ledger before its first record")
        << P << 0 << 2 << 0 << false << "" << RepaymentStart::Nothing << 0 << QStringList{noLoan};
    // The third reminder step leaves the ledger on the header record with the display cleared.
    QTest::newRow("ledger on the header record")
        << P << 1 << 2 << 0 << false << "" << RepaymentStart::Nothing << 0 << QStringList{noLoan};
    // Both records are loans, but the ledger stands on 3 while 2 is displayed. The two must agree,
    // or the command would act on a loan the user does not see.
    QTest::newRow("ledger on another loan than the one shown")
        << C << 3 << 2 << 0 << false << "" << RepaymentStart::Nothing << 0 << QStringList{noLoan};
    // Position and displayed record agree here; the list mode alone leads to the refresh, without
    // a message.
    QTest::newRow("ledger displaced: refresh only")
        << I << 2 << 2 << 2 << false << "" << RepaymentStart::RefreshOnly << 0 << QStringList();
    const auto M = RepaymentCommand::Mortgage;
    const auto segment = RepaymentStart::OpenSegmentCalculator;
    const auto mortgageCalculator = RepaymentStart::OpenMortgageCalculator;
    QTest::newRow("mortgage, early repayment")
        << P << 2 << 2 << 0 << true << "yes" << segment << 0 << QStringList{question};
    QTest::newRow("mortgage, monthly instalment")
        << P << 2 << 2 << 0 << true << "no" << mortgageCalculator << 0 << QStringList{question};
    QTest::newRow("instalment of a mortgage loan")
        << M << 2 << 2 << 0 << true << "" << mortgageCalculator << 0 << QStringList();
    // The calculator opens all the same, but with FormMode 1131 and after a message that the loan
    // is no mortgage.
    QTest::newRow("instalment of another loan: a free calculator")
        << M << 2 << 2 << 0 << false << "" << mortgageCalculator << 1131
        << QStringList{QStringLiteral("当前客户非按揭贷款")};
    // The refresh takes precedence over the mortgage check, so the command does not reach the
    // calculator.
    QTest::newRow("instalment, ledger displaced: refresh only")
        << M << 2 << 2 << 2 << true << "" << RepaymentStart::RefreshOnly << 0 << QStringList();
    QTest::newRow("interest calculation")
        << RepaymentCommand::Compute << 3 << 3 << 0 << true << "" << segment << 0 << QStringList();
    QTest::newRow("interest calculation without a loan")
        << RepaymentCommand::Compute << 4 << 3 << 0 << false << "" << RepaymentStart::Nothing << 0
        << QStringList{noLoan};
}

void TestRepaymentStart::start()
{
    QFETCH(RepaymentCommand, command);
    QFETCH(int, position);
    QFETCH(int, currentRecord);
    QFETCH(int, listMode);
    QFETCH(bool, mortgage);
    QFETCH(QString, answer);
    SessionFixture f;
    QVERIFY(ledger::openOrCreate(f.store, f.dir.path()));
    QVERIFY(addLoans(
        f.store, {{QStringLiteral("甲"), {}, 1, {}, {}}, {QStringLiteral("乙"), {}, 2, {}, {}}}));
    QVERIFY(f.store.goTo(2));
    QVERIFY(f.store.write(按揭, mortgage ? QStringLiteral("是") : QStringLiteral("否")));
    // 0 and 4 are not records to go to. The ledger first goes to the nearest real one, 1 or 3, and
    // a single skip then carries it over the edge.
    QVERIFY(f.store.goTo(position == 0 ? 1 : qMin(position, 3)));
    if (position == 0)
        f.store.skip(-1);
    if (position == 4)
        f.store.skip(1);
    f.session.currentRecord = currentRecord;
    f.session.ListMode = listMode;
    // The answer is queued before the call, since the question is asked and answered within
    // startRepayment().
    if (!answer.isEmpty())
        f.prompts.answerYesNo(answer == QStringLiteral("yes") ? YesNo::Yes : YesNo::No);

    QTEST(startRepayment(f.session, command), "expected");
    QTEST(f.session.FormMode, "formMode");
    QTEST(f.prompts.shownTexts(), "messages");
    // The message about the missing loan has an empty title; other messages are not checked for
    // theirs.
    for (const ScriptedPrompts::Shown& shown : f.prompts.shown()) {
        if (shown.text == repaymentstarttexts::NoLoan)
            QCOMPARE(shown.title, QString());
    }
    // A queued answer that is left over would mean that the question was not asked.
    QCOMPARE(f.prompts.pendingAnswers(), 0);
}

QTEST_GUILESS_MAIN(TestRepaymentStart)
#include "test_repayment_start.moc"
