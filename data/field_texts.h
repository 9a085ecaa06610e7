#pragma once

#include "data/record_store.h"

#include <QHash>
#include <QString>

// The fields of a table's current record as texts, the way the program shows values in its grids:
// a date-time as its date "2012年3月5日" (a never-set field gives "1899年12月30日"), a double with
// up to 13 significant digits, a float with up to 6, a whole number in decimal, a boolean as "1"
// or "0", texts and memos as stored, and a bytes field (a photograph) as the empty text.
class FieldTexts
{
public:
    QString text(const RecordStore& store, int field, FieldType type);

private:
    QString dateTextOf(const QDateTime& value);

    QHash<qint64, QString> m_dateTexts; // by Julian day
};
