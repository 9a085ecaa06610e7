#include "platform/grid_source.h"
#include "platform/row_cache.h"
#include "tests/support/grid_state.h"
#include "tests/support/test_files.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// A feed over records held in memory.
class ListFeed : public RecordFeed
{
public:
    explicit ListFeed(QVector<QStringList> records) : m_records(std::move(records)) {}
    bool next(QStringList* fields) override
    {
        if (m_next >= m_records.size())
            return false;
        *fields = m_records.at(m_next++);
        return true;
    }

private:
    QVector<QStringList> m_records;
    qsizetype m_next = 0;
};

// Rows made up from their numbers ("r7c2"), counting what the grid asks of it. Row 3 is short
// (one cell) and row 4 empty, as records of a table may read.
class CountingRows : public RowProvider
{
public:
    CountingRows(int rows, int columns) : m_rows(rows), m_columns(columns) {}
    int rowCount() const override { return m_rows; }
    int columnCount() const override { return m_columns; }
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
        const int columns = row == 3 ? 1 : row == 4 ? 0 : m_columns;
        for (int column = 1; column <= columns; ++column)
            cells << QStringLiteral("r%1c%2").arg(row).arg(column);
        return cells;
    }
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

// The texts of one column, top to bottom.
QStringList columnTexts(const GridSource& grid, int column)
{
    QStringList texts;
    for (int r = 1; r <= grid.rowCount(); ++r)
        texts << grid.cellText(r, column);
    return texts;
}

QStringList rowTexts(const GridSource& grid, int row)
{
    QStringList texts;
    for (int c = 1; c <= grid.columnCount(); ++c)
        texts << grid.cellText(row, c);
    return texts;
}

// A 4×3 table: column 1 holds "a" to "d", row r has height 10·r, row 3 a red background in
// every column, and rows 2–3 of columns 1–2 are merged.
void fillLetters(GridSource& grid)
{
    grid.newTable(4, 3);
    const QStringList letters = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                 QStringLiteral("d")};
    for (int r = 1; r <= 4; ++r) {
        grid.setCellText(r, 1, letters.at(r - 1));
        grid.setRowHeight(r, 1, 10 * r);
    }
    grid.setBackground(GridBlock{3, 1, 1, 3}, 0xFFFF0000);
    grid.merge(GridBlock{2, 1, 2, 2});
}

QStringList heights(const GridSource& grid)
{
    QStringList result;
    for (int r = 1; r <= grid.rowCount(); ++r)
        result << QString::number(grid.rowHeight(r));
    return result;
}

QStringList redRows(const GridSource& grid)
{
    QStringList result;
    for (int r = 1; r <= grid.rowCount(); ++r) {
        if (grid.style(r, 3).background == 0xFFFF0000)
            result << QString::number(r);
    }
    return result;
}

// A grid file around the payload, with a correct digest.
QByteArray gridFile(const QByteArray& payload, quint32 version = 1)
{
    QByteArray bytes("TLBGRID", 8);
    char number[8];
    qToBigEndian<quint32>(version, number);
    bytes.append(number, 4);
    qToBigEndian<quint64>(quint64(payload.size()), number);
    bytes.append(number, 8);
    bytes.append(QCryptographicHash::hash(payload, QCryptographicHash::Sha256));
    bytes.append(payload);
    return bytes;
}

QByteArray words(std::initializer_list<quint32> values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const quint32 v : values)
        out << v;
    return bytes;
}

} // namespace

class TestGridSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void rowOperations_data();
    void rowOperations();
    void columnOperations_data();
    void columnOperations();
    void headerCountsStayInsideTheTable();
    void sizesIgnoreCellsOutsideAndNegativeSizes();
    void outsideCellsReadEmptyAndIgnoreWrites();
    void stylesByBlock();
    void stylesOfInsertedAndAppendedRowsArePlain();
    void diagonal_data();
    void diagonal();
    void mergeSplitAndBlockAt();
    void mergesFollowRowAndColumnChanges_data();
    void mergesFollowRowAndColumnChanges();
    void clearKeepsStyles();
    void clipboardText_data();
    void clipboardText();
    void pasteGrowsTheTable();
    void appendFromFeed();
    void providerRowsActLikeHeldRows_data();
    void providerRowsActLikeHeldRows();
    void savingReadsEveryProviderRow();
    void rowCacheIsBounded();
    void providerIsReleasedOnceControlReturns();
    void bulkChangesSignalOnce();
    void normalizedInputUsesTheCellFormat();
    void saveAndLoadRestoreEverything();
    void unreachablePathsFail();
    void badFilesAreRefused_data();
    void badFilesAreRefused();

private:
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // A table with every kind of content, saved to a file.
    QByteArray richFile();

    QTemporaryDir m_dir;
    QString m_richState; // the table behind richFile()
};

void TestGridSource::rowOperations_data()
{
    QTest::addColumn<int>("op"); // 0 insert, 1 delete
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("heights");
    QTest::addColumn<QStringList>("redRows");

    const auto l = [](const char* csv) { return QString::fromLatin1(csv).split(QLatin1Char(',')); };
    QTest::newRow("insert two before row 2")
        << 0 << 2 << 2 << l("a,,,b,c,d") << l("10,0,0,20,30,40") << l("5");
    QTest::newRow("insert before row 1")
        << 0 << 1 << 1 << l(",a,b,c,d") << l("0,10,20,30,40") << l("4");
    QTest::newRow("insert after the last row appends")
        << 0 << 5 << 1 << l("a,b,c,d,") << l("10,20,30,40,0") << l("3");
    QTest::newRow("insert past the end does nothing")
        << 0 << 6 << 1 << l("a,b,c,d") << l("10,20,30,40") << l("3");
    QTest::newRow("insert zero rows does nothing")
        << 0 << 2 << 0 << l("a,b,c,d") << l("10,20,30,40") << l("3");
    QTest::newRow("delete row 2") << 1 << 2 << 1 << l("a,c,d") << l("10,30,40") << l("2");
    QTest::newRow("delete the styled row")
        << 1 << 3 << 1 << l("a,b,d") << l("10,20,40") << QStringList();
    QTest::newRow("delete more rows than remain")
        << 1 << 3 << 9 << l("a,b") << l("10,20") << QStringList();
    QTest::newRow("delete row 0 does nothing")
        << 1 << 0 << 1 << l("a,b,c,d") << l("10,20,30,40") << l("3");
}

void TestGridSource::rowOperations()
{
    QFETCH(int, op);
    QFETCH(int, position);
    QFETCH(int, count);
    QFETCH(QStringList, texts);

    GridSource grid;
    fillLetters(grid);
    if (op == 0)
        grid.insertRows(position, count);
    else
        grid.deleteRows(position, count);
    QCOMPARE(grid.rowCount(), texts.size());
    QCOMPARE(columnTexts(grid, 1), texts);
    QTEST(heights(grid), "heights");
    QTEST(redRows(grid), "redRows");
    QCOMPARE(grid.columnCount(), 3);
}

void TestGridSource::columnOperations_data()
{
    QTest::addColumn<int>("op"); // 0 insert, 1 delete
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("row1");
    QTest::addColumn<QStringList>("widths");
    QTest::addColumn<int>("boldColumn"); // the column whose foreground was set; 0 when gone

    const auto l = [](const char* csv) { return QString::fromLatin1(csv).split(QLatin1Char(',')); };
    QTest::newRow("insert two before column 2")
        << 0 << 2 << 2 << l("x,,,y,z") << l("5,0,0,6,7") << 5;
    QTest::newRow("insert after the last column appends")
        << 0 << 4 << 1 << l("x,y,z,") << l("5,6,7,0") << 3;
    QTest::newRow("delete column 1") << 1 << 1 << 1 << l("y,z") << l("6,7") << 2;
    QTest::newRow("delete the styled column") << 1 << 3 << 1 << l("x,y") << l("5,6") << 0;
    QTest::newRow("delete past the end does nothing")
        << 1 << 4 << 1 << l("x,y,z") << l("5,6,7") << 3;
}

void TestGridSource::columnOperations()
{
    QFETCH(int, op);
    QFETCH(int, position);
    QFETCH(int, count);
    QFETCH(QStringList, row1);
    QFETCH(QStringList, widths);
    QFETCH(int, boldColumn);

    GridSource grid;
    grid.newTable(2, 3);
    grid.pasteText(1, 1, QStringLiteral("x\ty\tz\nshort"));
    for (int c = 1; c <= 3; ++c)
        grid.setColumnWidth(c, 1, 4 + c);
    grid.setForeground(GridBlock{1, 3, 2, 1}, 0xFF0000FF);
    if (op == 0)
        grid.insertColumns(position, count);
    else
        grid.deleteColumns(position, count);

    QCOMPARE(rowTexts(grid, 1), row1);
    QCOMPARE(grid.cellText(2, 1), position == 1 && op == 1 ? QString() : QStringLiteral("short"));
    QStringList actualWidths;
    for (int c = 1; c <= grid.columnCount(); ++c) {
        actualWidths << QString::number(grid.columnWidth(c));
        QCOMPARE(grid.style(2, c).foreground, c == boldColumn ? 0xFF0000FFu : 0u);
    }
    QCOMPARE(actualWidths, widths);
}

void TestGridSource::headerCountsStayInsideTheTable()
{
    GridSource grid;
    grid.newTable(5, 4);
    grid.setHeaderRows(2);
    grid.setHeaderColumns(9);
    QCOMPARE(grid.headerRows(), 2);
    QCOMPARE(grid.headerColumns(), 4);
    grid.deleteRows(2, 4);
    QCOMPARE(grid.headerRows(), 1);
    grid.deleteColumns(1, 2);
    QCOMPARE(grid.headerColumns(), 2);
    grid.insertRows(1, 3);
    QCOMPARE(grid.headerRows(), 1);
    grid.newTable(3, 3);
    QCOMPARE(grid.headerRows(), 0);
    QCOMPARE(grid.headerColumns(), 0);
}

void TestGridSource::sizesIgnoreCellsOutsideAndNegativeSizes()
{
    GridSource grid;
    grid.newTable(3, 3);
    grid.setColumnWidth(2, 5, 150); // runs past the last column
    grid.setRowHeight(0, 2, 80);    // starts before the first row
    grid.setColumnWidth(1, 1, -5);
    QCOMPARE(grid.columnWidth(1), 0);
    QCOMPARE(grid.columnWidth(2), 150);
    QCOMPARE(grid.columnWidth(3), 150);
    QCOMPARE(grid.columnWidth(4), 0);
    QCOMPARE(grid.rowHeight(1), 80);
    QCOMPARE(grid.rowHeight(2), 0);
}

void TestGridSource::outsideCellsReadEmptyAndIgnoreWrites()
{
    GridSource grid;
    grid.newTable(2, 2);
    QSignalSpy changed(&grid, &GridSource::cellsChanged);
    for (const auto& [r, c] : {std::pair{0, 1}, {1, 0}, {3, 1}, {1, 3}, {-1, -1}}) {
        grid.setCellText(r, c, QStringLiteral("x"));
        QCOMPARE(grid.cellText(r, c), QString());
        QVERIFY(grid.style(r, c).isDefault());
    }
    QCOMPARE(changed.count(), 0);
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.columnCount(), 2);
    grid.setCellText(2, 2, QStringLiteral("格"));
    QCOMPARE(grid.cellText(2, 2), QStringLiteral("格"));
    grid.setCellText(2, 2, QStringLiteral("格")); // unchanged text is not announced
    QCOMPARE(changed.count(), 1);
}

void TestGridSource::stylesByBlock()
{
    GridSource grid;
    grid.newTable(6, 4);
    grid.setInputFormat(GridBlock{1, 1, 6, 1}, CellFormat::DateTime);
    grid.setInputFormat(GridBlock{1, 3, 6, 1}, CellFormat::Float);
    grid.setAlignment(GridBlock{2, 1, 3, 3}, 5);
    grid.setBackground(GridBlock{3, 2, 10, 10}, 0xFF00FF00); // clipped to the table
    grid.setCellType(GridBlock{4, 4, 1, 1}, 2);

    for (int r = 1; r <= 6; ++r) {
        for (int c = 1; c <= 4; ++c) {
            const CellStyle s = grid.style(r, c);
            const CellFormat format = c == 1   ? CellFormat::DateTime
                                      : c == 3 ? CellFormat::Float
                                               : CellFormat::Text;
            QCOMPARE(s.format, format);
            QCOMPARE(s.alignment, r >= 2 && r <= 4 && c <= 3 ? 5 : 0);
            QCOMPARE(s.background, r >= 3 && c >= 2 ? 0xFF00FF00u : 0u);
            QCOMPARE(s.cellType, r == 4 && c == 4 ? 2 : 0);
        }
    }
    // Setting back the default on every styled cell leaves a plain table.
    grid.setInputFormat(GridBlock{1, 1, 6, 4}, CellFormat::Text);
    grid.setAlignment(GridBlock{1, 1, 6, 4}, 0);
    grid.setBackground(GridBlock{1, 1, 6, 4}, 0);
    grid.setCellType(GridBlock{1, 1, 6, 4}, 0);
    GridSource plain;
    plain.newTable(6, 4);
    QCOMPARE(gridState(grid), gridState(plain));
}

void TestGridSource::stylesOfInsertedAndAppendedRowsArePlain()
{
    GridSource grid;
    grid.newTable(3, 2);
    grid.setInputFormat(GridBlock{1, 1, 3, 1}, CellFormat::DateTime);
    grid.appendRow();
    grid.insertRows(2, 1);
    ListFeed feed({{QStringLiteral("x")}});
    grid.appendFromFeed(feed);
    QStringList formats;
    for (int r = 1; r <= grid.rowCount(); ++r)
        formats << QString::number(int(grid.style(r, 1).format));
    QCOMPARE(formats, QString::fromLatin1("8,0,8,8,0,0").split(QLatin1Char(',')));
}

void TestGridSource::diagonal_data()
{
    QTest::addColumn<QList<int>>("codes"); // given to setDiagonal in turn
    QTest::addColumn<int>("expected");
    using namespace diagonal;
    QTest::newRow("single line") << QList<int>{Single} << 64;
    QTest::newRow("double line") << QList<int>{Double} << 128;
    QTest::newRow("single then double gives both") << QList<int>{Single, Double} << 192;
    QTest::newRow("double then single gives both") << QList<int>{Double, Single} << 192;
    QTest::newRow("both at once") << QList<int>{Both} << 192;
    QTest::newRow("the same line twice") << QList<int>{Single, Single} << 64;
    QTest::newRow("448 removes single") << QList<int>{Single, Remove} << 0;
    QTest::newRow("448 removes double") << QList<int>{Double, Remove} << 0;
    QTest::newRow("448 removes both") << QList<int>{Single, Double, Remove} << 0;
    QTest::newRow("a line after 448") << QList<int>{Both, Remove, Double} << 128;
    QTest::newRow("an unknown code changes nothing") << QList<int>{Both, 3} << 192;
    QTest::newRow("a code with other bits changes nothing") << QList<int>{Double, 256} << 128;
}

void TestGridSource::diagonal()
{
    QFETCH(QList<int>, codes);
    QFETCH(int, expected);
    GridSource grid;
    grid.newTable(3, 3);
    for (int code : codes)
        grid.setDiagonal(GridBlock{2, 2, 1, 2}, code);
    QCOMPARE(grid.style(2, 2).diagonal, expected);
    QCOMPARE(grid.style(2, 3).diagonal, expected);
    QCOMPARE(grid.style(2, 1).diagonal, 0);
    QCOMPARE(grid.style(3, 2).diagonal, 0);
}

void TestGridSource::mergeSplitAndBlockAt()
{
    GridSource grid;
    grid.newTable(6, 6);
    QSignalSpy layout(&grid, &GridSource::layoutChanged);
    grid.merge(GridBlock{1, 1, 2, 3});
    grid.merge(GridBlock{4, 4, 2, 2});
    QCOMPARE(layout.count(), 2);
    QCOMPARE(grid.blockAt(2, 3), (GridBlock{1, 1, 2, 3}));
    QCOMPARE(grid.blockAt(5, 5), (GridBlock{4, 4, 2, 2}));
    QCOMPARE(grid.blockAt(3, 3), (GridBlock{3, 3, 1, 1}));

    // A merge overlapping both earlier ones replaces them.
    grid.merge(GridBlock{2, 3, 3, 2});
    QCOMPARE(grid.merges(), (QVector<GridBlock>{{2, 3, 3, 2}}));
    QCOMPARE(grid.blockAt(1, 1), (GridBlock{1, 1, 1, 1}));

    // Clipped to the table; a single cell is no merge.
    grid.merge(GridBlock{6, 5, 4, 4});
    QCOMPARE(grid.blockAt(6, 6), (GridBlock{6, 5, 1, 2}));
    grid.merge(GridBlock{1, 1, 1, 1});
    QCOMPARE(grid.merges().size(), 2);

    grid.split(4, 4); // any cell of the block undoes it
    QCOMPARE(grid.merges(), (QVector<GridBlock>{{6, 5, 1, 2}}));
    const int before = layout.count();
    grid.split(1, 1); // no merge there
    QCOMPARE(layout.count(), before);
}

void TestGridSource::mergesFollowRowAndColumnChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QVector<GridBlock>>("merges");
    // The table starts with merges {2,2 2x2} and {5,1 1x2}.
    QTest::newRow("rows inserted above move them")
        << QStringLiteral("insertRows 1 2") << QVector<GridBlock>{{4, 2, 2, 2}, {7, 1, 1, 2}};
    QTest::newRow("rows inserted inside grow the block")
        << QStringLiteral("insertRows 3 1") << QVector<GridBlock>{{2, 2, 3, 2}, {6, 1, 1, 2}};
    QTest::newRow("deleting a row of the block shrinks it")
        << QStringLiteral("deleteRows 2 1") << QVector<GridBlock>{{2, 2, 1, 2}, {4, 1, 1, 2}};
    QTest::newRow("deleting all its rows removes it")
        << QStringLiteral("deleteRows 1 3") << QVector<GridBlock>{{2, 1, 1, 2}};
    QTest::newRow("deleting a column leaves single cells unmerged")
        << QStringLiteral("deleteColumns 2 1") << QVector<GridBlock>{{2, 2, 2, 1}};
    QTest::newRow("columns inserted inside grow the block")
        << QStringLiteral("insertColumns 3 2") << QVector<GridBlock>{{2, 2, 2, 4}, {5, 1, 1, 2}};
}

void TestGridSource::mergesFollowRowAndColumnChanges()
{
    QFETCH(QString, change);
    GridSource grid;
    grid.newTable(6, 4);
    grid.merge(GridBlock{2, 2, 2, 2});
    grid.merge(GridBlock{5, 1, 1, 2});
    const QStringList parts = change.split(QLatin1Char(' '));
    const int position = parts.at(1).toInt();
    const int count = parts.at(2).toInt();
    if (parts.at(0) == QLatin1String("insertRows"))
        grid.insertRows(position, count);
    else if (parts.at(0) == QLatin1String("deleteRows"))
        grid.deleteRows(position, count);
    else if (parts.at(0) == QLatin1String("insertColumns"))
        grid.insertColumns(position, count);
    else
        grid.deleteColumns(position, count);
    QTEST(grid.merges(), "merges");
}

void TestGridSource::clearKeepsStyles()
{
    GridSource grid;
    grid.newTable(3, 3);
    grid.pasteText(1, 1, QStringLiteral("a\tb\tc\nd\te\tf\ng\th\ti"));
    grid.setBackground(GridBlock{2, 2, 1, 1}, 0xFF123456);
    QSignalSpy changed(&grid, &GridSource::cellsChanged);
    grid.clear(GridBlock{2, 2, 5, 5});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<GridBlock>(), (GridBlock{2, 2, 2, 2}));
    QCOMPARE(grid.textOf(GridBlock{1, 1, 3, 3}), QStringLiteral("a\tb\tc\nd\t\t\ng\t\t"));
    QCOMPARE(grid.style(2, 2).background, 0xFF123456u);
}

void TestGridSource::clipboardText_data()
{
    QTest::addColumn<QStringList>("cells"); // row 1 of the table
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringList{QStringLiteral("张三"), QStringLiteral("1200.5")}
                           << QStringLiteral("张三\t1200.5");
    QTest::newRow("empty cells keep their place")
        << QStringList{QString(), QStringLiteral("b"), QString()} << QStringLiteral("\tb\t");
    QTest::newRow("a tab, a line end and quotes are quoted")
        << QStringList{QStringLiteral("a\tb"), QStringLiteral("第一行\n第二行"),
                       QStringLiteral("say \"hi\"")}
        << QStringLiteral("\"a\tb\"\t\"第一行\n第二行\"\t\"say \"\"hi\"\"\"");
}

void TestGridSource::clipboardText()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, text);
    GridSource grid;
    grid.newTable(1, int(cells.size()));
    for (int c = 1; c <= cells.size(); ++c)
        grid.setCellText(1, c, cells.at(c - 1));
    QCOMPARE(grid.textOf(GridBlock{1, 1, 1, int(cells.size())}), text);

    // Pasting the text elsewhere gives the same cells back.
    grid.pasteText(3, 2, text);
    for (int c = 1; c <= cells.size(); ++c)
        QCOMPARE(grid.cellText(3, c + 1), cells.at(c - 1));
}

void TestGridSource::pasteGrowsTheTable()
{
    GridSource grid;
    grid.newTable(2, 2);
    grid.setCellText(1, 1, QStringLiteral("keep"));
    // Spreadsheets end the copied text with CR LF; that does not add an empty row.
    grid.pasteText(2, 2, QStringLiteral("a\tb\tc\r\nd\te\r\n"));
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.columnCount(), 4);
    QCOMPARE(grid.textOf(GridBlock{1, 1, 3, 4}), QStringLiteral("keep\t\t\t\n\ta\tb\tc\n\td\te\t"));
    grid.pasteText(1, 1, QString());
    QCOMPARE(grid.cellText(1, 1), QStringLiteral("keep"));
    grid.pasteText(0, 1, QStringLiteral("x"));
    QCOMPARE(grid.rowCount(), 3);
}

void TestGridSource::appendFromFeed()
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
Q_DECLARE_METATYPE(GridChange)

void TestGridSource::providerRowsActLikeHeldRows_data()
{
    QTest::addColumn<GridChange>("change");
    QTest::addRow("none") << GridChange([](GridSource&) {});
    QTest::addRow("rows inserted and deleted among provider rows") << GridChange([](GridSource& g) {
        g.insertRows(70, 3);
        g.setCellText(71, 2, QStringLiteral("new"));
        g.deleteRows(2, 5);
        g.deleteRows(100, 60);
    });
    QTest::addRow("cells written, short rows grown") << GridChange([](GridSource& g) {
        g.setCellText(2, 1, QStringLiteral("edited"));
        g.setCellText(4, 3, QStringLiteral("past the short row"));
        g.setCellText(5, 3, QString());
    });
    QTest::addRow("cleared and pasted") << GridChange([](GridSource& g) {
        g.clear({60, 2, 10, 2});
        g.pasteText(140, 2, QStringLiteral("a\tb\nc\td\ne\tf\ng\th\ni\tj\nk\tl\nm\tn"));
    });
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
        g.setAlignment({1, 3, 152, 1}, 6);
        g.setRowHeight(80, 3, 90);
        g.merge({10, 1, 2, 2});
    });
}

void TestGridSource::providerRowsActLikeHeldRows()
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
    QCOMPARE(gridState(read), gridState(held));

    change(held);
    change(read);
    QCOMPARE(gridState(read), gridState(held));
    QCOMPARE(read.textOf({1, 1, read.rowCount(), read.columnCount()}),
             held.textOf({1, 1, held.rowCount(), held.columnCount()}));
}

void TestGridSource::savingReadsEveryProviderRow()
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
    QCOMPARE(readBytes(file(QStringLiteral("read.grd"))),
             readBytes(file(QStringLiteral("held.grd"))));
    // Saving does not keep what it read: the first rows are read from the provider again.
    const int fetches = rows->fetches;
    read.cellText(1, 1);
    QCOMPARE(rows->fetches, fetches + 1);
}

void TestGridSource::rowCacheIsBounded()
{
    const auto rows = std::make_shared<CountingRows>(100000, 2);
    GridSource grid;
    grid.appendRows(rows);
    QCOMPARE(rows->fetches, 0);

    // A row's block is read once and answers its neighbours.
    QCOMPARE(grid.cellText(1, 1), QStringLiteral("r1c1"));
    QCOMPARE(grid.cellText(RowCache::kBlockRows, 2),
             QStringLiteral("r%1c2").arg(RowCache::kBlockRows));
    QCOMPARE(rows->fetches, 1);
    QCOMPARE(rows->rowsRead, RowCache::kBlockRows);

    // Reading far rows keeps the blocks read most recently and lets the oldest go.
    const int step = 1000;
    for (int block = 1; block < RowCache::kBlocks; ++block)
        QCOMPARE(grid.cellText(block * step, 1), QStringLiteral("r%1c1").arg(block * step));
    QCOMPARE(rows->fetches, RowCache::kBlocks);
    grid.cellText(2, 1);
    QCOMPARE(rows->fetches, RowCache::kBlocks);
    grid.cellText(RowCache::kBlocks * step, 1);
    QCOMPARE(rows->fetches, RowCache::kBlocks + 1);
    grid.cellText(3, 1); // still there: it was read after the block that went
    QCOMPARE(rows->fetches, RowCache::kBlocks + 1);
    grid.cellText(step, 1);
    QCOMPARE(rows->fetches, RowCache::kBlocks + 2);

    // A pass over every row asks for each block once at most.
    const int fetches = rows->fetches;
    for (int row = 1; row <= grid.rowCount(); ++row)
        grid.cellText(row, 2);
    QVERIFY(rows->fetches - fetches <= 100000 / RowCache::kBlockRows + 1);
    QCOMPARE(grid.cellText(100000, 2), QStringLiteral("r100000c2"));
}

void TestGridSource::providerIsReleasedOnceControlReturns()
{
    const auto rows = std::make_shared<CountingRows>(1000, 2);
    {
        GridSource grid;
        grid.appendRows(rows);
        grid.cellText(1, 1);
        grid.cellText(900, 1);
        grid.cellText(500, 1);
        QCOMPARE(rows->releases, 0);
        QCoreApplication::processEvents();
        QCOMPARE(rows->releases, 1);
        grid.cellText(2, 1); // already read: nothing to release
        QCoreApplication::processEvents();
        QCOMPARE(rows->releases, 1);

        grid.releaseRows();
        QCOMPARE(rows->releases, 2);
        grid.cellText(700, 1);
    }
    // A source gone before control returned releases nothing more.
    QCoreApplication::processEvents();
    QCOMPARE(rows->releases, 2);
}

void TestGridSource::bulkChangesSignalOnce()
{
    GridSource grid;
    QSignalSpy reset(&grid, &GridSource::reset);
    QSignalSpy cells(&grid, &GridSource::cellsChanged);
    QSignalSpy layout(&grid, &GridSource::layoutChanged);

    grid.newTable(10, 5);
    QVector<QStringList> records(1000, QStringList(20, QStringLiteral("v")));
    ListFeed feed(records);
    grid.appendFromFeed(feed);
    grid.insertRows(3, 50);
    grid.deleteRows(3, 50);
    grid.insertColumns(2, 3);
    grid.deleteColumns(2, 3);
    grid.pasteText(1000, 19, QStringLiteral("a\tb\tc\nd\te\tf")); // grows the columns
    QCOMPARE(reset.count(), 7);
    QCOMPARE(cells.count(), 0);

    grid.pasteText(1, 1, QStringLiteral("a\tb\nc\td"));
    grid.setBackground(GridBlock{1, 1, 500, 20}, 0xFF00FF00);
    grid.clear(GridBlock{1, 1, 500, 20});
    QCOMPARE(cells.count(), 3);
    QCOMPARE(cells.at(0).at(0).value<GridBlock>(), (GridBlock{1, 1, 2, 2}));

    grid.setColumnWidth(1, 20, 100);
    grid.setRowHeight(1, 1000, 50);
    grid.merge(GridBlock{1, 1, 2, 2});
    grid.setHeaderRows(1);
    QCOMPARE(layout.count(), 4);
    QCOMPARE(reset.count(), 7);
}

void TestGridSource::normalizedInputUsesTheCellFormat()
{
    GridSource grid;
    grid.newTable(2, 2);
    grid.setInputFormat(GridBlock{1, 1, 2, 1}, CellFormat::DateTime);
    QCOMPARE(grid.normalizedInput(1, 1, QStringLiteral("20080808")), QStringLiteral("20080808"));
    grid.setInputNormalizer([](CellFormat format, const QString& typed) {
        return QStringLiteral("%1:%2").arg(int(format)).arg(typed);
    });
    QCOMPARE(grid.normalizedInput(2, 1, QStringLiteral("t")), QStringLiteral("8:t"));
    QCOMPARE(grid.normalizedInput(2, 2, QStringLiteral("t")), QStringLiteral("0:t"));
    grid.newTable(1, 1); // the normaliser belongs to the window, not to the table
    QCOMPARE(grid.normalizedInput(1, 1, QStringLiteral("t")), QStringLiteral("0:t"));
}

QByteArray TestGridSource::richFile()
{
    GridSource grid;
    grid.newTable(5, 4);
    grid.pasteText(1, 1,
                   QStringLiteral("执 行  日  期\t\t 月  利  率‰\t备      注\n"
                                  "2008年8月8日\t\t5.1\t\"两行\n备注\"\n"
                                  "\t𠀀村\t\t"));
    grid.setCellText(5, 4, QStringLiteral("末"));
    grid.setHeaderRows(1);
    grid.setHeaderColumns(1);
    grid.setColumnWidth(1, 1, 250);
    grid.setColumnWidth(3, 2, 180);
    grid.setRowHeight(2, 3, 60);
    grid.setInputFormat(GridBlock{2, 1, 4, 1}, CellFormat::DateTime);
    grid.setInputFormat(GridBlock{2, 3, 4, 1}, CellFormat::Float);
    grid.setAlignment(GridBlock{1, 1, 1, 4}, 5);
    grid.setBackground(GridBlock{1, 1, 1, 4}, 0xFFC0C0C0);
    grid.setForeground(GridBlock{3, 2, 2, 3}, 0x80FF0000);
    grid.setDiagonal(GridBlock{5, 1, 1, 1}, diagonal::Double);
    grid.setDiagonal(GridBlock{5, 1, 1, 2}, diagonal::Single);
    grid.setCellType(GridBlock{4, 4, 2, 1}, 3);
    grid.merge(GridBlock{1, 1, 1, 2});
    grid.merge(GridBlock{4, 2, 2, 2});
    const QString path = file(QStringLiteral("rich.grd"));
    if (!grid.save(path))
        return {};
    m_richState = gridState(grid);
    return readBytes(path);
}

void TestGridSource::saveAndLoadRestoreEverything()
{
    const QByteArray bytes = richFile();
    QVERIFY(!bytes.isEmpty());
    // Rate tables are grid files without an extension.
    const QString path = file(QStringLiteral("利率表1"));
    writeBytes(path, bytes);

    GridSource loaded;
    loaded.newTable(2, 2);
    loaded.setCellText(1, 1, QStringLiteral("old"));
    QSignalSpy reset(&loaded, &GridSource::reset);
    QString error;
    QVERIFY2(loaded.load(path, &error), qPrintable(error));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(gridState(loaded), m_richState);
    QCOMPARE(loaded.cellText(2, 4), QStringLiteral("两行\n备注"));
    QCOMPARE(loaded.cellText(3, 2), QStringLiteral("𠀀村"));
    QCOMPARE(loaded.style(5, 1).diagonal, diagonal::Both);
    QCOMPARE(loaded.style(5, 2).diagonal, diagonal::Single);

    // Saving the loaded table gives the same bytes: nothing was lost or added on the way.
    const QString again = file(QStringLiteral("again.grd"));
    QVERIFY(loaded.save(again));
    QCOMPARE(readBytes(again), bytes);

    GridSource empty;
    QVERIFY(empty.save(file(QStringLiteral("empty.grd"))));
    QVERIFY(loaded.load(file(QStringLiteral("empty.grd"))));
    QCOMPARE(gridState(loaded), gridState(empty));
}

void TestGridSource::unreachablePathsFail()
{
    GridSource grid;
    grid.newTable(1, 1);
    QString error;
    QVERIFY(!grid.save(file(QStringLiteral("no/such/folder/x.grd")), &error));
    QVERIFY(error.startsWith(QStringLiteral("无法写入表格文件")));

    const QString before = gridState(grid);
    QVERIFY(!grid.load(file(QStringLiteral("利率表9")), &error));
    QVERIFY(error.startsWith(QStringLiteral("无法打开表格文件")));
    QCOMPARE(gridState(grid), before);
}

void TestGridSource::badFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    const QByteArray good = richFile();
    QVERIFY(!good.isEmpty());
    const QString truncated = QStringLiteral("表格文件不完整");
    const QString damaged = QStringLiteral("表格文件已损坏");

    QTest::newRow("empty file") << QByteArray() << QStringLiteral("表格文件是空的");
    QTest::newRow("foreign file") << QByteArray("PK\x03\x04 a zip archive")
                                  << QStringLiteral("不是表格文件");
    QTest::newRow("foreign file with the name's first letters")
        << QByteArray("TLBGRAPH and more") << QStringLiteral("不是表格文件");
    QTest::newRow("cut inside the magic") << good.left(5) << truncated;
    QTest::newRow("cut inside the header") << good.left(30) << truncated;
    QTest::newRow("header only") << good.left(52) << truncated;
    QTest::newRow("cut in the middle") << good.left(good.size() / 2) << truncated;
    QTest::newRow("one byte short") << good.chopped(1) << truncated;
    QTest::newRow("one byte too many") << good + QByteArray(1, '\0') << damaged;

    QByteArray flipped = good;
    flipped[flipped.size() - 40] = char(flipped.at(flipped.size() - 40) ^ 0x01);
    QTest::newRow("a flipped bit in the payload") << flipped << damaged;
    QByteArray digest = good;
    digest[25] = char(digest.at(25) ^ 0x80);
    QTest::newRow("a flipped bit in the digest") << digest << damaged;

    QByteArray newer = good;
    newer[11] = 2;
    QTest::newRow("a newer version")
        << newer << QStringLiteral("表格文件的版本太新，请使用新版程序打开");
    QByteArray zero = good;
    zero[11] = 0;
    QTest::newRow("version 0") << zero << damaged;

    // Files with a sound header and digest whose payload is not sound.
    QTest::newRow("absurd size") << gridFile(words({100000, 100000, 0, 0}))
                                 << QStringLiteral("表格的行列数超出允许的范围");
    QTest::newRow("too many columns")
        << gridFile(words({1, 20000, 0, 0})) << QStringLiteral("表格的行列数超出允许的范围");
    QTest::newRow("rows the file cannot hold")
        << gridFile(words({1000000, 10, 0, 0, 0, 0})) << damaged;
    QTest::newRow("header rows beyond the table")
        << gridFile(words({1, 1, 2, 0, 0, 0, 0, 0, 0})) << damaged;
    QTest::newRow("a text longer than the file")
        << gridFile(words({1, 1, 0, 0, 0, 0, 1, 0x7FFFFFF0, 0, 0})) << damaged;
    QTest::newRow("more fields than columns")
        << gridFile(words({1, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0})) << damaged;
    QTest::newRow("an unknown input format")
        << gridFile(words({1, 1, 0, 0, 0, 0, 0, 1, 1, 2, 1, 0, 9, 0, 0, 0, 0}) +
                    words({2, 0, 0, 0, 0, 0, 0, 0}))
        << damaged;
    QTest::newRow("overlapping merges")
        << gridFile(words({3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 2, 2, 2, 2, 2, 2})) << damaged;
    QTest::newRow("a merge outside the table")
        << gridFile(words({2, 2, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 1})) << damaged;
    QTest::newRow("trailing bytes in the payload")
        << gridFile(words({0, 0, 0, 0, 0, 0, 0, 0, 7})) << damaged;
}

void TestGridSource::badFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    const QString path = file(QStringLiteral("bad.grd"));
    writeBytes(path, bytes);

    GridSource grid;
    fillLetters(grid);
    grid.setInputFormat(GridBlock{1, 1, 4, 1}, CellFormat::DateTime);
    const QString before = gridState(grid);
    QSignalSpy reset(&grid, &GridSource::reset);
    QString error;
    QVERIFY(!grid.load(path, &error));
    QTEST(error, "error");
    QCOMPARE(gridState(grid), before);
    QCOMPARE(reset.count(), 0);
}

QTEST_GUILESS_MAIN(TestGridSource)
#include "test_grid_source.moc"
