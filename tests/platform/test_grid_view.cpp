/*
 * Checks the grid widget against its data source by binding a GridView to a GridSource, driving
 * one side and reading the result from the other, from the view's Qt model or table, or from a
 * printed PDF. Source cells are addressed from 1, with row 0 for the caption row when captions are
 * set, while the Qt model and table count from 0, so many expectations differ from their inputs by
 * one. Tests build their own sources and views and share no state but the clipboard. Where a slot
 * has a partner ending in _data, Qt Test runs that first and then calls the slot once per row.
 * Tests that click, type or look up cells by pixel show the view and wait for its window first.
 */
#include "platform/grid_source.h"
#include "platform/ui/grid_printing.h"
#include "platform/ui/grid_view.h"
#include "tests/support/grid_gestures.h"
#include "tests/support/test_files.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace {

// A normaliser in the spirit of the program's own: dates typed as eight digits become date
// texts, floats lose what is not part of the number.
QString normalize(CellFormat format, const QString& typed)
{
    // Text that does not parse as yyyyMMdd gives an invalid date and so an empty string. The
    // numbers are not padded: "20080808" becomes "2008年8月8日".
    if (format == CellFormat::DateTime) {
        const QDate date = QDate::fromString(typed, QStringLiteral("yyyyMMdd"));
        return date.isValid() ? QStringLiteral("%1年%2月%3日")
                                    .arg(date.year())
                                    .arg(date.month())
                                    .arg(date.day())
                              : QString();
    }
    // toFloat() yields 0 for text that is no number, so "abc" would become "0". 5.25 is exact in
    // binary and comes back as typed.
    if (format == CellFormat::Float)
        return QString::number(typed.toFloat());
    // Other formats pass through untouched, which is why the same eight digits stay as they are in
    // a text column.
    return typed;
}

// A rows × columns source whose cells read "r,c".
void fill(GridSource& source, int rows, int columns)
{
    // The table has to have its size before the loops address cells in it. Both loops start at 1,
    // so the last cell of a 5 × 3 table reads "5,3".
    source.newTable(rows, columns);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            source.setCellText(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
}

// Rows read on demand whose cells read "r,c", as fill() writes them.
class NumberedRows : public RowProvider
{
public:
    NumberedRows(int rows, int columns) : m_rows(rows), m_columns(columns) {}
    int rowCount() const override { return m_rows; }
    int columnCount() const override { return m_columns; }
    // Row numbers start at 1 here, as in fill(): fetch(1, 2) delivers the rows "1,…" and "2,…".
    // Rows are added to whatever the vector already holds, and the range is not checked against
    // m_rows, so the caller has to stay within rowCount().
    bool fetch(int first, int count, std::vector<QStringList>* rows) override
    {
        for (int r = first; r < first + count; ++r) {
            QStringList cells;
            for (int c = 1; c <= m_columns; ++c)
                cells << QStringLiteral("%1,%2").arg(r).arg(c);
            rows->push_back(cells);
        }
        return true;
    }

private:
    int m_rows;
    int m_columns;
};

// The PDF the source prints to, without the time it was made.
QByteArray printedPdf(const GridSource& source, const QString& path)
{
    // The printer writes to a file at the given path, so no real printer is involved and the
    // result can be read back.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Fewer than two pages counts as a failure and gives an empty array. Callers have to test for
    // that, because two empty results would compare equal.
    if (printGrid(source, {QStringLiteral("名称")}, GridPrintSizes(), printer) < 2)
        return {};
    QByteArray pdf = readBytes(path);
    // The creation time would make two otherwise equal prints differ. The pattern takes everything
    // up to the first closing bracket, and being static it is compiled once.
    static const QRegularExpression made(QStringLiteral("/CreationDate \\([^)]*\\)"));
    // Latin-1 maps every byte to one character and back, so the binary parts of the PDF survive
    // the trip through QString. The result is meant for comparing, as cutting text out shifts the
    // offsets stored in the file.
    return QString::fromLatin1(pdf).remove(made).toLatin1();
}

// The point of this widget at the centre of a cell of the scrolling view.
QPoint centreOf(const GridView& view, int modelRow, int modelColumn)
{
    // Row and column are model positions from 0, and a caption row counts as row 0. The table
    // reports the rectangle in viewport coordinates, while cellAt() and childAt() on the view
    // expect the view's own, hence the mapping.
    QTableView* table = view.tableView();
    const QRect rect = table->visualRect(table->model()->index(modelRow, modelColumn));
    return table->viewport()->mapTo(&view, rect.center());
}

int frozenPixels(const GridView& view)
{
    // Frozen rows are the first rows of the model, the caption row included, so their heights can
    // be summed from model row 0.
    int height = 0;
    for (int row = 0; row < view.frozenRows(); ++row)
        height += view.tableView()->rowHeight(row);
    return height;
}

} // namespace

// Needed for the data tables below: addColumn() and QFETCH carry values in QVariant, which has to
// know these types. The declarations must stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(PrintedPage)
Q_DECLARE_METATYPE(GridBlock)

class TestGridView : public QObject
{
    Q_OBJECT

private slots:
    // Follows one source through edits, growth, captions and unbinding, using the same model
    // pointer throughout: the view keeps its model and only the contents change.
    void modelFollowsTheSource()
    {
        GridSource source;
        fill(source, 5, 3);
        GridView view;
        view.bind(&source);
        QAbstractItemModel* model = view.model();
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->index(4, 2).data().toString(), QStringLiteral("5,3"));

        // The spy starts after fill() and bind(), so the single setCellText() below is the only
        // change it can count.
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        source.setCellText(2, 3, QStringLiteral("x"));
        QCOMPARE(changed.count(), 1);
        // Source cell (2, 3) is model index (1, 2).
        QCOMPARE(changed.first().at(0).value<QModelIndex>(), model->index(1, 2));
        QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("x"));

        // A new row is announced as a full model reset, not as a row insertion, so persistent
        // indexes and selections cannot be relied on across it.
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        source.appendRow();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model->rowCount(), 6);

        // Caption mode puts row 0 above the source's first row.
        view.setCaptions({QStringLiteral("还贷期次"), QStringLiteral("还贷日期")});
        // Six source rows and the caption row make seven. Source row 1 moves to model row 1, so
        // without captions the offset between the two is one and with them it is zero.
        QCOMPARE(model->rowCount(), 7);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("还贷日期"));
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("1,1"));
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
        QCOMPARE(view.frozenRows(), 1);

        view.unbind();
        QCOMPARE(model->rowCount(), 0);
    }

    // The view must outlive the source here, so the source is on the heap and deleted by hand.
    // Afterwards the view has to report no source instead of keeping a dangling pointer.
    void sourceDestroyedWhileBoundEmptiesTheView()
    {
        GridView view;
        auto* source = new GridSource;
        fill(*source, 3, 3);
        view.bind(source);
        delete source;
        QCOMPARE(view.model()->rowCount(), 0);
        QCOMPARE(view.source(), nullptr);
    }

    void stylesSizesAndMergesAreShown()
    {
        GridSource source;
        fill(source, 6, 4);
        // Sizes are in tenths of a millimetre: 254 is 25.4 mm, one inch, and so exactly
        // logicalDpiX() pixels at normal zoom.
        source.setColumnWidth(2, 1, 254); // one inch
        source.setRowHeight(3, 1, 127);   // half an inch
        // The alignment is a numeric code. The checks below fix two of them: 9 is right and
        // bottom, 4 is left and vertically centred.
        source.setAlignment(GridBlock{1, 1, 1, 1}, 9);
        source.setAlignment(GridBlock{2, 1, 1, 1}, 4);
        source.setBackground(GridBlock{2, 2, 1, 1}, 0xFF112233u);
        source.setForeground(GridBlock{2, 3, 1, 1}, 0x00ECECECu); // no alpha: opaque
        source.setDiagonal(GridBlock{4, 4, 1, 1}, diagonal::Double);
        // A block is first row, first column, number of rows, number of columns. This one covers
        // rows 5 to 6 and columns 1 to 3, so its span of 2 by 3 is found at model cell (4, 0).
        source.merge(GridBlock{5, 1, 2, 3});
        GridView view;
        view.bind(&source);
        QTableView* table = view.tableView();
        QCOMPARE(view.columnPixelWidth(2), view.logicalDpiX());
        QCOMPARE(table->rowHeight(2), qRound(view.logicalDpiY() / 2.0));

        QAbstractItemModel* model = view.model();
        const auto alignment = [model](int row, int column) {
            return model->index(row, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        };
        QCOMPARE(alignment(0, 0), Qt::AlignRight | Qt::AlignBottom);
        QCOMPARE(alignment(1, 0), Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(model->index(1, 1).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(0x11, 0x22, 0x33));
        QCOMPARE(model->index(1, 2).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(0xEC, 0xEC, 0xEC));
        // The diagonal has no standard Qt role; the model hands it out under the first role after
        // Qt::UserRole.
        QCOMPARE(model->index(3, 3).data(Qt::UserRole + 1).toInt(), diagonal::Double);
        QCOMPARE(table->rowSpan(4, 0), 2);
        QCOMPARE(table->columnSpan(4, 0), 3);

        // Layout changes of the source reach the view.
        source.split(5, 1);
        // Both changes come after bind(), so they pass only if the view listens for layout changes
        // and does not just read the layout once. At 96 dpi the column goes from 96 to 48 pixels.
        source.setColumnWidth(2, 1, 127);
        QCOMPARE(table->columnSpan(4, 0), 1);
        QCOMPARE(view.columnPixelWidth(2), qRound(view.logicalDpiX() / 2.0));
    }

    void editingStoresTheNormalisedText_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("date column")
            << 1 << QStringLiteral("20080808") << QStringLiteral("2008年8月8日");
        // Text the normaliser rejects is still stored, as an empty cell: the old text is neither
        // kept nor restored.
        QTest::newRow("date column, no date") << 1 << QStringLiteral("abc") << QString();
        QTest::newRow("float column") << 2 << QStringLiteral("5.25") << QStringLiteral("5.25");
        QTest::newRow("text column")
            << 3 << QStringLiteral("20080808") << QStringLiteral("20080808");
    }

    void editingStoresTheNormalisedText()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        GridSource source;
        source.newTable(3, 3);
        // The formats cover whole columns: rows 1 to 3 of column 1 take dates, those of column 2
        // take floats, and column 3 keeps the default.
        source.setInputFormat(GridBlock{1, 1, 3, 1}, CellFormat::DateTime);
        source.setInputFormat(GridBlock{1, 2, 3, 1}, CellFormat::Float);
        source.setInputNormalizer(normalize);
        // In an empty cell, the empty result expected for "abc" would hold even if the edit never
        // reached the source.
        source.setCellText(2, column, QStringLiteral("旧"));
        GridView view;
        view.resize(400, 300);
        view.bind(&source);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QTableView* table = view.tableView();
        const QModelIndex index = table->model()->index(1, column - 1);
        table->setCurrentIndex(index);
        table->edit(index);
        // edit() opens the delegate's editor and gives it the focus, which is how the test gets
        // hold of it. This needs the window to be up, and the cast gives null if something else
        // has the focus.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // The editor may open with the cell's text in it, and the typed keys would then be added
        // to that.
        editor->clear();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the editor's text once the key event has been handled.
        QTRY_COMPARE(source.cellText(2, column), stored);
    }

    void cursorAndSelectedBlock()
    {
        GridSource source;
        fill(source, 10, 6);
        GridView view;
        view.bind(&source);
        // Before anything is selected the cursor row is 0 and the block is all zeros. With
        // captions on, 0 is also the number of the caption row.
        QCOMPARE(view.cursorRow(), 0);
        QCOMPARE(view.selectedBlock(), (GridBlock{0, 0, 0, 0}));

        QSignalSpy selectionChanged(&view, &GridView::selectionChanged);
        view.select(GridBlock{3, 2, 4, 3});
        QVERIFY(selectionChanged.count() > 0);
        QCOMPARE(view.cursorRow(), 3);
        QCOMPARE(view.cursorColumn(), 2);
        QCOMPARE(view.selectedRows(), 4);
        QCOMPARE(view.selectedColumns(), 3);

        // Setting the cursor drops the larger block and leaves a selection of that one cell.
        view.setCursor(7, 5);
        QCOMPARE(view.selectedBlock(), (GridBlock{7, 5, 1, 1}));

        // A block reaching past the table is clipped to it.
        view.select(GridBlock{9, 5, 10, 10});
        // The table has 10 rows and 6 columns, so of the 10 × 10 block only rows 9 to 10 and
        // columns 5 to 6 remain. The start stays where it was asked for.
        QCOMPARE(view.selectedBlock(), (GridBlock{9, 5, 2, 2}));

        // Cells outside the table are not made current.
        view.setCursor(11, 1);
        // Row 11 is ignored, not moved to row 10: the cursor is still on row 9 from the selection
        // before.
        QCOMPARE(view.cursorRow(), 9);

        // Captions make row 0 a valid place for the cursor, while row 1 still means the first row
        // of the source, now model row 1.
        view.setCaptions({QStringLiteral("甲")});
        view.setCursor(0, 1);
        QCOMPARE(view.cursorRow(), 0);
        view.setCursor(1, 1);
        QCOMPARE(view.cursorRow(), 1);
        QCOMPARE(view.model()->index(view.tableView()->currentIndex().row(), 0).data().toString(),
                 QStringLiteral("1,1"));
    }

    // A drag or shift+click names a start and an end cell; a key gesture names a start cell and
    // the keys pressed with shift. Whatever the direction, the expected block begins at its
    // top-left cell.
    void aBlockStartsAtTheCursorHoweverSelected_data()
    {
        QTest::addColumn<QList<GridGesture>>("gestures"); // done in turn
        QTest::addColumn<GridBlock>("block");
        using G = GridGesture;
        using Gs = QList<GridGesture>;
        const QList<Qt::Key> down3 = {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down};
        QTest::newRow("drag down") << Gs{{G::Drag, {5, 2}, {10, 2}, {}}} << GridBlock{5, 2, 6, 1};
        QTest::newRow("drag up") << Gs{{G::Drag, {10, 2}, {5, 2}, {}}} << GridBlock{5, 2, 6, 1};
        QTest::newRow("drag right") << Gs{{G::Drag, {3, 2}, {3, 5}, {}}} << GridBlock{3, 2, 1, 4};
        QTest::newRow("drag left") << Gs{{G::Drag, {3, 5}, {3, 2}, {}}} << GridBlock{3, 2, 1, 4};
        // From (9, 4) to (6, 2) the smaller row and column give the start, (6, 2). The size is 9 −
        // 6 + 1 = 4 rows by 4 − 2 + 1 = 3 columns.
        QTest::newRow("drag up and left")
            << Gs{{G::Drag, {9, 4}, {6, 2}, {}}} << GridBlock{6, 2, 4, 3};
        QTest::newRow("drag down and left")
            << Gs{{G::Drag, {6, 4}, {9, 2}, {}}} << GridBlock{6, 2, 4, 3};
        QTest::newRow("shift+click below")
            << Gs{{G::ShiftClick, {5, 2}, {9, 3}, {}}} << GridBlock{5, 2, 5, 2};
        QTest::newRow("shift+click above and left")
            << Gs{{G::ShiftClick, {9, 3}, {5, 2}, {}}} << GridBlock{5, 2, 5, 2};
        QTest::newRow("shift+down")
            << Gs{{G::ShiftKeys, {5, 2}, {}, down3}} << GridBlock{5, 2, 4, 1};
        QTest::newRow("shift+up")
            << Gs{{G::ShiftKeys, {8, 2}, {}, {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}}}
            << GridBlock{5, 2, 4, 1};
        // Two steps left and one up take the far corner from (8, 4) to (7, 2), leaving rows 7 to 8
        // and columns 2 to 4.
        QTest::newRow("shift+left and up")
            << Gs{{G::ShiftKeys, {8, 4}, {}, {Qt::Key_Left, Qt::Key_Left, Qt::Key_Up}}}
            << GridBlock{7, 2, 2, 3};
        // The far corner moves on from where it is, not from the cursor at the block's start.
        QTest::newRow("shift+down, then back up one")
            << Gs{{G::ShiftKeys, {5, 2}, {}, down3 + QList<Qt::Key>{Qt::Key_Up}}}
            << GridBlock{5, 2, 3, 1};
        // Three down reach row 8 and five up reach row 3. The start cell in row 5 stays part of
        // the block, which flips over it to cover rows 3 to 5.
        QTest::newRow("shift+down, then up past the first cell")
            << Gs{{G::ShiftKeys, {5, 2}, {}, down3 + QList<Qt::Key>(5, Qt::Key_Up)}}
            << GridBlock{3, 2, 3, 1};
        // The table has 20 rows, so only the first of the three key presses can move the corner:
        // rows 19 to 20.
        QTest::newRow("shift+down at the last row stays")
            << Gs{{G::ShiftKeys, {19, 2}, {}, down3}} << GridBlock{19, 2, 2, 1};
        // A block chosen before does not linger in the next one.
        QTest::newRow("a drag inside a block")
            << Gs{{G::Drag, {5, 2}, {10, 2}, {}}, {G::Drag, {7, 2}, {8, 2}, {}}}
            << GridBlock{7, 2, 2, 1};
        // The second gesture starts afresh at (5, 2) and gives rows 5 to 6. Extending the old
        // block of rows 5 to 8 would give a different size.
        QTest::newRow("shift+down from its first cell")
            << Gs{{G::Drag, {5, 2}, {8, 2}, {}}, {G::ShiftKeys, {5, 2}, {}, {Qt::Key_Down}}}
            << GridBlock{5, 2, 2, 1};
        // The shift+click must measure from (5, 2), the cell clicked last, and not from (10, 3),
        // where the earlier drag began. That gives rows 5 to 6 and columns 2 to 4.
        QTest::newRow("shift+click from its first cell")
            << Gs{{G::Drag, {10, 3}, {5, 2}, {}}, {G::ShiftClick, {5, 2}, {6, 4}, {}}}
            << GridBlock{5, 2, 2, 3};
    }

    void aBlockStartsAtTheCursorHoweverSelected()
    {
        QFETCH(QList<GridGesture>, gestures);
        QFETCH(GridBlock, block);
        GridSource source;
        fill(source, 20, 6);
        GridView view;
        view.resize(700, 600);
        view.bind(&source);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // All gestures of a case act on the same view, so a second one meets the selection the
        // first left behind.
        for (const GridGesture& gesture : gestures)
            gridgestures::perform(view, gesture);
        QCOMPARE(view.selectedBlock(), block);
        // The cursor has to sit on the block's first cell even when the gesture started at the
        // opposite corner, as in "drag up", where the mouse goes down on row 10 and the cursor
        // ends on row 5.
        QCOMPARE(view.cursorRow(), block.row);
        QCOMPARE(view.cursorColumn(), block.column);
        QCOMPARE(view.selectedRows(), block.rows);
        QCOMPARE(view.selectedColumns(), block.columns);
    }

    void copyAndPasteRoundTripABlock()
    {
        GridSource source;
        fill(source, 6, 4);
        GridView view;
        view.bind(&source);
        // Rows 2 to 3 and columns 2 to 4, which is 2 × 3 cells.
        view.select(GridBlock{2, 2, 2, 3});
        view.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), source.textOf(GridBlock{2, 2, 2, 3}));

        // Pasting starts at the cursor and takes its size from the clipboard. From (5, 1) it fills
        // rows 5 to 6 and columns 1 to 3, which just fits the six rows.
        view.setCursor(5, 1);
        view.paste();
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                QCOMPARE(source.cellText(5 + r, 1 + c),
                         QStringLiteral("%1,%2").arg(2 + r).arg(2 + c));
        // The pasted block reached past the last row: the table grew for it.
        QCOMPARE(source.rowCount(), 6);
        // From (6, 3) the same block needs rows 6 to 7 and columns 3 to 5, so the table grows by
        // one row and one column. Its last cell, (7, 5), receives the text copied from (3, 4).
        view.setCursor(6, 3);
        view.paste();
        QCOMPARE(source.rowCount(), 7);
        QCOMPARE(source.columnCount(), 5);
        QCOMPARE(source.cellText(7, 5), QStringLiteral("3,4"));
        QCOMPARE(view.model()->rowCount(), 7);
    }

    void copyInCaptionModeLeavesTheCaptionRowOut()
    {
        GridSource source;
        fill(source, 3, 2);
        GridView view;
        view.bind(&source);
        view.setCaptions({QStringLiteral("甲"), QStringLiteral("乙")});
        // The block spans the caption row and source row 1. Captions are not source cells, so what
        // is copied equals source row 1 alone.
        view.select(GridBlock{0, 1, 2, 2});
        view.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), source.textOf(GridBlock{1, 1, 1, 2}));
    }

    void headerRowsAndColumnsStayInSight_data()
    {
        QTest::addColumn<int>("headerRows");
        QTest::addColumn<int>("headerColumns");
        QTest::addColumn<bool>("captions");
        QTest::newRow("one header row") << 1 << 0 << false;
        QTest::newRow("two header rows, one header column") << 2 << 1 << false;
        QTest::newRow("caption row over a header row") << 1 << 0 << true;
        QTest::newRow("three header columns") << 0 << 3 << false;
    }

    void headerRowsAndColumnsStayInSight()
    {
        QFETCH(int, headerRows);
        QFETCH(int, headerColumns);
        QFETCH(bool, captions);
        GridSource source;
        // Far larger than the 500 × 320 view, so there is a long way to scroll in both directions.
        fill(source, 300, 30);
        source.setHeaderRows(headerRows);
        source.setHeaderColumns(headerColumns);
        GridView view;
        view.resize(500, 320);
        view.bind(&source);
        if (captions)
            view.setCaptions({QStringLiteral("甲"), QStringLiteral("乙")});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // With captions the topmost frozen row is row 0, and it adds one to the frozen rows.
        const int firstRow = captions ? 0 : 1;
        QCOMPARE(view.frozenRows(), headerRows + (captions ? 1 : 0));
        QCOMPARE(view.frozenColumns(), headerColumns);

        QTableView* table = view.tableView();
        // At the far end of both scroll bars the first rows and columns can be in sight only
        // because they are frozen.
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        // Two pixels in from the edge, and four off the size, keep the probed points inside cells
        // and off the viewport's border.
        const QPoint origin = table->viewport()->mapTo(&view, QPoint(2, 2));
        const QRect viewport(origin, table->viewport()->size() - QSize(4, 4));

        // The top-left cell is still the first frozen one, and each frozen row is in sight in
        // order at the top of the view.
        if (view.frozenRows() > 0)
            QCOMPARE(view.cellAt(origin)->row, firstRow);
        if (view.frozenColumns() > 0)
            QCOMPARE(view.cellAt(origin)->column, 1);
        // Walks down the frozen rows by adding up their heights. Model row i is cell row firstRow
        // + i: with captions, i = 0 is the caption row and i = 1 source row 1.
        int y = origin.y();
        for (int i = 0; i < view.frozenRows(); ++i) {
            QCOMPARE(view.cellAt(QPoint(viewport.center().x(), y))->row, firstRow + i);
            y += table->rowHeight(i);
        }
        // Below the frozen rows the scrolled rows show, down to the last one.
        QVERIFY(view.cellAt(QPoint(viewport.center().x(), y + 2))->row > headerRows + 1);
        QCOMPARE(view.cellAt(viewport.bottomRight())->row, 300);
        QCOMPARE(view.cellAt(viewport.bottomRight())->column, 30);
        // columnX() gives the left edge of a column in the view's coordinates. For the first
        // frozen column that is the viewport's own left edge, so the check below takes the two
        // pixels off origin again.
        for (int c = 1; c <= headerColumns; ++c)
            QCOMPARE(view.cellAt(QPoint(view.columnX(c) + 2, viewport.center().y()))->column, c);
        if (headerColumns > 0)
            QCOMPARE(view.columnX(1), origin.x() - 2);

        // Moving the cursor back to the first body row scrolls it out from under the frozen
        // rows and columns, where it can be seen and clicked.
        const int bodyRow = headerRows + 1;
        const int bodyColumn = headerColumns + 1;
        view.setCursor(bodyRow, bodyColumn);
        // centreOf() wants a model row, so the 1-based row loses one and gains it back under a
        // caption row. Two header rows and one header column make the body cell (3, 2), model cell
        // (2, 1).
        const QPoint cell = centreOf(view, bodyRow - 1 + (captions ? 1 : 0), bodyColumn - 1);
        QCOMPARE(*view.cellAt(cell), (GridCell{bodyRow, bodyColumn}));
        QVERIFY(cell.y() > origin.y() + frozenPixels(view) - 2);
        QVERIFY(cell.x() > view.columnX(bodyColumn) - 1);
    }

    void mousePressesNameTheCell()
    {
        GridSource source;
        fill(source, 20, 5);
        source.setHeaderRows(1);
        GridView view;
        view.resize(500, 300);
        view.bind(&source);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy left(&view, &GridView::leftMousePressed);
        QSignalSpy right(&view, &GridView::rightMousePressed);

        // Model cell (3, 2) is cell (4, 3) in the signal's arguments, which count from 1.
        const QPoint body = centreOf(view, 3, 2);
        // Asking for the child at the point sends the press to the widget a real click would
        // reach, whether table or overlay. The position then has to be in that widget's
        // coordinates.
        QWidget* target = view.childAt(body);
        QVERIFY(target);
        QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(&view, body));
        QCOMPARE(left.count(), 1);
        QCOMPARE(left.first(), (QVariantList{4, 3}));
        QCOMPARE(view.cursorRow(), 4);

        // The header row is drawn by the frozen overlay, which answers the same way.
        const QPoint header = centreOf(view, 0, 1);
        target = view.childAt(header);
        QTest::mousePress(target, Qt::RightButton, {}, target->mapFrom(&view, header));
        QCOMPARE(right.count(), 1);
        QCOMPARE(right.first(), (QVariantList{1, 2}));
    }

    void fitWidthFillsTheView()
    {
        GridSource source;
        fill(source, 4, 3);
        // The widths stand 1 : 2 : 1, so column 2 should get half of the viewport. The check
        // allows two pixels either way because whole pixels must add up to exactly the viewport's
        // width.
        source.setColumnWidth(1, 1, 100);
        source.setColumnWidth(2, 1, 200);
        source.setColumnWidth(3, 1, 100);
        source.setHeaderColumns(1);
        GridView view;
        view.resize(620, 300);
        view.bind(&source);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.fitWidth();
        const int width = view.tableView()->viewport()->width();
        QCOMPARE(view.columnPixelWidth(1) + view.columnPixelWidth(2) + view.columnPixelWidth(3),
                 width);
        QVERIFY(qAbs(view.columnPixelWidth(2) - width / 2) <= 2);
        // The frozen column follows its new width.
        QCOMPARE(view.cellAt(QPoint(view.columnX(2) - 2, 40))->column, 1);
        QCOMPARE(view.cellAt(QPoint(view.columnX(2) + 2, 40))->column, 2);
        QCOMPARE(view.tableView()->horizontalScrollBar()->maximum(), 0);
    }

    void zoomScalesSizesAndTextButNotTheSource()
    {
        GridSource source;
        fill(source, 4, 3);
        source.setColumnWidth(2, 1, 254);
        source.setRowHeight(3, 1, 127);
        GridView view;
        view.bind(&source);
        QTableView* table = view.tableView();
        // Sizes at 100 % are taken before the zoom changes and serve as the yardstick for the rest
        // of the test.
        const int defaultWidth = view.columnPixelWidth(1);
        const int defaultHeight = table->rowHeight(0);
        const qreal textSize = QFontInfo(table->font()).pointSizeF();

        view.setZoom(200);
        QCOMPARE(view.columnPixelWidth(1), defaultWidth * 2);
        QCOMPARE(view.columnPixelWidth(2), view.logicalDpiX() * 2);
        QCOMPARE(table->rowHeight(0), defaultHeight * 2);
        // The height is rounded to pixels at 100 % and doubled afterwards. At 75 dpi, half an inch
        // would be 38 pixels and so 76 at 200 %, not 75.
        QCOMPARE(table->rowHeight(2), qRound(view.logicalDpiY() / 2.0) * 2);
        QCOMPARE(QFontInfo(table->font()).pointSizeF(), textSize * 2);
        QCOMPARE(source.columnWidth(2), 254);

        // Rows added while zoomed come at the zoomed height; the way back is exact.
        source.appendRow();
        QCOMPARE(table->rowHeight(4), defaultHeight * 2);
        view.setZoom(50);
        QCOMPARE(view.columnPixelWidth(1), defaultWidth / 2);
        view.setZoom(100);
        QCOMPARE(view.columnPixelWidth(1), defaultWidth);
        QCOMPARE(view.columnPixelWidth(2), view.logicalDpiX());
        QCOMPARE(table->rowHeight(2), qRound(view.logicalDpiY() / 2.0));
        // The row added at 200 % comes back to the plain default height, so its zoomed height must
        // not have been taken as its real one.
        QCOMPARE(table->rowHeight(4), defaultHeight);
        QCOMPARE(QFontInfo(table->font()).pointSizeF(), textSize);
    }

    void aHundredThousandRowsBindAndScroll()
    {
        GridSource source;
        // The cells stay empty but for the last one; filling them all would add nothing to what is
        // checked.
        source.newTable(100000, 5);
        source.setHeaderRows(1);
        source.setCellText(100000, 5, QStringLiteral("末"));
        source.setRowHeight(50000, 1, 100);
        GridView view;
        view.resize(500, 400);
        view.bind(&source);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.model()->rowCount(), 100000);

        QTableView* table = view.tableView();
        table->scrollToBottom();
        // Lets pending layout and scroll events run before cells are looked up by pixel.
        QCoreApplication::processEvents();
        // A point four pixels into column 5 and four above the viewport's lower edge, in the
        // view's coordinates. After scrolling to the bottom it must lie in the last row.
        const QPoint bottom(
            view.columnX(5) + 4,
            table->viewport()->mapTo(&view, table->viewport()->rect().bottomLeft()).y() - 4);
        QCOMPARE(*view.cellAt(bottom), (GridCell{100000, 5}));
        view.setCursor(100000, 5);
        QCOMPARE(table->currentIndex().data().toString(), QStringLiteral("末"));
        // 100 tenths of a millimetre at 96 dpi are 37.8 pixels, rounded to 38. The row above must
        // keep the default height, as model row 2 does.
        QCOMPARE(table->rowHeight(49999), qRound(view.logicalDpiY() * 100 / 254.0));
        QCOMPARE(table->rowHeight(49998), table->rowHeight(2));

        // Growing the table by one row keeps the view in step.
        source.appendRow();
        QCOMPARE(view.model()->rowCount(), 100001);
    }

    // Pages are pairs of first and last body row. The body starts at row 3, and the header's
    // height is taken off the room on every page.
    void paginationRepeatsTheHeader_data()
    {
        QTest::addColumn<QVector<double>>("heights");
        QTest::addColumn<double>("header");
        QTest::addColumn<double>("page");
        QTest::addColumn<QVector<PrintedPage>>("pages");
        // 20 for the header and three rows of 10 make exactly 50, so a row that ends on the page's
        // edge still belongs to it.
        QTest::newRow("rows fill pages exactly")
            << QVector<double>(6, 10.0) << 20.0 << 50.0 << QVector<PrintedPage>{{3, 5}, {6, 8}};
        // The header and two rows take 30, and 25 more would make 55, over 50. Row 5 therefore
        // opens page two, where 10 + 25 + 10 = 45 fits.
        QTest::newRow("a row that does not fit starts the next page")
            << QVector<double>{10, 10, 25, 10} << 10.0 << 50.0
            << QVector<PrintedPage>{{3, 4}, {5, 6}};
        // Only 30 is left under the header, so the row of 100 never fits. It still gets a page,
        // without its neighbours, so the paging always moves on.
        QTest::newRow("a row taller than the room gets a page of its own")
            << QVector<double>{10, 100, 10} << 10.0 << 40.0
            << QVector<PrintedPage>{{3, 3}, {4, 4}, {5, 5}};
        // A last row below the first, {3, 2}, stands for an empty range: one page is still
        // printed, with no body rows.
        QTest::newRow("no body rows: the header alone")
            << QVector<double>{} << 10.0 << 40.0 << QVector<PrintedPage>{{3, 2}};
    }

    void paginationRepeatsTheHeader()
    {
        QFETCH(QVector<double>, heights);
        QFETCH(double, header);
        QFETCH(double, page);
        QFETCH(QVector<PrintedPage>, pages);
        QCOMPARE(paginateRows(heights, 3, header, page), pages);
    }

    void previewShowsThePagesAndOffersPageSetup()
    {
        GridSource source;
        fill(source, 200, 4);
        source.setHeaderRows(1);
        GridView view;
        view.bind(&source);
        int previewPages = -1;
        bool pageSetup = false;
        // printPreview() blocks while its dialog is open, so the check is queued beforehand and
        // runs inside the dialog's event loop. The locals captured by reference are still alive
        // then.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            // Without a dialog, previewPages stays −1 and pageSetup false, and both checks at the
            // end fail.
            if (!dialog)
                return;
            previewPages = dialog->findChild<QPrintPreviewWidget*>()->pageCount();
            const QList<QAction*> actions = dialog->findChildren<QAction*>();
            // The button is found by its text, so this depends on the dialog's texts being in
            // English.
            pageSetup = std::any_of(actions.begin(), actions.end(), [](QAction* action) {
                return action->text().contains(QLatin1String("setup"), Qt::CaseInsensitive);
            });
            // Closing the dialog is what lets printPreview() return; without it the test would
            // hang.
            dialog->reject();
        });
        view.printPreview();
        QVERIFY(previewPages > 1);
        QVERIFY(pageSetup);
    }

    void rowsReadOnDemandPrintAsHeldRows()
    {
        // More rows than the grid keeps from a provider: printing reads them all as it goes.
        QTemporaryDir dir;
        GridSource held;
        fill(held, 2000, 6);
        GridSource read;
        read.appendRows(std::make_shared<NumberedRows>(2000, 6));
        // Both sources get the same headers, alignment and row heights, so any difference in the
        // PDFs must come from how the rows are read.
        for (GridSource* source : {&held, &read}) {
            source->setHeaderRows(1);
            source->setHeaderColumns(1);
            source->setAlignment({1, 3, 2000, 1}, 6);
            source->setRowHeight(700, 2, 120);
        }
        const QByteArray printed = printedPdf(held, dir.filePath(QStringLiteral("held.pdf")));
        // Rules out two failed prints passing as equal.
        QVERIFY(!printed.isEmpty());
        QCOMPARE(printedPdf(read, dir.filePath(QStringLiteral("read.pdf"))), printed);
    }

    void printsToPdfWithoutAPrinter()
    {
        QTemporaryDir dir;
        GridSource source;
        fill(source, 400, 12); // wider than a page: scaled down to its width
        source.setHeaderRows(2);
        // The merge runs across all twelve columns of a header row, so it has to be drawn again
        // with the repeated header.
        source.merge(GridBlock{1, 1, 1, 12});
        GridView view;
        view.bind(&source);

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("direct.pdf")));
        const int pages = view.printTo(printer);
        QVERIFY(pages > 1);
        QVERIFY(readBytes(dir.filePath(QStringLiteral("direct.pdf"))).startsWith("%PDF"));

        // The rest expects the PDF fallback, which is taken when there is no default printer.
        // Skipping ends the test here, the check on the unbound view included.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a printer; the PDF fallback is not taken");
        // With the first name already in use, print() has to move on to number 2 and not overwrite
        // the existing file.
        writeBytes(dir.filePath(QStringLiteral("表格打印1.pdf")), "taken");
        const PrintResult result = view.print(dir.path());
        QCOMPARE(result.outcome, PrintResult::Outcome::SavedAsPdf);
        QCOMPARE(result.pdfPath, dir.filePath(QStringLiteral("表格打印2.pdf")));
        QVERIFY(readBytes(result.pdfPath).startsWith("%PDF"));

        // With no source there is nothing to print, and the outcome is a failure even though the
        // folder is still given.
        view.unbind();
        QCOMPARE(view.print(dir.path()).outcome, PrintResult::Outcome::Failed);
    }
};

// Creates the QApplication that widgets, focus and clipboard need, and runs the slots. The class
// is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestGridView)
#include "test_grid_view.moc"
