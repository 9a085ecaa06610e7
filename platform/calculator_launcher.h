#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Starts the named program with no arguments, detached from this one; true when it started.
using ProgramStarter = std::function<bool(const QString& program)>;

// The desktop calculators tried, in order: those of the common desktops first (GNOME, KDE, the
// GTK desktops, MATE), then a general one, and last the plain X calculator that almost every
// system carries. Each is a program name looked up in PATH.
const QStringList& calculatorPrograms();

// Starts the first calculator of calculatorPrograms() that the starter manages to start and
// returns its name; an empty string when none started. Not finding one is no error for the
// officer: the command then simply does nothing.
QString startCalculator(const ProgramStarter& start);

// The starter of the running program: QProcess::startDetached, without a shell.
bool startDetachedProgram(const QString& program);
