/*
 * Serves a table's undeleted records as numbered rows. The first pass of forEachRow() collects
 * their record numbers in m_records, and later passes and fetch() go through that list. connect()
 * reopens the table after release(), while the list and the field details read by the constructor
 * are kept.
 */
#include "data/table_rows.h"

namespace {

const QString kAlias = QStringLiteral("rows");

} // namespace

TableRows::TableRows(const QString& path, const QString& password)
    : m_path(path), m_password(password)
{
    m_opened = connect();
    if (!m_opened)
        return;
    for (int field = 1; field <= m_store.fieldCount(); ++field) {
        m_types.append(m_store.fieldType(field));
        m_allFields.append(field);
        m_names.append(m_store.fieldName(field));
    }
}

bool TableRows::connect()
{
    if (!m_connected) {
        m_connected = m_store.open(m_path, kAlias, m_password, Access::ReadOnly);
        if (!m_connected)
            m_error = m_store.lastError();
    }
    return m_connected;
}

void TableRows::release()
{
    if (m_connected)
        m_store.close(kAlias);
    m_connected = false;
}

int TableRows::rowCount() const
{
    if (!m_indexed)
        const_cast<TableRows*>(this)->forEachRow({}, {});
    return int(m_records.size());
}

bool TableRows::readRecord(int record, const QVector<int>& fields, QStringList* texts)
{
    // The store reports an unreadable record only through its error text, so a change of that
    // text while reading the record is what tells a damaged record from a blank one.
    const QString errorBefore = m_store.lastError();
    if (!m_store.goTo(record)) {
        m_error = m_store.lastError();
        return false;
    }
    texts->clear();
    // A deleted record counts as read, with no texts; the store stays on it, so forEachRow() can
    // test the mark again.
    if (m_store.isDeleted())
        return true;
    texts->reserve(fields.size());
    for (int field : fields) {
        texts->append(field >= 1 && field <= m_types.size()
                          ? m_texts.text(m_store, field, m_types.at(field - 1))
                          : QString());
    }
    if (m_store.lastError() != errorBefore) {
        m_error = m_store.lastError();
        return false;
    }
    return true;
}

bool TableRows::forEachRow(const QVector<int>& fields,
                           const std::function<void(const QStringList&)>& visit)
{
    if (!m_opened || !connect())
        return false;
    const bool indexing = !m_indexed;
    if (indexing)
        m_records.clear();
    // Set before the pass, so that after a failure the rows found so far remain the index and
    // rowCount() does not start another pass.
    m_indexed = true;
    const int count = indexing ? m_store.recordCount() : int(m_records.size());
    QStringList texts;
    for (int i = 1; i <= count; ++i) {
        // With record 2 of 3 deleted, m_records holds 1 and 3, so row 2 reads record 3.
        const int record = indexing ? i : m_records[size_t(i - 1)];
        if (!readRecord(record, fields, &texts))
            return false;
        if (m_store.isDeleted())
            continue;
        if (indexing)
            m_records.push_back(record);
        if (visit)
            visit(texts);
    }
    return true;
}

bool TableRows::fetch(int first, int count, std::vector<QStringList>* rows)
{
    // rowCount() may run the indexing pass here. Of 10 rows, first 8 with count 3 ends at 10 and
    // is accepted; first 9 ends at 11 and is refused.
    if (first < 1 || count < 0 || first + count - 1 > rowCount() || !connect())
        return false;
    QStringList texts;
    for (int row = first; row < first + count; ++row) {
        // Rows appended before a failed read stay in the caller's vector.
        if (!readRecord(m_records[size_t(row - 1)], m_allFields, &texts))
            return false;
        rows->push_back(texts);
    }
    return true;
}
