/*
 * Turns the raw arguments into a CommandLine that tells the caller what to do; nothing is printed
 * and the program is not ended here. argumentList builds the list, and parseCommandLine registers
 * the program's own options together with Qt's, parses once and settles on one outcome. A parse
 * error comes before help, help before version, and only a run carries the demo and data folder
 * choices.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// The options Qt's application objects read from the command line themselves; they take a value
// unless marked. Qt accepts each with one dash or two, and "-name=value".
struct QtOption
{
    const char* name;
    bool takesValue;
};

// An option absent from this table and from the program's own counts as unknown and makes the
// whole command line an error, even if Qt itself would accept it.
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"qmljsdebugger", true},   {"display", true},
    {"geometry", true},        {"style", true},
    {"stylesheet", true},      {"reverse", false},
    {"widgetcount", false},
};

void addQtOptions(QCommandLineParser& parser)
{
    for (const QtOption& qtOption : kQtOptions) {
        const QString name = QString::fromLatin1(qtOption.name);
        // An empty value name makes the option a plain flag. "-platform offscreen" therefore
        // consumes both arguments, while "-reverse" leaves the one after it alone.
        QCommandLineOption option(name, QString(), qtOption.takesValue ? name : QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// Qt's help text names the program only when an application object exists; name it as invoked.
QString usage(const QCommandLineParser& parser, const QString& program)
{
    QString text = parser.helpText();
    // Cuts the first line but keeps its newline, which then separates the replacement usage line
    // from the rest.
    text.remove(0, text.indexOf(QLatin1Char('\n')));
    return QStringLiteral("Usage: %1 [options]").arg(program) + text;
}

QString versionText()
{
    // The pieces are joined at compile time, so TALIBORN_VERSION must be a string literal.
    return QStringLiteral("taliborn " TALIBORN_VERSION "\n"
                          "Copyright (C) 2026 Taliborn 开发组\n"
                          "License GPLv3+: GNU GPL version 3 or later "
                          "<https://gnu.org/licenses/gpl.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n");
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Qt's own options are single words after one dash ("-platform"), not bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Taliborn keeps the ledger of the loans in a loan officer's charge.\n"
                       "Qt's own options, such as -platform and -style, are passed on to Qt."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and licence and exit."));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral(
            "Start on a demonstration ledger of its own, made on first use (in the "
            "folder \"demo\" of the per-user data folder unless --data-dir names one)."));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Keep everything the program keeps in DIR (overrides TALIBORN_DATA_DIR)."),
        QStringLiteral("DIR"));
    parser.addOptions({help, version, demo, dataDir});
    addQtOptions(parser);

    CommandLine commandLine;
    // The fallback keeps first() from being called on an empty list.
    const QString program = arguments.isEmpty() ? QStringLiteral("taliborn") : arguments.first();
    // parse() only reports failure, whereas process() would print a message and exit by itself.
    // Since it is tested first, "--help" together with an unknown option yields the error and not
    // the help.
    if (!parser.parse(arguments)) {
        commandLine.outcome = CommandLine::Outcome::Error;
        // Passing both texts to one arg() call substitutes them in a single pass, so a percent
        // sign followed by a digit in the program's name or the error text is not taken for a
        // placeholder. Only the file name is shown: "/usr/bin/taliborn" becomes "taliborn".
        commandLine.text = QStringLiteral("%1: %2 Try '%1 --help'.\n")
                               .arg(QFileInfo(program).fileName(), parser.errorText());
    } else if (parser.isSet(help)) {
        commandLine.outcome = CommandLine::Outcome::Help;
        commandLine.text = usage(parser, program);
    } else if (parser.isSet(version)) {
        commandLine.outcome = CommandLine::Outcome::Version;
        commandLine.text = versionText();
    } else {
        commandLine.demo = parser.isSet(demo);
        // Left unset when the option is absent, so the caller can tell that from an explicitly
        // empty "--data-dir=". When the option is repeated, value() gives the last one.
        if (parser.isSet(dataDir))
            commandLine.dataDir = parser.value(dataDir);
    }
    return commandLine;
}

QStringList argumentList(int argc, char** argv)
{
    QStringList arguments;
    // Starts at 0 because the parser takes the first entry for the program's name and does not
    // read it as an option.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}
