/*
 * Checks an in-memory GridSource through its public calls: inserting and deleting rows and
 * columns, sizes, styles, diagonals, merges, clipboard text and input normalising. A test builds
 * its own table, changes it and reads it back, so no state passes from one test to the next. Tests
 * with several cases take them from a slot of the same name ending in _data, which pairs a change
 * with the result it must give. Rows and columns count from 1, and a GridBlock lists top row, left
 * column, row count and column count. Many cases pass positions outside the table, where a call
 * either clips or does nothing, and the expected values pin down which.
 */
#include "platform/grid_source.h"
#include "tests/platform/grid_source_fixture.h"
#include "tests/support/grid_state.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The texts of one column, top to bottom.
QStringList columnTexts(const GridSource& grid, int column)
{
    QStringList texts;
    for (int r = 1; r <= grid.rowCount(); ++r)
        texts << grid.cellText(r, column);
    return texts;
}

// Gives the heights as strings so that a data row can list them in one comma-separated literal. A
// row whose height was not set comes out as "0".
QStringList heights(const GridSource& grid)
{
    QStringList result;
    for (int r = 1; r <= grid.rowCount(); ++r)
        result << QString::number(grid.rowHeight(r));
    return result;
}

// Looks at column 3 only, where the starting table of rowOperations() has its one red cell. The
// result tells which row that cell has moved to, or is empty once its row is deleted.
QStringList redRows(const GridSource& grid)
{
    QStringList result;
    for (int r = 1; r <= grid.rowCount(); ++r) {
        if (grid.style(r, 3).background == 0xFFFF0000)
            result << QString::number(r);
    }
    return result;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and repeats a slot for each row
// its _data partner adds. The pairing goes by name alone, so both slots have to be renamed
// together.
class TestGridSource : public QObject
{
    Q_OBJECT

private slots:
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
    void normalizedInputUsesTheCellFormat();
};

// The starting table holds a, b, c, d in column 1, with heights 10 to 40 and the red cell in row
// 3. Cases that must do nothing expect exactly these values again.
void TestGridSource::rowOperations_data()
{
    QTest::addColumn<int>("op"); // 0 insert, 1 delete
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("heights");
    QTest::addColumn<QStringList>("redRows");

    // split() keeps empty parts, so "a,,,b,c,d" gives six texts, two of them empty. It also
    // returns at least one entry, which is why an expectation of no red rows is written
    // QStringList() instead.
    const auto l = [](const char* csv) { return QString::fromLatin1(csv).split(QLatin1Char(',')); };
    // Row 1 stays, the new rows become 2 and 3, and b moves from row 2 to row 4. The red cell
    // moves from row 3 to row 5 in the same way.
    QTest::newRow("insert two before row 2")
        << 0 << 2 << 2 << l("a,,,b,c,d") << l("10,0,0,20,30,40") << l("5");
    QTest::newRow("insert before row 1")
        << 0 << 1 << 1 << l(",a,b,c,d") << l("0,10,20,30,40") << l("4");
    // With four rows, position 5 is the last one accepted, because it stands directly behind the
    // table. Position 6 would leave a gap and is ignored.
    QTest::newRow("insert after the last row appends")
        << 0 << 5 << 1 << l("a,b,c,d,") << l("10,20,30,40,0") << l("3");
    QTest::newRow("insert past the end does nothing")
        << 0 << 6 << 1 << l("a,b,c,d") << l("10,20,30,40") << l("3");
    QTest::newRow("insert zero rows does nothing")
        << 0 << 2 << 0 << l("a,b,c,d") << l("10,20,30,40") << l("3");
    QTest::newRow("delete row 2") << 1 << 2 << 1 << l("a,c,d") << l("10,30,40") << l("2");
    QTest::newRow("delete the styled row")
        << 1 << 3 << 1 << l("a,b,d") << l("10,20,40") << QStringList();
    // Nine rows from row 3 on are cut to the two that exist, c and d. A count that is too large is
    // therefore clipped, while a start outside the table, as in the next case, cancels the call.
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
    // QTEST looks the expected value up by its column name. Fetching it with QFETCH would declare
    // a local variable called heights, which would hide the function called here; the same goes
    // for redRows.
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
    // Columns y and z move from 2 and 3 to 4 and 5, so the coloured column is expected at 5. The
    // new columns have no text and width 0.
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
    // Row 2 gets a single cell although the table has three columns, so inserting and deleting
    // columns is also tried on a row with fewer texts than columns.
    grid.pasteText(1, 1, QStringLiteral("x\ty\tz\nshort"));
    // Gives the columns widths 5, 6 and 7. They differ so that the result shows which column a
    // width moved with.
    for (int c = 1; c <= 3; ++c)
        grid.setColumnWidth(c, 1, 4 + c);
    grid.setForeground(GridBlock{1, 3, 2, 1}, 0xFF0000FF);
    if (op == 0)
        grid.insertColumns(position, count);
    else
        grid.deleteColumns(position, count);

    QCOMPARE(rowTexts(grid, 1), row1);
    // Only deleting column 1 takes "short" away. A new case that inserts before column 1 would
    // need this condition extended, because the text would then stand in column 2.
    QCOMPARE(grid.cellText(2, 1), position == 1 && op == 1 ? QString() : QStringLiteral("short"));
    QStringList actualWidths;
    for (int c = 1; c <= grid.columnCount(); ++c) {
        actualWidths << QString::number(grid.columnWidth(c));
        // A boldColumn of 0 matches no column, since c starts at 1, so after the coloured column
        // is deleted the remaining ones must all read 0.
        QCOMPARE(grid.style(2, c).foreground, c == boldColumn ? 0xFF0000FFu : 0u);
    }
    QCOMPARE(actualWidths, widths);
}

void TestGridSource::headerCountsStayInsideTheTable()
{
    GridSource grid;
    grid.newTable(5, 4);
    grid.setHeaderRows(2);
    // Nine header columns are cut to the four the table has.
    grid.setHeaderColumns(9);
    QCOMPARE(grid.headerRows(), 2);
    QCOMPARE(grid.headerColumns(), 4);
    // Rows 2 to 5 go and one row is left, so the two header rows must shrink to one.
    grid.deleteRows(2, 4);
    QCOMPARE(grid.headerRows(), 1);
    grid.deleteColumns(1, 2);
    QCOMPARE(grid.headerColumns(), 2);
    // New rows put in front of the header do not enlarge it: the count stays 1 although the table
    // now has four rows.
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
    // The span would be columns 2 to 6. Only 2 and 3 exist and take the width, and column 4 keeps
    // reading 0.
    grid.setColumnWidth(2, 5, 150); // runs past the last column
    // The span covers rows 0 and 1, so row 1 takes the height and row 2 does not.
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
    // The spy is made after newTable(), so it counts only what the writes below announce.
    QSignalSpy changed(&grid, &GridSource::cellsChanged);
    // Tries a position before the first row, before the first column, behind the last row, behind
    // the last column and one negative in both. Only the first pair names its type; that settles
    // the element type for the other braces.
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
    // The blocks below overlap on purpose, because setting one property must leave the others
    // alone. Cell (3, 3), for example, ends up with the Float format, alignment 5, the green
    // background and cell type 0.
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
    // A table of the same size that was never styled serves as the reference, so a leftover that
    // shows in gridState() makes the comparison fail.
    GridSource plain;
    plain.newTable(6, 4);
    QCOMPARE(gridState(grid), gridState(plain));
}

void TestGridSource::stylesOfInsertedAndAppendedRowsArePlain()
{
    GridSource grid;
    grid.newTable(3, 2);
    grid.setInputFormat(GridBlock{1, 1, 3, 1}, CellFormat::DateTime);
    // Column 1 starts as 8,8,8. Appending gives 8,8,8,0, inserting before row 2 gives 8,0,8,8,0,
    // and the fed row adds the last 0. New rows take no format from their neighbours, not even
    // between two styled rows.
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
    // The codes are bits that add up over several calls: 64 for single, 128 for double, 192 for
    // both. The order of the calls makes no difference.
    QTest::newRow("single line") << QList<int>{Single} << 64;
    QTest::newRow("double line") << QList<int>{Double} << 128;
    QTest::newRow("single then double gives both") << QList<int>{Single, Double} << 192;
    QTest::newRow("double then single gives both") << QList<int>{Double, Single} << 192;
    QTest::newRow("both at once") << QList<int>{Both} << 192;
    QTest::newRow("the same line twice") << QList<int>{Single, Single} << 64;
    // 448 is 64 + 128 + 256 and so contains both line bits. It has to be recognised as a whole
    // value, since merely adding its bits would draw both lines instead of removing them.
    QTest::newRow("448 removes single") << QList<int>{Single, Remove} << 0;
    QTest::newRow("448 removes double") << QList<int>{Double, Remove} << 0;
    QTest::newRow("448 removes both") << QList<int>{Single, Double, Remove} << 0;
    QTest::newRow("a line after 448") << QList<int>{Both, Remove, Double} << 128;
    // Codes outside the known set must not leak into the stored value: adding the bits of 3 to 192
    // would give 195.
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
    // The block covers row 2, columns 2 and 3. The cells to its left and below it must stay
    // without a line.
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
    // The extra parentheses keep the preprocessor from taking the commas inside the braces for
    // separators between macro arguments.
    QCOMPARE(grid.blockAt(2, 3), (GridBlock{1, 1, 2, 3}));
    QCOMPARE(grid.blockAt(5, 5), (GridBlock{4, 4, 2, 2}));
    // A cell outside all merges is answered with a block of its own, one row by one column, so a
    // caller always gets a usable block here.
    QCOMPARE(grid.blockAt(3, 3), (GridBlock{3, 3, 1, 1}));

    // A merge overlapping both earlier ones replaces them.
    grid.merge(GridBlock{2, 3, 3, 2});
    // The new block covers rows 2 to 4 and columns 3 and 4. It shares (2, 3) with the first merge
    // and (4, 4) with the second, and both disappear as a whole, which is why (1, 1) stands alone
    // afterwards.
    QCOMPARE(grid.merges(), (QVector<GridBlock>{{2, 3, 3, 2}}));
    QCOMPARE(grid.blockAt(1, 1), (GridBlock{1, 1, 1, 1}));

    // Clipped to the table; a single cell is no merge.
    grid.merge(GridBlock{6, 5, 4, 4});
    QCOMPARE(grid.blockAt(6, 6), (GridBlock{6, 5, 1, 2}));
    grid.merge(GridBlock{1, 1, 1, 1});
    // The two are the block from row 2 and the clipped one in row 6; the one-cell request added
    // nothing.
    QCOMPARE(grid.merges().size(), 2);

    grid.split(4, 4); // any cell of the block undoes it
    QCOMPARE(grid.merges(), (QVector<GridBlock>{{6, 5, 1, 2}}));
    // Splitting a cell that belongs to no merge must not announce a layout change either, so the
    // count is taken just before.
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
    // Row 3 is the second row of the first merge, so the new row falls inside it and its height
    // grows from 2 to 3. The merge in row 5 lies below and only moves to row 6.
    QTest::newRow("rows inserted inside grow the block")
        << QStringLiteral("insertRows 3 1") << QVector<GridBlock>{{2, 2, 3, 2}, {6, 1, 1, 2}};
    QTest::newRow("deleting a row of the block shrinks it")
        << QStringLiteral("deleteRows 2 1") << QVector<GridBlock>{{2, 2, 1, 2}, {4, 1, 1, 2}};
    // Rows 1 to 3 take both rows of the first merge away. The second one moves up from row 5 to
    // row 2.
    QTest::newRow("deleting all its rows removes it")
        << QStringLiteral("deleteRows 1 3") << QVector<GridBlock>{{2, 1, 1, 2}};
    // The merge at row 5 covers columns 1 and 2 and is left with one cell, so it is dropped. The
    // other keeps two rows in a single column and stays a merge.
    QTest::newRow("deleting a column leaves single cells unmerged")
        << QStringLiteral("deleteColumns 2 1") << QVector<GridBlock>{{2, 2, 2, 1}};
    // Column 3 lies inside the first merge, which widens from 2 to 4 columns. The second ends at
    // column 2, directly before the new ones, and does not change.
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
    // The text is a method name, a position and a count. A name that matches none of the first
    // three branches runs deleteColumns(), so a new kind of change needs its own branch.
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
    // The vectors are compared in order, so the expected merges must be listed in the order
    // merges() returns them.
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
    // The signal carries the block after clipping, 2 by 2, and not the 5 by 5 that was asked for.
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
    // Three cells always give two tabs, even when the outer ones are empty; otherwise "b" would
    // move to another column on pasting.
    QTest::newRow("empty cells keep their place")
        << QStringList{QString(), QStringLiteral("b"), QString()} << QStringLiteral("\tb\t");
    // A cell holding a separator or a quote is wrapped in quotes, and a quote inside it is
    // doubled: say "hi" becomes "say ""hi""". Without this, the line end in the second cell would
    // start a new row on pasting.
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
    // The table has a single row, so pasting at row 3, column 2 below also has to grow it in both
    // directions.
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
    // Two lines pasted from row 2 reach row 3, and three cells from column 2 reach column 4.
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.columnCount(), 4);
    QCOMPARE(grid.textOf(GridBlock{1, 1, 3, 4}), QStringLiteral("keep\t\t\t\n\ta\tb\tc\n\td\te\t"));
    // Pasting nothing must leave the target cell as it is instead of emptying it.
    grid.pasteText(1, 1, QString());
    QCOMPARE(grid.cellText(1, 1), QStringLiteral("keep"));
    grid.pasteText(0, 1, QStringLiteral("x"));
    QCOMPARE(grid.rowCount(), 3);
}

void TestGridSource::normalizedInputUsesTheCellFormat()
{
    GridSource grid;
    grid.newTable(2, 2);
    grid.setInputFormat(GridBlock{1, 1, 2, 1}, CellFormat::DateTime);
    // Before a normaliser is set, typed text comes back unchanged, even in a DateTime cell.
    QCOMPARE(grid.normalizedInput(1, 1, QStringLiteral("20080808")), QStringLiteral("20080808"));
    grid.setInputNormalizer([](CellFormat format, const QString& typed) {
        return QStringLiteral("%1:%2").arg(int(format)).arg(typed);
    });
    QCOMPARE(grid.normalizedInput(2, 1, QStringLiteral("t")), QStringLiteral("8:t"));
    QCOMPARE(grid.normalizedInput(2, 2, QStringLiteral("t")), QStringLiteral("0:t"));
    grid.newTable(1, 1); // the normaliser belongs to the window, not to the table
    QCOMPARE(grid.normalizedInput(1, 1, QStringLiteral("t")), QStringLiteral("0:t"));
}

// Runs the tests on a QCoreApplication, without a GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestGridSource)
#include "test_grid_source.moc"
