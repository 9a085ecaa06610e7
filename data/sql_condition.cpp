/*
 * Builds conditions as trees of nodes and evaluates them in two ways: sqlOf() writes a tree as
 * query text with numbered parameters, and matchesNode() tests the store's current record in C++.
 * Both go through the same operations and have to decide alike, so a change to a case in one
 * belongs in the other too. Combined conditions share their sub-nodes, which are const once built.
 */
#include "data/sql_condition.h"

#include "data/record_store.h"
#include "data/values.h"

#include <algorithm>
#include <vector>

struct SqlCondition::Node
{
    enum class Op
    {
        Everything,
        Nothing,
        TextNotEmpty,
        TextContains,
        NumberAbove,
        NumberAtMost,
        DateIn,
        HasDate,
        And,
        Or,
    };
    Op op = Op::Everything;
    QString field;
    // The text part, the number bound or the lower date limit, depending on op; second holds the
    // upper date limit and serves DateIn alone.
    QVariant first;
    QVariant second;
    std::vector<std::shared_ptr<const Node>> parts;
};

namespace {

using Node = SqlCondition::Node;
using Op = Node::Op;

std::shared_ptr<const Node> leaf(Op op, const QString& field, const QVariant& first = {},
                                 const QVariant& second = {})
{
    auto node = std::make_shared<Node>();
    node->op = op;
    node->field = field;
    node->first = first;
    node->second = second;
    return node;
}

QByteArray parameter(QVector<QVariant>* parameters, const QVariant& value)
{
    // The number is taken after the append: with two values already in the list, the next
    // placeholder is "?3". Since each carries its own number, the order in which the pieces of an
    // expression are evaluated does not matter.
    parameters->push_back(value);
    return "?" + QByteArray::number(parameters->size());
}

QByteArray sqlOf(const Node& node, const SqlCondition::ColumnOf& columnOf,
                 QVector<QVariant>* parameters)
{
    using Kind = SqlCondition::Kind;
    switch (node.op) {
    case Op::Everything:
        return "1";
    case Op::Nothing:
        return "0";
    case Op::TextNotEmpty:
        return columnOf(node.field, Kind::Text) + " <> ''";
    case Op::TextContains:
        return "instr(" + columnOf(node.field, Kind::Text) + ", " +
               parameter(parameters, node.first) + ") > 0";
    // The tolerance is added here, as greaterThan() adds it, so the engine compares the very
    // same doubles.
    case Op::NumberAbove:
        return columnOf(node.field, Kind::Number) + " > " +
               parameter(parameters, node.first.toDouble() + kTolerance);
    case Op::NumberAtMost:
        return columnOf(node.field, Kind::Number) +
               " <= " + parameter(parameters, node.first.toDouble() + kTolerance);
    case Op::DateIn: {
        const QByteArray column = columnOf(node.field, Kind::Date);
        // Starting from "1" lets each valid limit append its own AND: a lower limit alone gives
        // "(1 AND column >= ?1)", no limit gives "(1)", which admits every record.
        QByteArray sql = "1";
        if (node.first.toDateTime().isValid())
            sql += " AND " + column + " >= " + parameter(parameters, node.first);
        if (node.second.toDateTime().isValid())
            sql += " AND " + column + " < " + parameter(parameters, node.second);
        return "(" + sql + ")";
    }
    case Op::HasDate: {
        const QByteArray column = columnOf(node.field, Kind::Date);
        QByteArray sql;
        // Each of the two no-date values is excluded as a whole day, midnight to midnight, so a
        // time of day stored with it does not make it count as a date.
        for (const QDateTime& day : {neverSetDate(), emptyDate()}) {
            const QDateTime start(day.date(), QTime(0, 0), Qt::UTC);
            sql += (sql.isEmpty() ? "NOT (" : " AND NOT (") + column +
                   " >= " + parameter(parameters, start) + " AND " + column + " < " +
                   parameter(parameters, start.addDays(1)) + ")";
        }
        return "(" + sql + ")";
    }
    case Op::And:
    case Op::Or: {
        // joined() supplies at least two parts; an empty list would leave a lone ")". The
        // parentheses keep an OR group whole inside an AND.
        QByteArray sql;
        for (const auto& part : node.parts)
            sql += (sql.isEmpty() ? "(" : (node.op == Op::And ? " AND " : " OR ")) +
                   sqlOf(*part, columnOf, parameters);
        return sql + ")";
    }
    }
    return "0";
}

// Seconds since the never-set date, as a date field holds them.
qint64 secondsOf(const QDateTime& value)
{
    // Works on calendar days and clock time, so daylight-saving shifts do not enter. Two days
    // after the never-set date at 01:00:00 gives 2 * 86400 + 3600 = 176400; milliseconds are cut
    // off.
    const qint64 days = neverSetDate().date().daysTo(value.date());
    return days * 86400 + value.time().msecsSinceStartOfDay() / 1000;
}

bool matchesNode(const Node& node, const RecordStore& store)
{
    switch (node.op) {
    case Op::Everything:
        return true;
    case Op::Nothing:
        return false;
    case Op::TextNotEmpty:
        return !store.text(node.field).isEmpty();
    case Op::TextContains:
        return store.text(node.field).contains(node.first.toString());
    case Op::NumberAbove:
        return greaterThan(store.number(node.field), node.first.toDouble());
    case Op::NumberAtMost:
        return !greaterThan(store.number(node.field), node.first.toDouble());
    case Op::DateIn: {
        const qint64 value = secondsOf(store.dateTime(node.field));
        const QDateTime from = node.first.toDateTime();
        const QDateTime to = node.second.toDateTime();
        // An open side is settled before secondsOf() sees its invalid date.
        return (!from.isValid() || value >= secondsOf(from)) &&
               (!to.isValid() || value < secondsOf(to));
    }
    case Op::HasDate:
        return !isNoDate(store.dateTime(node.field));
    case Op::And:
        return std::all_of(node.parts.begin(), node.parts.end(),
                           [&](const auto& part) { return matchesNode(*part, store); });
    case Op::Or:
        return std::any_of(node.parts.begin(), node.parts.end(),
                           [&](const auto& part) { return matchesNode(*part, store); });
    }
    return false;
}

std::shared_ptr<const Node> joined(Op op, const std::shared_ptr<const Node>& a,
                                   const std::shared_ptr<const Node>& b)
{
    auto node = std::make_shared<Node>();
    node->op = op;
    for (const auto& side : {a, b}) {
        // A side with the same operation gives up its parts instead of being nested: (a && b) && c
        // becomes one And node with three parts, in their original order.
        if (side->op == op)
            node->parts.insert(node->parts.end(), side->parts.begin(), side->parts.end());
        else
            node->parts.push_back(side);
    }
    return node;
}

} // namespace

SqlCondition::SqlCondition() : m_node(leaf(Op::Everything, {})) {}

SqlCondition::SqlCondition(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}

SqlCondition SqlCondition::nothing()
{
    return SqlCondition(leaf(Op::Nothing, {}));
}

SqlCondition SqlCondition::textNotEmpty(const QString& field)
{
    return SqlCondition(leaf(Op::TextNotEmpty, field));
}

SqlCondition SqlCondition::textContains(const QString& field, const QString& part)
{
    return SqlCondition(leaf(Op::TextContains, field, part));
}

SqlCondition SqlCondition::numberAbove(const QString& field, double bound)
{
    return SqlCondition(leaf(Op::NumberAbove, field, bound));
}

SqlCondition SqlCondition::numberAtMost(const QString& field, double bound)
{
    return SqlCondition(leaf(Op::NumberAtMost, field, bound));
}

SqlCondition SqlCondition::dateIn(const QString& field, const QDateTime& from, const QDateTime& to)
{
    return SqlCondition(leaf(Op::DateIn, field, from, to));
}

SqlCondition SqlCondition::hasDate(const QString& field)
{
    return SqlCondition(leaf(Op::HasDate, field));
}

SqlCondition SqlCondition::operator&&(const SqlCondition& other) const
{
    // "Every record" adds nothing to an AND, so a condition can be built up from a default
    // SqlCondition without leaving a "1" in the query.
    if (isEverything())
        return other;
    if (other.isEverything())
        return *this;
    return SqlCondition(joined(Op::And, m_node, other.m_node));
}

SqlCondition SqlCondition::operator||(const SqlCondition& other) const
{
    // For OR the neutral start is nothing(). A chain begun with a default SqlCondition keeps that
    // part and matches every record.
    if (m_node->op == Op::Nothing)
        return other;
    if (other.m_node->op == Op::Nothing)
        return *this;
    return SqlCondition(joined(Op::Or, m_node, other.m_node));
}

bool SqlCondition::isEverything() const
{
    return m_node->op == Op::Everything;
}

QByteArray SqlCondition::toSql(const ColumnOf& columnOf, QVector<QVariant>* parameters) const
{
    return sqlOf(*m_node, columnOf, parameters);
}

bool SqlCondition::matches(const RecordStore& store) const
{
    // Tests the record the store stands on, so the caller has to move there first.
    return matchesNode(*m_node, store);
}
