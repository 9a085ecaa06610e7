#pragma once

#include "platform/sheet.h"

#include <QStringList>
#include <vector>

// A worksheet's rows as one line each, so a test compares whole sheets in a table: cells joined
// by "|", a Text as its text, a Number as "#" and its value, a Date as "@" and its day, Empty as
// nothing.
inline QStringList sheetLines(const std::vector<sheet::Row>& rows)
{
    QStringList lines;
    for (const sheet::Row& row : rows) {
        QStringList cells;
        for (const sheet::Cell& cell : row) {
            switch (cell.kind) {
            case sheet::Cell::Kind::Empty:
                cells << QString();
                break;
            case sheet::Cell::Kind::Text:
                cells << cell.text;
                break;
            case sheet::Cell::Kind::Number:
                cells << QStringLiteral("#") + QString::number(cell.number, 'g', 15);
                break;
            case sheet::Cell::Kind::Date:
                cells << QStringLiteral("@") + cell.date.toString(Qt::ISODate);
                break;
            }
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}
