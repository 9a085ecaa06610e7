#include "data/table_feed.h"

#include "data/values.h"

TableFeed::TableFeed(const QString& path, const QString& password)
{
    m_open = m_store.open(path, QStringLiteral("feed"), password, Access::ReadOnly);
    if (!m_open) {
        m_error = m_store.lastError();
        return;
    }
    for (int field = 1; field <= m_store.fieldCount(); ++field)
        m_types.append(m_store.fieldType(field));
}

bool TableFeed::next(QStringList* fields)
{
    if (!m_open)
        return false;
    const int count = m_store.recordCount();
    while (m_record < count) {
        ++m_record;
        // The store reports an unreadable record only through its error text, so a change of
        // that text while reading the record is what tells a damaged record from a blank one.
        const QString errorBefore = m_store.lastError();
        if (!m_store.goTo(m_record)) {
            m_error = m_store.lastError();
            return false;
        }
        if (m_store.isDeleted())
            continue;
        QStringList texts;
        texts.reserve(m_types.size());
        for (int field = 1; field <= m_types.size(); ++field)
            texts.append(fieldText(field, m_types.at(field - 1)));
        if (m_store.lastError() != errorBefore) {
            m_error = m_store.lastError();
            m_record = count;
            return false;
        }
        *fields = std::move(texts);
        return true;
    }
    return false;
}

QString TableFeed::fieldText(int field, FieldType type)
{
    switch (type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::Int:
    case FieldType::Int64:
        return intText(m_store.integer(field));
    case FieldType::Float:
        return floatText(m_store.read(field).toFloat());
    case FieldType::Double:
        return numberText(m_store.number(field));
    case FieldType::Bool:
        return m_store.read(field).toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::DateTime:
        return dateTextOf(m_store.dateTime(field));
    case FieldType::Text:
    case FieldType::Memo:
        return m_store.text(field);
    case FieldType::Bytes:
        return {};
    }
    return {};
}

QString TableFeed::dateTextOf(const QDateTime& value)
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
