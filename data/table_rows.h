#pragma once

#include "data/field_texts.h"
#include "data/record_store.h"
#include "platform/grid_source.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <vector>

// The records of one table of the record database as rows of a grid that reads them on demand
// (GridSource::appendRows): one text per field, in field order, as FieldTexts writes them; records
// marked deleted are left out.
//
// The provider opens the table read-only in a store of its own, so the program's current table and
// its position are untouched. release() closes the table, so that its file is free for a writer
// (a rename of its fields) and can be deleted; the next read opens it again.
//
// Which records are rows is found by one pass over the table: forEachRow(), or the first call of
// rowCount() or fetch() when forEachRow() was not called.
class TableRows : public RowProvider
{
public:
    TableRows(const QString& path, const QString& password);

    // False when the table could not be opened (missing file, wrong password, damaged file);
    // error() then says why.
    bool isOpen() const { return m_opened; }
    // Also set when a record could not be read; the rows then end before it.
    QString error() const { return m_error; }
    QStringList fieldNames() const { return m_names; }

    int rowCount() const override;
    int columnCount() const override { return int(m_types.size()); }
    bool fetch(int first, int count, std::vector<QStringList>* rows) override;
    void release() override;

    // Reads every row once, in order, handing visit the texts of the given fields (numbered from
    // 1; a field the table lacks gives the empty text). False when a record could not be read:
    // the pass and the rows end before it.
    bool forEachRow(const QVector<int>& fields,
                    const std::function<void(const QStringList&)>& visit);

private:
    bool connect();
    bool readRecord(int record, const QVector<int>& fields, QStringList* texts);

    QString m_path;
    QString m_password;
    RecordStore m_store;
    bool m_opened = false;
    bool m_connected = false;
    bool m_indexed = false;
    std::vector<int> m_records; // the record number of each row
    QVector<FieldType> m_types;
    QVector<int> m_allFields;
    QStringList m_names;
    QString m_error;
    FieldTexts m_texts;
};
