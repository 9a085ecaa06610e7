#pragma once

#include "data/record_store.h"
#include "platform/grid_source.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

// A record feed over one table of the record database, for GridSource::appendFromFeed.
//
// The feed opens the table read-only in a store of its own, so the program's current table and
// its position are untouched; destroying the feed closes the table and releases the file.
//
// Each record not marked deleted yields one text per field, in field order, written as the
// program writes values everywhere: a date-time as its date "2012年3月5日" (a never-set field
// gives "1899年12月30日"), a double with up to 13 significant digits, a float with up to 6, a
// whole number in decimal, a boolean as "1" or "0", texts and memos as stored, and a bytes field
// (a photograph) as the empty text.
class TableFeed : public RecordFeed
{
public:
    TableFeed(const QString& path, const QString& password);

    // False when the table could not be opened (missing file, wrong password, damaged file);
    // error() then says why.
    bool isOpen() const { return m_open; }
    // Also set when a record could not be read; the feed then ends there.
    QString error() const { return m_error; }

    bool next(QStringList* fields) override;

private:
    QString fieldText(int field, FieldType type);
    QString dateTextOf(const QDateTime& value);

    RecordStore m_store;
    bool m_open = false;
    int m_record = 0; // the record yielded last
    QVector<FieldType> m_types;
    QString m_error;
    QHash<qint64, QString> m_dateTexts; // by Julian day
};
