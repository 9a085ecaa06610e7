#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the program's command line asks for. Read before any window or display is needed, so that
// --help, --version and a mistyped option work in a terminal without one.
struct CommandLine
{
    enum class Outcome
    {
        Run,     // start the program
        Help,    // print `text` (the usage) on standard output and exit 0
        Version, // print `text` (the version and licence) on standard output and exit 0
        Error    // print `text` (one line) on standard error and exit 2
    };

    Outcome outcome = Outcome::Run;
    bool demo = false;              // --demo
    std::optional<QString> dataDir; // --data-dir DIR or --data-dir=DIR, when given (may be empty)
    QString text;                   // ends in a newline when not empty
};

// Reads the arguments (the program's name first). Qt's own options (-platform, -style, ...) are
// accepted and left for the application object, which takes them from the same arguments.
CommandLine parseCommandLine(const QStringList& arguments);

// The arguments as the system passed them, without needing a QCoreApplication.
QStringList argumentList(int argc, char** argv);
