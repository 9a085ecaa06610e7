#pragma once

#include "platform/grid_source.h"

#include <QString>

// The program's input formats for grid cells, the normaliser windows hand to
// GridSource::setInputNormalizer. An empty (or blank) typed text stays empty in every format;
// otherwise:
//   Text      as typed;
//   DateTime  the date it reads as, "2008年8月8日" for "20080808"; a text that is no date (or
//             names the empty or never-set date) gives the empty text, so the cell shows that
//             nothing usable was typed rather than a made-up date;
//   Float     the number read, as a 32-bit real with up to 6 significant digits;
//   Double    the number read, with up to 13 significant digits;
//   Byte, Short, Int, Int64
//             the number read, truncated toward zero and clamped to the type's range
//             (Byte 0…255, Short and Int signed 16 and 32 bits, Int64 signed 64 bits), as the
//             record database stores such values;
//   Bool      "1" for "1", "是", "真", "对", "true", "yes", "y" or "t" (letters in any case) and
//             for any text that reads as a non-zero number; "0" for everything else.
// Numbers are read as textToNumber() reads them: a text without one reads 0.
QString normalizeCellInput(CellFormat format, const QString& typed);
