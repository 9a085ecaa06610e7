#include "data/table_feed.h"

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
            texts.append(m_texts.text(m_store, field, m_types.at(field - 1)));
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
