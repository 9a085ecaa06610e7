// What the loan form derives while the officer types: the dates that follow from the loan and
// due dates, the account number, a name distinct from the ledger's, the anniversary warning.
#include "data/ledger.h"
#include "loans/loan_form_rules.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/session_fixture.h"

#include <QTest>

// Checks the rules behind the form without any widget: the functions take the text of a box and
// return the text, number or answer the form needs. The date, account and anniversary rules depend
// on their arguments alone, while distinctName() also needs a session with an open ledger, and its
// tests build one for themselves.
class TestLoanFormRules : public QObject
{
    Q_OBJECT

private slots:
    // One typed date goes through three rules: the day before, two years on and six months on.
    // Where the target month is too short the last day of that month is taken, so 29 February 2008
    // gives 28 February 2010, and 31 August 2008 gives 28 February 2009.
    void derivedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("settledTo");
        QTest::addColumn<QString>("limitation");
        QTest::addColumn<QString>("guarantee");

        QTest::addRow("eight digits")
            << QStringLiteral("20080808") << QStringLiteral("2008年8月7日")
            << QStringLiteral("2010年8月8日") << QStringLiteral("2009年2月8日");
        QTest::addRow("end of January")
            << QStringLiteral("2009年1月31日") << QStringLiteral("2009年1月30日")
            << QStringLiteral("2011年1月31日") << QStringLiteral("2009年7月31日");
        QTest::addRow("first of the year")
            << QStringLiteral("2009-1-1") << QStringLiteral("2008年12月31日")
            << QStringLiteral("2011年1月1日") << QStringLiteral("2009年7月1日");
        QTest::addRow("leap day") << QStringLiteral("2008/2/29") << QStringLiteral("2008年2月28日")
                                  << QStringLiteral("2010年2月28日")
                                  << QStringLiteral("2008年8月29日");
        QTest::addRow("31 August: February is shorter")
            << QStringLiteral("2008.8.31") << QStringLiteral("2008年8月30日")
            << QStringLiteral("2010年8月31日") << QStringLiteral("2009年2月28日");
        QTest::addRow("day after the first of March")
            << QStringLiteral("2012年3月1日") << QStringLiteral("2012年2月29日")
            << QStringLiteral("2014年3月1日") << QStringLiteral("2012年9月1日");
        QTest::addRow("empty box") << QString() << QString() << QString() << QString();
        // A day that does not exist is not rolled over into March; like an empty box, it gives
        // empty results.
        QTest::addRow("no such date")
            << QStringLiteral("2009年2月30日") << QString() << QString() << QString();
        QTest::addRow("not a date")
            << QStringLiteral("明天") << QString() << QString() << QString();
    }

    void derivedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, settledTo);
        QFETCH(QString, limitation);
        QFETCH(QString, guarantee);

        QCOMPARE(loanform::settledToFor(typed), settledTo);
        QCOMPARE(loanform::limitationFor(typed), limitation);
        QCOMPARE(loanform::guaranteeFor(typed), guarantee);
    }

    // Readable dates come out in the display form, and a time after the date is kept.
    void normalizedDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");

        QTest::addRow("eight digits")
            << QStringLiteral("20080808") << QStringLiteral("2008年8月8日");
        QTest::addRow("display form stays")
            << QStringLiteral("2008年8月8日") << QStringLiteral("2008年8月8日");
        QTest::addRow("with a time")
            << QStringLiteral("2014年3月5日9时30分") << QStringLiteral("2014年3月5日9时30分");
        QTest::addRow("empty stays empty") << QString() << QString();
        // Month 13 cannot be read. Unlike the derived dates, which come out empty for such input,
        // the result here is 100年1月1日, so a caller can tell unreadable text from an empty box.
        QTest::addRow("unreadable becomes the empty date")
            << QStringLiteral("2009年13月1日") << QStringLiteral("100年1月1日");
    }

    void normalizedDate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(loanform::normalizedDate(typed), shown);
    }

    // The number is subject * 10000 + records, for subjects above 100000. An empty string in the
    // account column stands for no result at all, meaning that the box keeps what was typed.
    void accountNumber_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("account");

        QTest::addRow("subject code and 45 records")
            << QStringLiteral("123000") << 45 << QStringLiteral("1230000045");
        QTest::addRow("just above the limit")
            << QStringLiteral("100001") << 1 << QStringLiteral("1000010001");
        // The count is added, not appended as digits, so from 10000 records on it carries into the
        // subject part: 9999990000 + 123456 = 10000113456.
        QTest::addRow("largest subject code, many records")
            << QStringLiteral("999999") << 123456 << QStringLiteral("10000113456");
        QTest::addRow("full-width digits")
            << QStringLiteral("１２３０００") << 2 << QStringLiteral("1230000002");
        QTest::addRow("100000 stays as typed") << QStringLiteral("100000") << 45 << QString();
        QTest::addRow("short code stays as typed") << QStringLiteral("1230") << 45 << QString();
        QTest::addRow("empty stays") << QString() << 45 << QString();
    }

    void accountNumber()
    {
        QFETCH(QString, subject);
        QFETCH(int, records);
        QFETCH(QString, account);
        const auto result = loanform::accountNumberFor(subject, records);
        QCOMPARE(result.has_value(), !account.isEmpty());
        // Rows without a number have nothing to compare further, and dereferencing an empty
        // optional would be undefined.
        if (result)
            QCOMPARE(*result, account);
    }

    // The proposed column lists the name quoted in each message, which is the name that was found
    // and not the one suggested: for 张三 the message quotes 张三 and the result is 张三1.
    void distinctName_data()
    {
        QTest::addColumn<QStringList>("ledgerNames");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("proposed"); // the text in each message shown

        const QString zhang = QStringLiteral("张三");
        const QString zhang1 = QStringLiteral("张三1");
        const QString li = QStringLiteral("李四");
        QTest::addRow("new name") << QStringList{li} << zhang << zhang << QStringList();
        QTest::addRow("name present once")
            << QStringList{li, zhang} << zhang << zhang1 << QStringList{zhang};
        // The pass meets 张三 and changes the name to 张三1, then meets 张三1 in the third loan and
        // changes it to 张三11. Two names were found, hence two messages.
        QTest::addRow("张三1 later in the ledger than 张三")
            << QStringList{zhang, li, zhang1} << zhang << QStringLiteral("张三11")
            << QStringList{zhang, zhang1};
        QTest::addRow("张三1 before 张三: one pass, one proposal")
            << QStringList{zhang1, zhang} << zhang << zhang1 << QStringList{zhang};
        QTest::addRow("exact names only")
            << QStringList{QStringLiteral("张三丰"), QStringLiteral("张")} << zhang << zhang
            << QStringList();
        // The ledger holds a loan with an empty name here, so a lookup would find a match and
        // propose a name; the empty result shows that none took place.
        QTest::addRow("empty name is not looked up")
            << QStringList{QString(), li} << QString() << QString() << QStringList();
    }

    void distinctName()
    {
        QFETCH(QStringList, ledgerNames);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(QStringList, proposed);

        SessionFixture f;
        QVERIFY(ledger::openOrCreate(f.store, f.dir.path()));
        QVector<Loan> loans;
        for (const QString& name : ledgerNames)
            loans.append({name, {}, 0, {}, {}});
        QVERIFY(addLoans(f.store, loans));
        // Record 1 is the header, so this is the first loan. The search must come back to it,
        // which the last check of the test confirms.
        f.store.goTo(2);

        QCOMPARE(loanform::distinctName(f.session, typed), result);
        QStringList expected;
        for (const QString& text : proposed)
            expected.append(QStringLiteral("资料库中已经有“") + text +
                            QStringLiteral("”贷户名称建议填写为:“") + text +
                            QStringLiteral("1”或“") + text + QStringLiteral("2...”"));
        QCOMPARE(f.prompts.shownTexts(), expected);
        QCOMPARE(f.store.recordNumber(), 2);
    }

    void distinctNameKeepsThePositionAfterTheLast()
    {
        SessionFixture f;
        QVERIFY(ledger::openOrCreate(f.store, f.dir.path()));
        QVERIFY(addLoans(f.store, {{QStringLiteral("张三"), {}, 0, {}, {}}}));
        f.store.goTo(2);
        // The ledger has the header and one loan, so one step from record 2 leads past the end. No
        // record is current there, and the search has to restore that state too instead of
        // stopping on a loan.
        f.store.skip();
        QVERIFY(f.store.isAfterLast());
        QCOMPARE(loanform::distinctName(f.session, QStringLiteral("张三")),
                 QStringLiteral("张三1"));
        QVERIFY(f.store.isAfterLast());
    }

    // The rule asks for the same month and day and leaves the year open, so a due date equal to
    // the loan date passes. Without two readable dates there is nothing to compare and no warning.
    void anniversary_data()
    {
        QTest::addColumn<QString>("loanDate");
        QTest::addColumn<QString>("dueDate");
        QTest::addColumn<bool>("warn");

        QTest::addRow("one day later")
            << QStringLiteral("20080808") << QStringLiteral("20090809") << true;
        QTest::addRow("one month later")
            << QStringLiteral("20080808") << QStringLiteral("20090908") << true;
        QTest::addRow("same day and month")
            << QStringLiteral("2008年8月8日") << QStringLiteral("2011年8月8日") << false;
        QTest::addRow("same day, the same year")
            << QStringLiteral("20080808") << QStringLiteral("20080808") << false;
        // No allowance is made for leap years: 29 and 28 differ, so this warns, even though the
        // limitation rule itself moves 29 February to the 28th in a common year.
        QTest::addRow("leap day to 28 February")
            << QStringLiteral("20080229") << QStringLiteral("20090228") << true;
        QTest::addRow("no loan date") << QString() << QStringLiteral("20090809") << false;
        QTest::addRow("unreadable due date")
            << QStringLiteral("20080808") << QStringLiteral("2009年8月") << false;
    }

    void anniversary()
    {
        QFETCH(QString, loanDate);
        QFETCH(QString, dueDate);
        QFETCH(bool, warn);
        QCOMPARE(loanform::dueDateOffAnniversary(loanDate, dueDate), warn);
    }
};

// No widgets are used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestLoanFormRules)
#include "test_loan_form_rules.moc"
