#include "data/field_texts.h"

#include "data/values.h"

QString FieldTexts::text(const RecordStore& store, int field, FieldType type)
{
    switch (type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::Int:
    case FieldType::Int64:
        return intText(store.integer(field));
    case FieldType::Float:
        return floatText(store.read(field).toFloat());
    case FieldType::Double:
        return numberText(store.number(field));
    case FieldType::Bool:
        return store.read(field).toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::DateTime:
        return dateTextOf(store.dateTime(field));
    case FieldType::Text:
    case FieldType::Memo:
        return store.text(field);
    case FieldType::Bytes:
        return {};
    }
    return {};
}

QString FieldTexts::dateTextOf(const QDateTime& value)
{
    // Loans share few distinct dates (and unset dates are all alike), so each date's text is
    // made once and shared by every cell that shows it.
    if (!value.isValid())
        return {};
    const qint64 day = value.date().toJulianDay();
    auto found = m_dateTexts.constFind(day);
    if (found == m_dateTexts.constEnd())
        found = m_dateTexts.insert(day, dateOnlyText(value));
    return *found;
}
