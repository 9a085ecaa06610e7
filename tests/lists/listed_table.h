#pragma once

#include "data/record_store.h"
#include "data/table_keys.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What a list or sort left in a table file, read through a second alias so the current table
// stays current afterwards. Scratch tables are keyed with the ledger password.
struct ListedTable
{
    bool opened = false;
    QStringList fieldNames;
    QVector<QStringList> rows; // each record's fields as text, dates by their day

    QStringList column(const QString& field) const
    {
        const int index = fieldNames.indexOf(field);
        QStringList values;
        for (const QStringList& row : rows)
            values.append(index < 0 ? QString() : row.at(index));
        return values;
    }
};

inline ListedTable readListedTable(RecordStore& store, const QString& path,
                                   const QString& password = tablekeys::ledgerPassword())
{
    ListedTable table;
    const QString current = store.current();
    const QString alias = QStringLiteral("listed");
    if (!store.open(path, alias, password, Access::ReadOnly))
        return table;
    table.opened = true;
    for (int field = 1; field <= store.fieldCount(); ++field)
        table.fieldNames.append(store.fieldName(field));
    for (int record = 1; record <= store.recordCount(); ++record) {
        store.goTo(record);
        QStringList row;
        for (int field = 1; field <= store.fieldCount(); ++field) {
            const FieldType type = store.fieldType(field);
            if (type == FieldType::DateTime)
                row.append(store.dateTime(field).date().toString(Qt::ISODate));
            else if (type == FieldType::Text || type == FieldType::Memo)
                row.append(store.text(field));
            else
                row.append(QString::number(store.number(field)));
        }
        table.rows.append(row);
    }
    store.close(alias);
    if (!current.isEmpty())
        store.setCurrent(current);
    return table;
}
