// make_synthetic_ledger DIR N [SEED]: writes a synthetic ledger of N loans and its village list
// into DIR (see synthetic_ledger.h). Refuses a directory that already holds a ledger.

#include "synthetic/synthetic_ledger.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

bool readCount(const QString& text, qint64 limit, qint64& value)
{
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok && value >= 0 && value <= limit;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    qint64 loans = 0;
    qint64 seed = 1;
    if (args.size() < 3 || args.size() > 4 || !readCount(args.at(2), 10000000, loans) ||
        (args.size() == 4 && !readCount(args.at(3), 0xFFFFFFFFLL, seed))) {
        err << "usage: make_synthetic_ledger DIR N [SEED]\n"
               "  N: loans to write (0 to 10000000); SEED: 0 to 4294967295, default 1\n";
        return 2;
    }
    QString error;
    if (!writeSyntheticLedger(args.at(1), int(loans), quint32(seed), &error)) {
        err << error << '\n';
        return 1;
    }
    QTextStream(stdout) << loans << " loans written to " << args.at(1) << '\n';
    return 0;
}
