// Grid files as outside bytes: any file must be either refused, leaving the table as it was, or
// loaded; a loaded table must save and load back unchanged.
//
// Each input is tried twice: as the file's bytes, and resealed, that is with its payload under a
// fresh header and digest, so that mutations inside the payload reach the payload's reader
// instead of stopping at the digest.
#include "platform/grid_source.h"
#include "tests/support/grid_state.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int kHeaderSize = 52; // magic, version, payload length, SHA-256 of the payload

QString scratchPath(const char* name)
{
    return QDir::temp().filePath(
        QStringLiteral("taliborn_fuzz_grid_%1_%2").arg(::getpid()).arg(QLatin1String(name)));
}

// The input's payload (all of it unless it starts like a grid file) under a sound header.
QByteArray resealed(const QByteArray& input)
{
    const QByteArray magic("TLBGRID", 8);
    const QByteArray payload = input.startsWith(magic) ? input.mid(kHeaderSize) : input;
    QByteArray bytes = magic;
    char number[8];
    qToBigEndian<quint32>(1, number);
    bytes.append(number, 4);
    qToBigEndian<quint64>(quint64(payload.size()), number);
    bytes.append(number, 8);
    bytes.append(QCryptographicHash::hash(payload, QCryptographicHash::Sha256));
    bytes.append(payload);
    return bytes;
}

void check(const QByteArray& bytes)
{
    const QString path = scratchPath("in.grd");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(bytes);
    }

    GridSource grid;
    grid.newTable(2, 2);
    grid.setCellText(1, 1, QStringLiteral("原"));
    grid.merge(GridBlock{1, 1, 1, 2});
    const QString before = gridState(grid);
    QString error;
    if (!grid.load(path, &error)) {
        if (error.isEmpty() || gridState(grid) != before)
            std::abort();
        QFile::remove(path);
        return;
    }

    const QString loaded = gridState(grid);
    const QString again = scratchPath("again.grd");
    GridSource reloaded;
    if (!grid.save(again, &error) || !reloaded.load(again, &error) || gridState(reloaded) != loaded)
        std::abort();
    QFile::remove(path);
    QFile::remove(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    check(input);
    check(resealed(input));
    return 0;
}
