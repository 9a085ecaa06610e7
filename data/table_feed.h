#pragma once

#include "data/field_texts.h"
#include "data/record_store.h"
#include "platform/grid_source.h"

#include <QString>
#include <QStringList>

// A record feed over one table of the record database, for GridSource::appendFromFeed.
//
// The feed opens the table read-only in a store of its own, so the program's current table and
// its position are untouched; destroying the feed closes the table and releases the file.
//
// Each record not marked deleted yields one text per field, in field order, as FieldTexts writes
// them.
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
    RecordStore m_store;
    bool m_open = false;
    int m_record = 0; // the record yielded last
    QVector<FieldType> m_types;
    QString m_error;
    FieldTexts m_texts;
};
