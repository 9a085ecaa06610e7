#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

// A condition on a table's records that the record store hands to the database engine, so that a
// copy or a sort reads no record through C++. It only compares fields with constants: the fields
// are named and the store resolves each name to its column, the constants are bound as
// parameters, so no text from data ever becomes query text.
//
// Each test reads its field as the store's typed readers do: a field the table lacks, or one of
// another kind, reads blank (an empty text, 0, the never-set date), and so does a field never
// written. A condition that cannot be put this way stays a Condition (record_store.h).
class RecordStore;

class SqlCondition
{
public:
    SqlCondition(); // every record
    static SqlCondition nothing();

    static SqlCondition textNotEmpty(const QString& field);
    // The text holds part, character for character: case counts and nothing is a wildcard.
    static SqlCondition textContains(const QString& field, const QString& part);
    // The number is greater than bound by more than the tolerance of the value conventions
    // (greaterThan()), or is not (numberAtMost: at most bound plus the tolerance).
    static SqlCondition numberAbove(const QString& field, double bound);
    static SqlCondition numberAtMost(const QString& field, double bound);
    // from ≤ date < to, to the second; an invalid bound leaves its side open.
    static SqlCondition dateIn(const QString& field, const QDateTime& from, const QDateTime& to);
    // The date is a date: neither the never-set date nor the empty date (isNoDate()).
    static SqlCondition hasDate(const QString& field);

    SqlCondition operator&&(const SqlCondition& other) const;
    SqlCondition operator||(const SqlCondition& other) const;

    bool isEverything() const;

    // The condition on the current record of store, read through its typed readers: what the
    // engine decides, for the few places that test one record at a time.
    bool matches(const RecordStore& store) const;

    // For the record store. How a test reads its field.
    enum class Kind
    {
        Text,
        Number,
        Date
    };
    // The expression that reads field as kind, blank when it was never written (for example
    // "coalesce(r.c3, '')"), or the blank itself when the table has no such field of that kind.
    // Dates read as whole seconds since the never-set date.
    using ColumnOf = std::function<QByteArray(const QString& field, Kind kind)>;
    // The condition as SQL, its parameters numbered on from parameters->size() + 1 and appended
    // to parameters: texts as QString, numbers as double, dates as QDateTime.
    QByteArray toSql(const ColumnOf& columnOf, QVector<QVariant>* parameters) const;

    struct Node;

private:
    explicit SqlCondition(std::shared_ptr<const Node> node);
    std::shared_ptr<const Node> m_node;
};
