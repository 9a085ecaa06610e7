#include "platform/row_cache.h"

#include <QTimer>
#include <algorithm>

RowCache::RowCache(std::shared_ptr<RowProvider> provider, QObject* owner)
    : m_provider(std::move(provider)), m_owner(owner), m_blocks(kBlocks)
{
}

const QStringList& RowCache::row(int row)
{
    static const QStringList none;
    const int first = (row - 1) / kBlockRows * kBlockRows + 1;
    // A view paints a screenful of cells from the same few rows, so the block asked for last
    // answers most calls.
    if (!m_last || m_last->first != first) {
        const auto found = std::find_if(m_blocks.begin(), m_blocks.end(),
                                        [first](const Block& b) { return b.first == first; });
        if (found != m_blocks.end()) {
            m_last = &*found;
        } else {
            m_last =
                &*std::min_element(m_blocks.begin(), m_blocks.end(),
                                   [](const Block& a, const Block& b) { return a.used < b.used; });
            m_last->first = first;
            m_last->rows.clear();
            const int count = std::min(kBlockRows, m_provider->rowCount() - first + 1);
            if (count > 0 && !m_provider->fetch(first, count, &m_last->rows))
                m_last->rows.clear();
            queueRelease();
        }
    }
    m_last->used = ++m_clock;
    const size_t index = size_t(row - first);
    return index < m_last->rows.size() ? m_last->rows[index] : none;
}

void RowCache::queueRelease()
{
    if (*m_releaseQueued)
        return;
    *m_releaseQueued = true;
    // Every read of one pass (a paint, a print) shares one opening of the provider.
    QTimer::singleShot(0, m_owner, [provider = m_provider, queued = m_releaseQueued] {
        *queued = false;
        provider->release();
    });
}
