// Rows appended from a feed or read on demand from a provider, held in a bounded cache.
#include "platform/grid_source.h"
#include "platform/row_cache.h"
#include "tests/platform/grid_source_fixture.h"
#include "tests/support/grid_state.h"
#include "tests/support/test_files.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Rows made up from their numbers ("r7c2"), counting what the grid asks of it. Row 3 is short
// (one cell) and row 4 empty, as records of a table may read.
class CountingRows : public RowProvider
{
public:
    CountingRows(int rows, int columns) : m_rows(rows), m_columns(columns) {}
    int rowCount() const override { return m_rows; }
    int columnCount() const override { return m_columns; }
    // Appends the rows first to first + count - 1 to the vector, numbered from 1. The counters
    // record the call itself, so a test can tell a row read from the provider from one answered by
    // the cache.
    bool fetch(int first, int count, std::vector<QStringList>* rows) override
    {
        ++fetches;
        rowsRead += count;
        for (int row = first; row < first + count; ++row)
            rows->push_back(texts(row));
        return true;
    }
    void release() override { ++releases; }

    QStringList texts(int row) const
    {
        QStringList cells;
        // Rows 3 and 4 return fewer cells than columnCount() promises, so a reader must not index
        // a row by the column count.
        const int columns = row == 3 ? 1 : row == 4 ? 0 : m_columns;
        for (int column = 1; column <= columns; ++column)
            cells << QStringLiteral("r%1c%2").arg(row).arg(column);
        return cells;
    }
    // Gives the same rows without going through fetch(), so filling a table for comparison leaves
    // the counters alone.
    QVector<QStringList> all() const
    {
        QVector<QStringList> records;
        for (int row = 1; row <= m_rows; ++row)
            records << texts(row);
        return records;
    }

    int fetches = 0;
    int rowsRead = 0;
    int releases = 0;

private:
    int m_rows;
    int m_columns;
};

} // namespace

// The class pairs a table that reads from a provider with one that holds the same rows, or counts
// the provider calls and signals that a change causes.
class TestGridSourceRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void appendFromFeed();
    void providerRowsActLikeHeldRows_data();
    void providerRowsActLikeHeldRows();
    void savingReadsEveryProviderRow();
    void rowCacheIsBounded();
    void providerIsReleasedOnceControlReturns();
    void bulkChangesSignalOnce();

private:
    QString file(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestGridSourceRows::appendFromFeed()
{
    GridSource grid;
    grid.newTable(1, 2);
    grid.setCellText(1, 1, QStringLiteral("名"));
    ListFeed feed({{QStringLiteral("张三"), QStringLiteral("2012年3月5日")},
                   {QStringLiteral("李四"), QString(), QStringLiteral("5.1"), QStringLiteral("x")},
                   {}});
    QCOMPARE(grid.appendFromFeed(feed), 3);
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.columnCount(), 4);
    QCOMPARE(grid.cellText(1, 1), QStringLiteral("名"));
    QCOMPARE(rowTexts(grid, 2), (QStringList{QStringLiteral("张三"), QStringLiteral("2012年3月5日"),
                                             QString(), QString()}));
    QCOMPARE(rowTexts(grid, 3), (QStringList{QStringLiteral("李四"), QString(),
                                             QStringLiteral("5.1"), QStringLiteral("x")}));
    QCOMPARE(rowTexts(grid, 4), QStringList(4, QString()));
    ListFeed empty({});
    QCOMPARE(grid.appendFromFeed(empty), 0);
}

// A caption row, 150 provider rows (more than two cache blocks) and a totals row, read from the
// provider or held in full; every change must leave both tables alike.
using GridChange = std::function<void(GridSource&)>;
// Lets QTest keep the std::function as a value in its data table.
Q_DECLARE_METATYPE(GridChange)

void TestGridSourceRows::providerRowsActLikeHeldRows_data()
{
    QTest::addColumn<GridChange>("change");
    // The lambda is wrapped in GridChange because a value must have exactly the type its column
    // was declared with.
    QTest::addRow("none") << GridChange([](GridSource&) {});
    // Three new rows make 155. Deleting rows 2 to 6 drops the first five provider rows and leaves
    // 150, and the last call is cut to rows 100 to 150, which takes the totals row too and leaves
    // 99.
    QTest::addRow("rows inserted and deleted among provider rows") << GridChange([](GridSource& g) {
        g.insertRows(70, 3);
        g.setCellText(71, 2, QStringLiteral("new"));
        g.deleteRows(2, 5);
        g.deleteRows(100, 60);
    });
    QTest::addRow("cells written, short rows grown") << GridChange([](GridSource& g) {
        g.setCellText(2, 1, QStringLiteral("edited"));
        // The caption shifts the provider rows down by one, so grid row 4 is the provider's row 3
        // with one cell, and grid row 5 its empty row 4. The write to column 3 has to grow the
        // short row first.
        g.setCellText(4, 3, QStringLiteral("past the short row"));
        g.setCellText(5, 3, QString());
    });
    QTest::addRow("cleared and pasted") << GridChange([](GridSource& g) {
        g.clear({60, 2, 10, 2});
        // Seven lines of two cells overwrite rows 140 to 146, all of them provider rows, without
        // growing the table.
        g.pasteText(140, 2, QStringLiteral("a\tb\nc\td\ne\tf\ng\th\ni\tj\nk\tl\nm\tn"));
    });
    // The table goes from three columns to five and then to four, now starting with the two
    // inserted ones. The last write therefore puts text into a column that the provider does not
    // know.
    QTest::addRow("columns inserted and deleted") << GridChange([](GridSource& g) {
        g.insertColumns(2, 2);
        g.deleteColumns(1, 1);
        g.setCellText(90, 1, QStringLiteral("x"));
    });
    QTest::addRow("more rows fed after them") << GridChange([](GridSource& g) {
        ListFeed feed({{QStringLiteral("fed")}});
        g.appendFromFeed(feed);
        g.appendRow();
    });
    QTest::addRow("styles, sizes and merges") << GridChange([](GridSource& g) {
        // Covers column 3 of all 152 rows: the caption, the 150 provider rows and the totals row.
        g.setAlignment({1, 3, 152, 1}, 6);
        g.setRowHeight(80, 3, 90);
        g.merge({10, 1, 2, 2});
    });
}

void TestGridSourceRows::providerRowsActLikeHeldRows()
{
    QFETCH(GridChange, change);
    const auto rows = std::make_shared<CountingRows>(150, 3);
    const auto fill = [](GridSource& g) {
        g.newTable(1, 2);
        g.setCellText(1, 1, QStringLiteral("名"));
        g.setHeaderRows(1);
    };
    GridSource held;
    fill(held);
    ListFeed feed(rows->all());
    QCOMPARE(held.appendFromFeed(feed), 150);
    GridSource read;
    fill(read);
    QCOMPARE(read.appendRows(rows), 150);
    for (GridSource* g : {&held, &read}) {
        g->appendRow();
        g->setCellText(152, 1, QStringLiteral("合计"));
    }
    // Comparing before the change shows whether a difference comes from reading the rows or from
    // the change itself.
    QCOMPARE(gridState(read), gridState(held));

    change(held);
    change(read);
    QCOMPARE(gridState(read), gridState(held));
    QCOMPARE(read.textOf({1, 1, read.rowCount(), read.columnCount()}),
             held.textOf({1, 1, held.rowCount(), held.columnCount()}));
}

void TestGridSourceRows::savingReadsEveryProviderRow()
{
    const auto rows = std::make_shared<CountingRows>(5000, 4);
    GridSource held;
    ListFeed feed(rows->all());
    held.appendFromFeed(feed);
    GridSource read;
    read.appendRows(rows);
    for (GridSource* g : {&held, &read})
        g->setCellText(2500, 2, QStringLiteral("edited"));
    QVERIFY(held.save(file(QStringLiteral("held.grd"))));
    QVERIFY(read.save(file(QStringLiteral("read.grd"))));
    // Equal bytes mean that the file holds the provider's texts in full, along with the cell
    // edited in the middle, and nothing about where they came from.
    QCOMPARE(readBytes(file(QStringLiteral("read.grd"))),
             readBytes(file(QStringLiteral("held.grd"))));
    // Saving does not keep what it read: the first rows are read from the provider again.
    const int fetches = rows->fetches;
    read.cellText(1, 1);
    QCOMPARE(rows->fetches, fetches + 1);
}

void TestGridSourceRows::rowCacheIsBounded()
{
    const auto rows = std::make_shared<CountingRows>(100000, 2);
    GridSource grid;
    grid.appendRows(rows);
    // Appending asks the provider for its row and column counts but reads no rows.
    QCOMPARE(rows->fetches, 0);

    // A row's block is read once and answers its neighbours.
    QCOMPARE(grid.cellText(1, 1), QStringLiteral("r1c1"));
    QCOMPARE(grid.cellText(RowCache::kBlockRows, 2),
             QStringLiteral("r%1c2").arg(RowCache::kBlockRows));
    QCOMPARE(rows->fetches, 1);
    // One call asked for a whole block, so the last row of the block needed no second one.
    QCOMPARE(rows->rowsRead, RowCache::kBlockRows);

    // Reading far rows keeps the blocks read most recently and lets the oldest go.
    const int step = 1000;
    for (int block = 1; block < RowCache::kBlocks; ++block)
        QCOMPARE(grid.cellText(block * step, 1), QStringLiteral("r%1c1").arg(block * step));
    // Row 1 and the kBlocks - 1 rows of the loop have now filled the cache exactly.
    QCOMPARE(rows->fetches, RowCache::kBlocks);
    // Answered from the cache, and this makes the first block the most recently read. The block
    // with row 1000 is now the oldest and gives way to the next new one.
    grid.cellText(2, 1);
    QCOMPARE(rows->fetches, RowCache::kBlocks);
    grid.cellText(RowCache::kBlocks * step, 1);
    QCOMPARE(rows->fetches, RowCache::kBlocks + 1);
    grid.cellText(3, 1); // still there: it was read after the block that went
    QCOMPARE(rows->fetches, RowCache::kBlocks + 1);
    // Row 1000 was in the block that had to go, so it costs another fetch.
    grid.cellText(step, 1);
    QCOMPARE(rows->fetches, RowCache::kBlocks + 2);

    // A pass over every row asks for each block once at most.
    const int fetches = rows->fetches;
    for (int row = 1; row <= grid.rowCount(); ++row)
        grid.cellText(row, 2);
    // The division rounds down and the extra one stands for a last, partly filled block. With
    // blocks of 300 rows, for instance, 333 would cover 99900 rows and the last 100 would need one
    // more.
    QVERIFY(rows->fetches - fetches <= 100000 / RowCache::kBlockRows + 1);
    QCOMPARE(grid.cellText(100000, 2), QStringLiteral("r100000c2"));
}

void TestGridSourceRows::providerIsReleasedOnceControlReturns()
{
    const auto rows = std::make_shared<CountingRows>(1000, 2);
    {
        GridSource grid;
        grid.appendRows(rows);
        // Three reads from distant rows all happen before the event loop runs. They must lead to
        // one release together, and not to one after each read.
        grid.cellText(1, 1);
        grid.cellText(900, 1);
        grid.cellText(500, 1);
        QCOMPARE(rows->releases, 0);
        QCoreApplication::processEvents();
        QCOMPARE(rows->releases, 1);
        grid.cellText(2, 1); // already read: nothing to release
        QCoreApplication::processEvents();
        QCOMPARE(rows->releases, 1);

        // A direct call releases at once, without waiting for the event loop.
        grid.releaseRows();
        QCOMPARE(rows->releases, 2);
        // This read would be followed by a release later, but the grid is destroyed at the end of
        // the block. The provider lives on through the shared pointer, so its counter can still be
        // checked.
        grid.cellText(700, 1);
    }
    // A source gone before control returned releases nothing more.
    QCoreApplication::processEvents();
    QCOMPARE(rows->releases, 2);
}

void TestGridSourceRows::bulkChangesSignalOnce()
{
    GridSource grid;
    QSignalSpy reset(&grid, &GridSource::reset);
    QSignalSpy cells(&grid, &GridSource::cellsChanged);
    QSignalSpy layout(&grid, &GridSource::layoutChanged);

    grid.newTable(10, 5);
    // A thousand rows of 20 cells bring the table to 1010 rows and 20 columns, large enough that a
    // signal per row or cell would be obvious in the counts.
    QVector<QStringList> records(1000, QStringList(20, QStringLiteral("v")));
    ListFeed feed(records);
    grid.appendFromFeed(feed);
    grid.insertRows(3, 50);
    grid.deleteRows(3, 50);
    grid.insertColumns(2, 3);
    grid.deleteColumns(2, 3);
    grid.pasteText(1000, 19, QStringLiteral("a\tb\tc\nd\te\tf")); // grows the columns
    // One reset for each of the seven calls above. The paste counts among them because it reaches
    // column 21, and a change of the table's size is announced as a reset instead of cellsChanged.
    QCOMPARE(reset.count(), 7);
    QCOMPARE(cells.count(), 0);

    // This paste stays inside the table, so it sends cellsChanged with the pasted 2 by 2 block and
    // no reset.
    grid.pasteText(1, 1, QStringLiteral("a\tb\nc\td"));
    grid.setBackground(GridBlock{1, 1, 500, 20}, 0xFF00FF00);
    grid.clear(GridBlock{1, 1, 500, 20});
    QCOMPARE(cells.count(), 3);
    QCOMPARE(cells.at(0).at(0).value<GridBlock>(), (GridBlock{1, 1, 2, 2}));

    grid.setColumnWidth(1, 20, 100);
    grid.setRowHeight(1, 1000, 50);
    grid.merge(GridBlock{1, 1, 2, 2});
    grid.setHeaderRows(1);
    // Width, height, merge and header count give one signal each, however many rows or columns the
    // call covers.
    QCOMPARE(layout.count(), 4);
    QCOMPARE(reset.count(), 7);
}

QTEST_GUILESS_MAIN(TestGridSourceRows)
#include "test_grid_source_rows.moc"
