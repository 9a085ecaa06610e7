/*
 * Runs parseCommandLine over a table of argument lists and compares the whole result: outcome,
 * demo switch, data directory and text to print. Each row of parses_data() is one run of parses().
 * Beyond the row's own values, parses() holds every result to two rules: text is present exactly
 * when the program is not to run, and an error is a single line.
 */
#include "app/command_line.h"

#include <QTest>

// QtTest keeps table values by their metatype, so the enum needs one to serve as a column.
Q_DECLARE_METATYPE(CommandLine::Outcome)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
};

void TestCommandLine::parses_data()
{
    using Outcome = CommandLine::Outcome;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<bool>("dataDirGiven");
    QTest::addColumn<QString>("dataDir");
    QTest::addColumn<QString>("textHolds"); // a piece of the text printed, when any

    const QString program = QStringLiteral("/usr/bin/taliborn");
    // Puts the program path first, as in argv. The usage text repeats this full path, while error
    // messages start with the bare name.
    const auto args = [&](QStringList rest) { return QStringList{program} + rest; };
    const QString dir = QStringLiteral("/data/贷款");
    // As expected text this matches anything, because contains() is true for an empty string; Run
    // rows are still held to an empty text by parses().
    const QString none;

    QTest::newRow("nothing") << args({}) << Outcome::Run << false << false << none << none;
    QTest::newRow("demo") << args({QStringLiteral("--demo")}) << Outcome::Run << true << false
                          << none << none;
    QTest::newRow("data dir, separate value") << args({QStringLiteral("--data-dir"), dir})
                                              << Outcome::Run << false << true << dir << none;
    QTest::newRow("data dir, joined value, with demo")
        << args({QStringLiteral("--demo"), QStringLiteral("--data-dir=/d")}) << Outcome::Run << true
        << true << QStringLiteral("/d") << none;
    QTest::newRow("data dir given twice: the last counts")
        << args({QStringLiteral("--data-dir=/a"), QStringLiteral("--data-dir=/b")}) << Outcome::Run
        << false << true << QStringLiteral("/b") << none;
    // The option counts as given even with nothing after the equals sign, so the result can be
    // told apart from a missing option.
    QTest::newRow("data dir empty: the choice of folder reports it")
        << args({QStringLiteral("--data-dir=")}) << Outcome::Run << false << true << QString()
        << none;
    // Covers a separate value, a joined value and a bare switch. None may be reported as unknown,
    // and --demo after them must still be seen.
    QTest::newRow("Qt's own options are left to Qt")
        << args({QStringLiteral("-platform"), QStringLiteral("offscreen"),
                 QStringLiteral("-style=fusion"), QStringLiteral("-reverse"),
                 QStringLiteral("--demo")})
        << Outcome::Run << true << false << none << none;

    QTest::newRow("help") << args({QStringLiteral("--help")}) << Outcome::Help << false << false
                          << none << QStringLiteral("Usage: /usr/bin/taliborn [options]\n");
    QTest::newRow("help lists --data-dir") << args({QStringLiteral("-h")}) << Outcome::Help << false
                                           << false << none << QStringLiteral("--data-dir <DIR>");
    // Help wins over --demo, and the result then reports demo as false.
    QTest::newRow("help lists --demo")
        << args({QStringLiteral("--demo"), QStringLiteral("-h")}) << Outcome::Help << false << false
        << none << QStringLiteral("  --demo ");
    QTest::newRow("version") << args({QStringLiteral("--version")}) << Outcome::Version << false
                             << false << none << QStringLiteral("GNU GPL version 3 or later");

    // A valid --demo before the bad option is not reported either: an error leaves the other
    // fields at their defaults.
    QTest::newRow("unknown option")
        << args({QStringLiteral("--demo"), QStringLiteral("--bogus")}) << Outcome::Error << false
        << false << none << QStringLiteral("taliborn: Unknown option 'bogus'.");
    QTest::newRow("data dir without its value")
        << args({QStringLiteral("--data-dir")}) << Outcome::Error << false << false << none
        << QStringLiteral("taliborn: Missing value after '--data-dir'.");
    // Only the option's name is required here, which leaves the rest of the message's wording
    // open.
    QTest::newRow("a value after a switch") << args({QStringLiteral("--demo=1")}) << Outcome::Error
                                            << false << false << none << QStringLiteral("'--demo'");
}

void TestCommandLine::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Outcome, outcome);
    QFETCH(bool, demo);
    QFETCH(bool, dataDirGiven);
    QFETCH(QString, dataDir);
    QFETCH(QString, textHolds);

    const CommandLine commandLine = parseCommandLine(arguments);
    QCOMPARE(commandLine.outcome, outcome);
    QCOMPARE(commandLine.demo, demo);
    QCOMPARE(commandLine.dataDir.has_value(), dataDirGiven);
    // Dereferencing an empty optional is undefined, so the value is compared only when one is
    // expected.
    if (dataDirGiven)
        QCOMPARE(*commandLine.dataDir, dataDir);
    QVERIFY2(commandLine.text.contains(textHolds), qPrintable(commandLine.text));
    // Checks both directions: Run prints nothing, and Help, Version and Error must each have
    // something to print.
    QCOMPARE(commandLine.text.isEmpty(), outcome == CommandLine::Outcome::Run);
    if (outcome == CommandLine::Outcome::Error) {
        QVERIFY(commandLine.text.endsWith(QLatin1Char('\n')));
        // With the newline at the end already checked, a count of one rules out a second line.
        QCOMPARE(commandLine.text.count(QLatin1Char('\n')), 1);
    }
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
