/*
 * Keeps a table of text cells, with its styles, sizes, merges and header counts, in one GridData,
 * and lays over it an optional layer of rows that are read from a provider on demand. Public
 * methods take 1-based positions, clip or refuse what lies outside the table, change the private
 * Data and then emit a signal. Reads go through rowTexts, which picks the held list or the cache,
 * and writes go through heldRow, which first turns a provider row into a held one. Column
 * insertion and deletion read all provider rows in first, while load and newTable replace the grid
 * and drop the provider unread. The per-row and per-column containers must change size together
 * with the row and column counts.
 */
#include "platform/grid_source.h"

#include "platform/grid_data.h"
#include "platform/grid_file.h"
#include "platform/row_cache.h"
#include "platform/tab_text.h"

#include <algorithm>
#include <optional>

// The state behind a GridSource. Vectors are indexed from 0 while rows and columns count from 1,
// hence the many "- 1". A row's list in grid.texts may be shorter than grid.columns; the cells
// past its end count as empty, which lets columns grow without touching the rows.
struct GridSource::Data
{
    GridData grid;
    InputNormalizer normalizer;
    // Rows read from a provider: the provider's row for each table row, 0 for a row whose texts
    // are held in grid.texts. Both are empty when the source has no provider.
    std::unique_ptr<RowCache> cache;
    // While cache is set this has one entry per table row, so whatever adds or removes rows in
    // grid.texts must do the same here. Two table rows may name the same provider row, as happens
    // when one provider is appended twice.
    std::vector<int> providerRows;

    // The row must be inside the table. The cache is tested first because providerRows is empty
    // without one and could not be indexed.
    int providerRow(int row) const { return cache ? providerRows[size_t(row - 1)] : 0; }

    // The texts of a row inside the table, valid until the next read of a provider row.
    const QStringList& rowTexts(int row)
    {
        const int fromProvider = providerRow(row);
        return fromProvider == 0 ? grid.texts[size_t(row - 1)] : cache->row(fromProvider);
    }

    // The texts of a row inside the table, held by the source from now on so they can be changed.
    QStringList& heldRow(int row)
    {
        const int fromProvider = providerRow(row);
        if (fromProvider != 0) {
            // Until now the row's entry in grid.texts was an empty list. Once its number is 0,
            // rowTexts reads the held copy, so later changes to it are not hidden by the
            // provider's texts.
            grid.texts[size_t(row - 1)] = cache->row(fromProvider);
            providerRows[size_t(row - 1)] = 0;
        }
        return grid.texts[size_t(row - 1)];
    }

    // Every provider row read in full and the provider dropped.
    void holdAllRows()
    {
        if (!cache)
            return;
        for (int row = 1; row <= grid.rows; ++row)
            heldRow(row);
        // Comes last, since heldRow needs both the cache and the row numbers.
        dropProvider();
    }

    // Rows not yet held lose their texts here, so callers either hold them all first or have just
    // replaced the grid. Both members go together because providerRow takes a set cache to mean
    // that providerRows is filled.
    void dropProvider()
    {
        cache.reset();
        providerRows.clear();
    }

    bool inTable(int row, int column) const
    {
        return row >= 1 && row <= grid.rows && column >= 1 && column <= grid.columns;
    }

    // The part of a block that lies inside the table, or nothing when none does.
    std::optional<GridBlock> clipped(const GridBlock& block) const
    {
        // Bottom and right are exclusive, and the sums are made in 64 bits so a huge block cannot
        // overflow. In a table of 10 rows, a block at row 8 with 5 rows gets bottom = min(13, 11)
        // = 11 and keeps 3 rows; one at row -1 with 3 rows gets top 1 and bottom 2 and keeps 1.
        const qint64 top = std::max(block.row, 1);
        const qint64 left = std::max(block.column, 1);
        const qint64 bottom =
            std::min<qint64>(qint64(block.row) + block.rows, qint64(grid.rows) + 1);
        const qint64 right =
            std::min<qint64>(qint64(block.column) + block.columns, qint64(grid.columns) + 1);
        if (block.rows < 1 || block.columns < 1 || top >= bottom || left >= right)
            return std::nullopt;
        return GridBlock{int(top), int(left), int(bottom - top), int(right - left)};
    }

    // Writes one cell without a signal; the caller checks the position and announces the change.
    void setText(int row, int column, const QString& text)
    {
        // An empty text past the end of the list is what the cell already reads as. Leaving here
        // keeps a provider row from being held for nothing.
        if (text.isEmpty() && column > rowTexts(row).size())
            return;
        QStringList& cells = heldRow(row);
        if (cells.size() < column) {
            if (text.isEmpty())
                return;
            // Cells between the old end and the new one become empty: writing column 5 of a row
            // with 2 texts makes a list of 5, with 3 and 4 empty.
            cells.resize(column);
        }
        cells[column - 1] = text;
    }

    // Changes the style of every cell of the block inside the table; the part changed, if any.
    std::optional<GridBlock> applyStyle(const GridBlock& block,
                                        const std::function<void(CellStyle&)>& change)
    {
        // Styles are kept per column, so a block becomes one apply call for each column over the
        // same span of rows. Callers pass the returned part on in cellsChanged and stay silent
        // when there is none.
        const std::optional<GridBlock> inside = clipped(block);
        if (inside) {
            for (int c = inside->column; c < inside->column + inside->columns; ++c)
                grid.styles[size_t(c - 1)].apply(inside->row, inside->rows, change);
        }
        return inside;
    }

    // Only ever widens, and emits nothing itself. Row lists are left alone because their missing
    // cells read as empty.
    void growColumns(int columns)
    {
        if (columns <= grid.columns)
            return;
        grid.columns = columns;
        grid.widths.resize(size_t(columns), 0);
        grid.styles.resize(size_t(columns));
    }

    // Only ever lengthens. The new rows are held ones, so they get number 0 when a provider is in
    // use.
    void growRows(int rows)
    {
        if (rows <= grid.rows)
            return;
        grid.rows = rows;
        grid.texts.resize(size_t(rows));
        grid.heights.resize(size_t(rows), 0);
        if (cache)
            providerRows.resize(size_t(rows), 0);
    }
};

namespace {

// Where a span [first, first + length) ends up after count lines are inserted before position:
// spans below move down, spans that the insertion cuts through grow.
void shiftForInsert(int* first, int* length, int position, int count)
{
    // For a span of rows 3 to 5 (first 3, length 3) and 2 new lines: before 3 it moves to first 5,
    // before 4 it grows to length 5, and before 6 it stays as it is.
    if (*first >= position)
        *first += count;
    else if (*first + *length > position)
        *length += count;
}

// The same after lines position … position + count − 1 are deleted; the span keeps what is left.
void shiftForDelete(int* first, int* length, int position, int count)
{
    // The overlap is taken before first changes, as it depends on the old place. For a span of
    // rows 3 to 6, deleting 5 to 8 overlaps by 2 and leaves first 3, length 2; deleting 1 to 3
    // overlaps by 1 and leaves first 1, length 3. A span deleted whole ends with length 0.
    const int end = position + count;
    const int spanEnd = *first + *length;
    const int overlap = std::max(0, std::min(spanEnd, end) - std::max(*first, position));
    if (*first >= end)
        *first -= count;
    else if (*first >= position)
        *first = position;
    *length -= overlap;
}

// Deleting lines can shrink a merge to nothing or to one cell, and neither is a merge any more.
void dropDegenerate(QVector<GridBlock>* merges)
{
    merges->erase(std::remove_if(merges->begin(), merges->end(),
                                 [](const GridBlock& b) {
                                     return b.rows < 1 || b.columns < 1 ||
                                            (b.rows == 1 && b.columns == 1);
                                 }),
                  merges->end());
}

// Blocks that only touch do not overlap: rows 1 to 2 and a block from row 3 fail the test 3 < 1 +
// 2.
bool overlaps(const GridBlock& a, const GridBlock& b)
{
    return a.row < b.row + b.rows && b.row < a.row + a.rows && a.column < b.column + b.columns &&
           b.column < a.column + a.columns;
}

} // namespace

GridSource::GridSource(QObject* parent) : QObject(parent), d(new Data) {}

GridSource::~GridSource()
{
    // Frees the cache, which was given this object, before the QObject base is destroyed.
    delete d;
}

void GridSource::newTable(int rows, int columns)
{
    GridData blank;
    // Negative sizes count as 0. The input normalizer is not part of the grid and survives a new
    // table.
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    blank.rows = rows;
    blank.columns = columns;
    blank.texts.resize(size_t(rows));
    blank.heights.assign(size_t(rows), 0);
    blank.widths.assign(size_t(columns), 0);
    blank.styles.resize(size_t(columns));
    d->grid = std::move(blank);
    d->dropProvider();
    emit reset();
}

int GridSource::rowCount() const
{
    return d->grid.rows;
}

int GridSource::columnCount() const
{
    return d->grid.columns;
}

QString GridSource::cellText(int row, int column) const
{
    if (!d->inTable(row, column))
        return {};
    const QStringList& cells = d->rowTexts(row);
    // Returned by value, so the text outlives the next provider read, unlike the list it comes
    // from.
    return column <= cells.size() ? cells.at(column - 1) : QString();
}

void GridSource::setCellText(int row, int column, const QString& text)
{
    // Writing the same text again emits nothing and leaves a provider row unheld.
    if (!d->inTable(row, column) || cellText(row, column) == text)
        return;
    d->setText(row, column, text);
    emit cellsChanged(GridBlock{row, column, 1, 1});
}

// Tables never grow beyond what a grid file can hold, so every table can be saved.
void GridSource::insertRows(int position, int count)
{
    // Texts, heights, provider numbers, styles and merges must all shift by the same lines, or a
    // row would show another row's data. The header count stays: with one header row, a row
    // inserted at position 1 becomes the header and the old one an ordinary row.
    GridData& g = d->grid;
    if (position < 1 || position > g.rows + 1 || count < 1 ||
        !grid_file::fitsCaps(qint64(g.rows) + count, g.columns))
        return;
    const auto at = size_t(position - 1);
    g.texts.insert(g.texts.begin() + qsizetype(at), size_t(count), QStringList());
    g.heights.insert(g.heights.begin() + qsizetype(at), size_t(count), 0);
    if (d->cache)
        d->providerRows.insert(d->providerRows.begin() + qsizetype(at), size_t(count), 0);
    for (StyleRuns& column : g.styles)
        column.insertRows(position, count);
    for (GridBlock& block : g.merges)
        shiftForInsert(&block.row, &block.rows, position, count);
    g.rows += count;
    emit reset();
}

void GridSource::deleteRows(int position, int count)
{
    GridData& g = d->grid;
    if (position < 1 || position > g.rows || count < 1)
        return;
    // Cuts the count to the rows that exist: from row 9 of 10, a count of 5 becomes 2.
    count = std::min(count, g.rows - position + 1);
    const auto first = qsizetype(position - 1);
    g.texts.erase(g.texts.begin() + first, g.texts.begin() + first + count);
    g.heights.erase(g.heights.begin() + first, g.heights.begin() + first + count);
    if (d->cache)
        d->providerRows.erase(d->providerRows.begin() + first,
                              d->providerRows.begin() + first + count);
    for (StyleRuns& column : g.styles)
        column.deleteRows(position, count);
    for (GridBlock& block : g.merges)
        shiftForDelete(&block.row, &block.rows, position, count);
    dropDegenerate(&g.merges);
    g.rows -= count;
    // Keeps the header count within the rows that are left.
    g.headerRows = std::min(g.headerRows, g.rows);
    emit reset();
}

void GridSource::appendRow()
{
    insertRows(d->grid.rows + 1, 1);
}

void GridSource::insertColumns(int position, int count)
{
    GridData& g = d->grid;
    if (position < 1 || position > g.columns + 1 || count < 1 ||
        !grid_file::fitsCaps(g.rows, qint64(g.columns) + count))
        return;
    // Provider rows come in the provider's columns, which a moved column would no longer match.
    d->holdAllRows();
    // A list that ends at or before the insertion point needs no change, as its missing cells read
    // as empty in the wider table too.
    const qsizetype at = position - 1;
    for (QStringList& cells : g.texts) {
        if (cells.size() > at)
            cells.insert(at, count, QString());
    }
    g.widths.insert(g.widths.begin() + at, size_t(count), 0);
    g.styles.insert(g.styles.begin() + at, size_t(count), StyleRuns());
    for (GridBlock& block : g.merges)
        shiftForInsert(&block.column, &block.columns, position, count);
    g.columns += count;
    emit reset();
}

void GridSource::deleteColumns(int position, int count)
{
    GridData& g = d->grid;
    if (position < 1 || position > g.columns || count < 1)
        return;
    count = std::min(count, g.columns - position + 1);
    // As with insertion, the provider's column order stops matching the table's, so its rows are
    // read in before any list is cut.
    d->holdAllRows();
    const qsizetype first = position - 1;
    for (QStringList& cells : g.texts) {
        // A short list loses only what it has: with 3 texts, deleting columns 3 to 5 removes
        // min(3, 1) = 1 of them.
        if (cells.size() > first)
            cells.remove(first, std::min<qsizetype>(count, cells.size() - first));
    }
    g.widths.erase(g.widths.begin() + first, g.widths.begin() + first + count);
    g.styles.erase(g.styles.begin() + first, g.styles.begin() + first + count);
    for (GridBlock& block : g.merges)
        shiftForDelete(&block.column, &block.columns, position, count);
    dropDegenerate(&g.merges);
    g.columns -= count;
    g.headerColumns = std::min(g.headerColumns, g.columns);
    emit reset();
}

int GridSource::appendFromFeed(RecordFeed& feed)
{
    GridData& g = d->grid;
    int appended = 0;
    int widest = g.columns;
    QStringList fields;
    while (feed.next(&fields)) {
        widest = std::max(widest, int(fields.size()));
        g.texts.push_back(std::move(fields));
        // After the move the list's content is unspecified, so the feed gets a fresh one for each
        // record.
        fields = QStringList();
        ++appended;
    }
    if (appended == 0)
        return 0;
    // During the loop texts was already longer than the row count; from here the count, heights
    // and provider numbers catch up before the signal goes out.
    g.rows += appended;
    g.heights.resize(size_t(g.rows), 0);
    if (d->cache)
        d->providerRows.resize(size_t(g.rows), 0);
    d->growColumns(widest);
    emit reset();
    return appended;
}

int GridSource::appendRows(std::shared_ptr<RowProvider> provider)
{
    if (!provider)
        return 0;
    const int count = provider->rowCount();
    const int columns = provider->columnCount();
    if (count < 1)
        return 0;
    GridData& g = d->grid;
    // Providers are told apart by address. Appending the current one again keeps its cache and its
    // unread rows.
    if (d->cache && &d->cache->provider() != provider.get())
        d->holdAllRows();
    if (!d->cache) {
        d->cache = std::make_unique<RowCache>(provider, this);
        // At this point no row comes from a provider, so all existing rows start with 0.
        d->providerRows.assign(size_t(g.rows), 0);
    }
    d->providerRows.reserve(size_t(g.rows) + size_t(count));
    // Three held rows followed by a provider of two give the numbers 0, 0, 0, 1, 2. No text is
    // copied into the grid here; the new entries in texts stay empty.
    for (int row = 1; row <= count; ++row)
        d->providerRows.push_back(row);
    g.rows += count;
    g.texts.resize(size_t(g.rows));
    g.heights.resize(size_t(g.rows), 0);
    d->growColumns(columns);
    emit reset();
    return count;
}

void GridSource::releaseRows()
{
    if (d->cache)
        d->cache->provider().release();
}

void GridSource::setHeaderRows(int count)
{
    // The count is clamped to the table, and a count that changes nothing emits no signal.
    count = std::clamp(count, 0, d->grid.rows);
    if (count == d->grid.headerRows)
        return;
    d->grid.headerRows = count;
    emit layoutChanged();
}

int GridSource::headerRows() const
{
    return d->grid.headerRows;
}

void GridSource::setHeaderColumns(int count)
{
    count = std::clamp(count, 0, d->grid.columns);
    if (count == d->grid.headerColumns)
        return;
    d->grid.headerColumns = count;
    emit layoutChanged();
}

int GridSource::headerColumns() const
{
    return d->grid.headerColumns;
}

// Clips the span to the vector and fills it; false means nothing lay inside, so the caller emits
// nothing. With 5 columns, first 4 and count 10 give begin 4 and end min(14, 6) = 6, which sets
// columns 4 and 5. Negative sizes become 0, the default.
static bool setSizes(std::vector<int>* sizes, int first, int count, int size)
{
    const qint64 begin = std::max(first, 1);
    const qint64 end = std::min<qint64>(qint64(first) + count, qint64(sizes->size()) + 1);
    if (count < 1 || begin >= end)
        return false;
    std::fill(sizes->begin() + (begin - 1), sizes->begin() + (end - 1), std::max(size, 0));
    return true;
}

void GridSource::setColumnWidth(int first, int count, int tenthsOfMm)
{
    if (setSizes(&d->grid.widths, first, count, tenthsOfMm))
        emit layoutChanged();
}

int GridSource::columnWidth(int column) const
{
    return column >= 1 && column <= d->grid.columns ? d->grid.widths[size_t(column - 1)] : 0;
}

void GridSource::setRowHeight(int first, int count, int tenthsOfMm)
{
    if (setSizes(&d->grid.heights, first, count, tenthsOfMm))
        emit layoutChanged();
}

int GridSource::rowHeight(int row) const
{
    return row >= 1 && row <= d->grid.rows ? d->grid.heights[size_t(row - 1)] : 0;
}

void GridSource::setAlignment(const GridBlock& block, int code)
{
    if (const auto changed = d->applyStyle(block, [code](CellStyle& s) { s.alignment = code; }))
        emit cellsChanged(*changed);
}

void GridSource::setInputFormat(const GridBlock& block, CellFormat format)
{
    if (const auto changed = d->applyStyle(block, [format](CellStyle& s) { s.format = format; }))
        emit cellsChanged(*changed);
}

void GridSource::setCellType(const GridBlock& block, int code)
{
    if (const auto changed = d->applyStyle(block, [code](CellStyle& s) { s.cellType = code; }))
        emit cellsChanged(*changed);
}

void GridSource::setDiagonal(const GridBlock& block, int code)
{
    std::function<void(CellStyle&)> change;
    // Remove has to be caught here, since 448 contains the bit 256 and would fail the flag test
    // below. That test accepts 64, 128 and 192; 65 leaves a remainder of 1 and is ignored. Adding
    // 128 to a cell that has 64 gives 192.
    if (code == diagonal::Remove || code == diagonal::None) {
        change = [](CellStyle& s) { s.diagonal = diagonal::None; };
    } else if (code > 0 && (code & ~diagonal::Both) == 0) {
        // The kinds are flags: a line already drawn stays when the other kind is added.
        change = [code](CellStyle& s) { s.diagonal |= code; };
    } else {
        return;
    }
    if (const auto changed = d->applyStyle(block, change))
        emit cellsChanged(*changed);
}

void GridSource::setBackground(const GridBlock& block, quint32 argb)
{
    if (const auto changed = d->applyStyle(block, [argb](CellStyle& s) { s.background = argb; }))
        emit cellsChanged(*changed);
}

void GridSource::setForeground(const GridBlock& block, quint32 argb)
{
    if (const auto changed = d->applyStyle(block, [argb](CellStyle& s) { s.foreground = argb; }))
        emit cellsChanged(*changed);
}

CellStyle GridSource::style(int row, int column) const
{
    if (!d->inTable(row, column))
        return {};
    return d->grid.styles[size_t(column - 1)].style(row);
}

void GridSource::setInputNormalizer(InputNormalizer normalizer)
{
    d->normalizer = std::move(normalizer);
}

QString GridSource::normalizedInput(int row, int column, const QString& typed) const
{
    // Calling an empty std::function would throw, so the text goes back as typed. A cell outside
    // the table is passed on with the default format, Text.
    if (!d->normalizer)
        return typed;
    return d->normalizer(style(row, column).format, typed);
}

void GridSource::clear(const GridBlock& block)
{
    const std::optional<GridBlock> inside = d->clipped(block);
    if (!inside)
        return;
    for (int r = inside->row; r < inside->row + inside->rows; ++r) {
        // Each provider row in the block is read and held from now on, because an emptied cell can
        // no longer come from the provider.
        QStringList& cells = d->heldRow(r);
        // Cells past the end of the list are empty already: for columns 2 to 5 of a row with 3
        // texts, only 2 and 3 are cleared.
        const int end = std::min<int>(inside->column + inside->columns - 1, int(cells.size()));
        for (int c = inside->column; c <= end; ++c)
            cells[c - 1].clear();
    }
    emit cellsChanged(*inside);
}

void GridSource::merge(const GridBlock& block)
{
    const std::optional<GridBlock> inside = d->clipped(block);
    if (!inside)
        return;
    QVector<GridBlock>& merges = d->grid.merges;
    const qsizetype before = merges.size();
    // Removing each block that overlaps before adding the new one keeps the two from sharing
    // cells, which split and blockAt rely on when they stop at the first match. The texts of
    // covered cells are kept.
    merges.erase(std::remove_if(merges.begin(), merges.end(),
                                [&](const GridBlock& m) { return overlaps(m, *inside); }),
                 merges.end());
    // A single cell is not stored as a merge, but merging one still removes the merge that covers
    // it. The signal is sent only if the list changed.
    const bool single = inside->rows == 1 && inside->columns == 1;
    if (!single)
        merges.append(*inside);
    if (!single || merges.size() != before)
        emit layoutChanged();
}

void GridSource::split(int row, int column)
{
    QVector<GridBlock>& merges = d->grid.merges;
    for (qsizetype i = 0; i < merges.size(); ++i) {
        if (merges.at(i).contains(row, column)) {
            merges.remove(i);
            emit layoutChanged();
            return;
        }
    }
}

QVector<GridBlock> GridSource::merges() const
{
    return d->grid.merges;
}

GridBlock GridSource::blockAt(int row, int column) const
{
    for (const GridBlock& block : d->grid.merges) {
        if (block.contains(row, column))
            return block;
    }
    return GridBlock{row, column, 1, 1};
}

QString GridSource::textOf(const GridBlock& block) const
{
    // Also keeps a negative count from reaching reserve. Parts of the block outside the table are
    // copied as empty fields.
    if (block.rows < 1 || block.columns < 1)
        return {};
    QVector<QStringList> rows;
    rows.reserve(block.rows);
    for (int r = block.row; r < block.row + block.rows; ++r) {
        QStringList fields;
        fields.reserve(block.columns);
        for (int c = block.column; c < block.column + block.columns; ++c)
            fields.append(cellText(r, c));
        rows.append(fields);
    }
    return toTabText(rows);
}

void GridSource::pasteText(int row, int column, const QString& text)
{
    if (row < 1 || column < 1)
        return;
    const QVector<QStringList> rows = fromTabText(text);
    if (rows.isEmpty())
        return;
    // Pasted rows may differ in length. The widest sets how far the table grows, and a shorter row
    // leaves the cells to its right as they were.
    qsizetype widest = 0;
    for (const QStringList& fields : rows)
        widest = std::max(widest, fields.size());
    const qint64 lastRow = qint64(row) + rows.size() - 1;
    const qint64 lastColumn = qint64(column) + widest - 1;
    // Checked against the size the table would have afterwards and before anything changes, so a
    // paste that is too large does nothing at all.
    if (!grid_file::fitsCaps(std::max<qint64>(lastRow, d->grid.rows),
                             std::max<qint64>(lastColumn, d->grid.columns)))
        return;
    // Must be worked out before the two grow calls, which change the counts it compares with.
    const bool grows = lastRow > d->grid.rows || lastColumn > d->grid.columns;
    d->growRows(int(lastRow));
    d->growColumns(int(lastColumn));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList& fields = rows.at(r);
        // Empty fields are written too, so they clear the cells they land on.
        for (qsizetype c = 0; c < fields.size(); ++c)
            d->setText(row + int(r), column + int(c), fields.at(c));
    }
    if (grows)
        emit reset();
    else
        emit cellsChanged(GridBlock{row, column, int(rows.size()), int(widest)});
}

bool GridSource::save(const QString& path, QString* error) const
{
    QString reason;
    bool saved;
    if (d->cache) {
        // The file holds every text: provider rows are read into a copy while it is written.
        GridData whole = d->grid;
        // Only the copy is filled, so saving leaves the source's own rows with the provider. For
        // the time of writing, all texts are in memory.
        for (int row = 1; row <= whole.rows; ++row) {
            if (d->providerRow(row) != 0)
                whole.texts[size_t(row - 1)] = d->rowTexts(row);
        }
        saved = grid_file::write(path, whole, &reason);
    } else {
        saved = grid_file::write(path, d->grid, &reason);
    }
    // The caller may pass no error string, and one that is passed changes only on failure.
    if (!saved && error)
        *error = reason;
    return saved;
}

bool GridSource::load(const QString& path, QString* error)
{
    QString reason;
    GridData loaded;
    if (!grid_file::read(path, &loaded, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    // Reached only after a complete read, so a failed load emits nothing. The old provider's rows
    // need no reading in, as the grid they belonged to is gone.
    d->grid = std::move(loaded);
    d->dropProvider();
    emit reset();
    return true;
}
