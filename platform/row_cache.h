#pragma once

#include "platform/grid_source.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

// The rows of a RowProvider that a grid read last, kept in blocks of consecutive rows: a miss
// reads the whole block around the row, so scrolling and printing ask the provider once per
// block, and the least recently read block makes room for a new one when all are in use. After a
// read from the provider, the provider is released once control returns to owner's event loop.
class RowCache
{
public:
    static constexpr int kBlockRows = 64;
    static constexpr int kBlocks = 16;

    RowCache(std::shared_ptr<RowProvider> provider, QObject* owner);

    RowProvider& provider() const { return *m_provider; }

    // The texts of provider row row (1…rowCount()); an empty list when the provider could not
    // read it. Valid until the next call.
    const QStringList& row(int row);

private:
    struct Block
    {
        int first = 0; // provider row of rows[0]; 0 while unused
        std::vector<QStringList> rows;
        quint64 used = 0;
    };

    void queueRelease();

    std::shared_ptr<RowProvider> m_provider;
    QObject* m_owner;
    // Shared with the queued release, which may run after the cache is gone.
    std::shared_ptr<bool> m_releaseQueued = std::make_shared<bool>(false);
    std::vector<Block> m_blocks;
    Block* m_last = nullptr;
    quint64 m_clock = 0;
};
