#pragma once

#include <QByteArray>
#include <QString>

namespace benchmark {
class State;
}

// The sqlcipher command line, against which the benchmarks compare the record store.

// "PRAGMA key = '…';" with the ledger password, the first line of every script on a keyed table.
QByteArray sqlcipherKeyStatement();

// A condition on tb_records true for the records from record 2 (the first loan) on: those whose
// order key is at least the second one, tested row by row as the record store does.
QByteArray fromSecondRecord();

// Runs the shell on file with script on its standard input and its output discarded. Returns the
// seconds from start to exit, or a negative value with error set when it failed or wrote to its
// error output.
double runSqlcipherShell(const QString& file, const QByteArray& script, QString* error);

// Times the shell running script on a fresh copy of file at work in every iteration of state (the
// copy is made outside the timed span and removed afterwards). Returns the mean seconds of one
// run, or a negative value after skipping state with the error.
double timeSqlcipherShellOnCopies(benchmark::State& state, const QString& file, const QString& work,
                                  const QByteArray& script);
