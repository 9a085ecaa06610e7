#include "platform/calculator_launcher.h"

#include <QTest>

class TestCalculatorLauncher : public QObject
{
    Q_OBJECT

private slots:
    // The starter fails for the first `failures` programs of the list.
    void triesTheListInOrderUntilOneStarts_data()
    {
        QTest::addColumn<int>("failures");
        QTest::newRow("first starts") << 0;
        QTest::newRow("first fails, second starts") << 1;
        QTest::newRow("only the last starts") << int(calculatorPrograms().size()) - 1;
        QTest::newRow("none starts") << int(calculatorPrograms().size());
    }

    void triesTheListInOrderUntilOneStarts()
    {
        QFETCH(int, failures);
        QStringList tried;
        const QString started = startCalculator([&](const QString& program) {
            tried << program;
            // The program is already in the list when the sizes are compared: with `failures` 1
            // the first call gives 1 > 1, a failure, and the second 2 > 1, a start.
            return tried.size() > failures;
        });

        const QStringList& programs = calculatorPrograms();
        // When no program starts, the tries end with the list, not one past it.
        const int expectedTries = std::min(failures + 1, int(programs.size()));
        QCOMPARE(tried, programs.mid(0, expectedTries));
        QCOMPARE(started, failures < programs.size() ? programs.at(failures) : QString());
    }

    void aProgramThatIsNowhereDoesNotStart()
    {
        QVERIFY(!startDetachedProgram(QStringLiteral("taliborn-no-such-calculator")));
    }
};

QTEST_GUILESS_MAIN(TestCalculatorLauncher)
#include "test_calculator_launcher.moc"
