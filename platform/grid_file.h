#pragma once

#include "platform/grid_data.h"

#include <QByteArray>
#include <QString>

// The grid file (".grd", and the rate-table files without extension). The layout is described
// in docs/grid_file_format.md.
namespace grid_file {

constexpr quint32 kVersion = 1;
// Tables beyond these bounds are neither written nor read: a file that claims more is damaged
// or hostile, and the caps keep a reader's memory bounded.
constexpr qint64 kMaxCells = 20'000'000;
constexpr int kMaxRows = 20'000'000;
constexpr int kMaxColumns = 16'384;

bool fitsCaps(qint64 rows, qint64 columns);

// The whole file's bytes: header, then payload.
QByteArray encode(const GridData& grid);

// Decodes the bytes of a whole file into *grid; false with a short reason in *error, and *grid
// untouched, when the bytes are not a sound grid file this program can read.
bool decode(const QByteArray& bytes, GridData* grid, QString* error);

bool write(const QString& path, const GridData& grid, QString* error);
bool read(const QString& path, GridData* grid, QString* error);

} // namespace grid_file
