#pragma once

#include "data/record_store.h"

#include <QStringList>
#include <vector>

// Every record of the current table as one line: its number, its deletion mark and each field's
// value. Two tables with the same lines hold the same records, byte for byte in every field.
inline QStringList tableContent(const RecordStore& store)
{
    std::vector<int> fields;
    for (int field = 1; field <= store.fieldCount(); ++field)
        fields.push_back(field);
    QStringList lines;
    store.readColumnsOfAll(fields, [&](int record, bool deleted, const QVariantList& values) {
        QStringList line{QString::number(record), deleted ? QStringLiteral("*") : QString()};
        for (const QVariant& value : values) {
            line << (value.typeId() == QMetaType::QByteArray
                         ? QString::fromLatin1(value.toByteArray().toHex())
                         : value.toString());
        }
        lines << line.join(u'|');
        return true;
    });
    return lines;
}
