#pragma once

#include <QByteArray>
#include <QString>

// The sqlcipher command line, against which the benchmarks compare the record store.

// "PRAGMA key = '…';" with the ledger password, the first line of every script on a keyed table.
QByteArray sqlcipherKeyStatement();

// Runs the shell on file with script on its standard input and its output discarded. Returns the
// seconds from start to exit, or a negative value with error set when it failed or wrote to its
// error output.
double runSqlcipherShell(const QString& file, const QByteArray& script, QString* error);
