#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

class RecordFeed;
class RowProvider;

// A rectangle of cells: first row, first column, and how many rows and columns (1-based).
struct GridBlock
{
    int row = 1;
    int column = 1;
    int rows = 1;
    int columns = 1;

    bool contains(int r, int c) const
    {
        return r >= row && r < row + rows && c >= column && c < column + columns;
    }
    bool operator==(const GridBlock& other) const
    {
        return row == other.row && column == other.column && rows == other.rows &&
               columns == other.columns;
    }
};

// Input formats of cells: what a typed text is normalised to. The numbers are part of the grid
// file format and of the program's vocabulary.
enum class CellFormat : int
{
    Text = 0,
    Byte = 1,
    Short = 2,
    Int = 3,
    Int64 = 4,
    Float = 5,
    Double = 6,
    Bool = 7,
    DateTime = 8,
};

// Diagonal lines drawn across a cell. The two kinds are bits of one code, so a cell can have
// both.
namespace diagonal {
constexpr int None = 0;
constexpr int Single = 64;
constexpr int Double = 128;
constexpr int Both = Single | Double;
constexpr int Remove = 448; // given to setDiagonal, removes both kinds
} // namespace diagonal

// The style of one cell. Colours are 0xAARRGGBB; 0 means "the view's default".
struct CellStyle
{
    int alignment = 0; // 1–9 as on a telephone keypad (1 top left … 9 bottom right); 0 default
    CellFormat format = CellFormat::Text;
    int cellType = 0;
    int diagonal = diagonal::None;
    quint32 background = 0;
    quint32 foreground = 0;

    bool operator==(const CellStyle& other) const;
    bool isDefault() const;
};

// A table of text cells, rows and columns counted from 1, shown and edited by a GridView.
// Header rows and columns are ordinary rows and columns at the top and left that the view keeps
// in sight and draws like captions. Sizes are in tenths of a millimetre; 0 means the default.
// Every change is announced by a signal so that views stay in step; bulk changes announce
// themselves once.
class GridSource : public QObject
{
    Q_OBJECT

public:
    explicit GridSource(QObject* parent = nullptr);
    ~GridSource() override;

    // A blank table of the given size: texts, styles, merges, sizes and headers all reset.
    void newTable(int rows, int columns);

    int rowCount() const;    // header rows included
    int columnCount() const; // header columns included

    // Out-of-range cells read as empty text; writing one outside the table does nothing.
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);

    void insertRows(int position, int count = 1); // before position; count+1 appends
    void deleteRows(int position, int count = 1);
    void appendRow();
    void insertColumns(int position, int count = 1);
    void deleteColumns(int position, int count = 1);

    // Appends every record the feed yields as a new row, each field a column in field order;
    // columns grow as needed. Returns the number of rows appended.
    int appendFromFeed(RecordFeed& feed);

    // Appends the provider's rows as rows whose texts are read from it when asked for, so that a
    // long table costs a few bytes a row: only the rows read last are kept, a bounded number.
    // Otherwise they are rows like any other (styles, sizes, merges, copying, printing, saving);
    // a row written to is read once and then held in full. Columns grow to the provider's count.
    // A source reads from one provider at a time: the rows of an earlier one are then read in
    // full. Returns the number of rows appended.
    int appendRows(std::shared_ptr<RowProvider> provider);
    // Lets the provider close what it holds open between reads, at once rather than when control
    // next returns to the event loop (see RowProvider::release).
    void releaseRows();

    void setHeaderRows(int count);
    int headerRows() const;
    void setHeaderColumns(int count);
    int headerColumns() const;

    void setColumnWidth(int first, int count, int tenthsOfMm);
    int columnWidth(int column) const;
    void setRowHeight(int first, int count, int tenthsOfMm);
    int rowHeight(int row) const;

    void setAlignment(const GridBlock& block, int code);
    void setInputFormat(const GridBlock& block, CellFormat format);
    void setCellType(const GridBlock& block, int code);
    // Adds the lines of the code (64, 128 or both) to those the cells have; 448 or 0 removes
    // both; any other code changes nothing.
    void setDiagonal(const GridBlock& block, int code);
    void setBackground(const GridBlock& block, quint32 argb);
    void setForeground(const GridBlock& block, quint32 argb);
    CellStyle style(int row, int column) const;

    // The typed text as the cell's input format keeps it (a date typed "20080808" becomes
    // "2008年8月8日", a number loses what is not part of it); text cells keep it as typed. The
    // conversions are the program's own and are handed in by whoever owns them; without a
    // normaliser the text stays as typed.
    using InputNormalizer = std::function<QString(CellFormat, const QString&)>;
    void setInputNormalizer(InputNormalizer normalizer);
    QString normalizedInput(int row, int column, const QString& typed) const;

    // Empties the texts of the block (styles stay).
    void clear(const GridBlock& block);

    // Merged blocks: the top-left cell holds the text and is drawn over the whole block.
    // Merging a block that overlaps earlier merges replaces them.
    void merge(const GridBlock& block);
    void split(int row, int column); // undoes the merge that covers the cell, if any
    QVector<GridBlock> merges() const;
    // The merged block covering the cell, or the single cell itself.
    GridBlock blockAt(int row, int column) const;

    // Tab-separated rows, the form spreadsheets exchange through the clipboard; paste puts the
    // text's rows and columns at (row, column), growing the table when needed.
    QString textOf(const GridBlock& block) const;
    void pasteText(int row, int column, const QString& text);

    // The grid file (".grd"): written atomically; reading refuses a truncated, damaged or
    // foreign file with a reason and leaves the table as it was.
    bool save(const QString& path, QString* error = nullptr) const;
    bool load(const QString& path, QString* error = nullptr);

signals:
    // The whole table changed (new table, load, bulk row or column changes).
    void reset();
    // Texts or styles of a block changed.
    void cellsChanged(const GridBlock& block);
    // Header counts, sizes or merges changed.
    void layoutChanged();

private:
    struct Data;
    Data* d;
};

// Rows a grid shows without holding them: the texts of any run of rows, on request. The provider
// that reads a table of the record database lives with the record database.
class RowProvider
{
public:
    virtual ~RowProvider() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // Appends to rows the texts of rows first … first + count − 1 (counted from 1, inside
    // 1…rowCount()), one list per row in field order. False when they could not be read.
    virtual bool fetch(int first, int count, std::vector<QStringList>* rows) = 0;
    // Closes what the provider keeps open between reads (a file and its read lock, which would
    // stop a writer of that file); the next fetch opens it again. The grid calls this once control
    // returns to the event loop after it read rows.
    virtual void release() {}
};

// A source of records for a grid: each call of next() yields one record's fields as texts.
// The feed that reads a table of the record database lives with the record database.
class RecordFeed
{
public:
    virtual ~RecordFeed() = default;
    // False when there are no more records.
    virtual bool next(QStringList* fields) = 0;
};
