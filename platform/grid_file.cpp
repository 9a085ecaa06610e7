/*
 * Turns a grid table into a self-checking binary file and back. Writing encodes the payload, puts
 * magic, version, length and digest in front of it and commits through a temporary file; reading
 * checks these in turn before it parses anything. The payload leaves out default sizes, plain
 * columns and the empty cells at the end of a row, and numbers rows and columns from 1. Encoder
 * and reader must keep the same field order. The caller's grid is replaced once the whole file has
 * passed.
 */
#include "platform/grid_file.h"

#include "platform/file_ops.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <vector>

namespace grid_file {

namespace {

constexpr char kMagic[8] = {'T', 'L', 'B', 'G', 'R', 'I', 'D', '\0'};
constexpr int kMagicSize = 8;
constexpr int kDigestSize = 32;                               // SHA-256
// Comes to 8 + 4 + 8 + 32 = 52 bytes: the digest starts at byte 20 and the payload at byte 52.
constexpr int kHeaderSize = kMagicSize + 4 + 8 + kDigestSize; // magic, version, length, digest
// QDataStream's mark for a null string. Being odd, it cannot be the byte count of UTF-16 text.
// writeString() stores a null text with length 0 instead, but the reader accepts both and gives an
// empty text.
constexpr quint32 kNullString = 0xFFFFFFFF;
constexpr int kRunSize = 7 * 4;   // first row and the six style values
constexpr int kMergeSize = 4 * 4; // row, column, rows, columns
constexpr int kSizeEntry = 2 * 4; // index and size

QString truncatedText()
{
    return QStringLiteral("表格文件不完整");
}
QString damagedText()
{
    return QStringLiteral("表格文件已损坏");
}
QString tooLargeText()
{
    return QStringLiteral("表格的行列数超出允许的范围");
}

QByteArray digestOf(const QByteArray& payload)
{
    return QCryptographicHash::hash(payload, QCryptographicHash::Sha256);
}

void writeString(QDataStream& out, const QString& text)
{
    // The layout of QDataStream's own QString: byte count, then UTF-16 big-endian units.
    const qsizetype units = text.size();
    // "AB" becomes the count 00 00 00 04 followed by 00 41 00 42.
    QByteArray raw(units * 2, Qt::Uninitialized);
    qToBigEndian<quint16>(text.utf16(), units, raw.data());
    out << quint32(raw.size());
    out.writeRawData(raw.constData(), int(raw.size()));
}

void writeSizes(QDataStream& out, const std::vector<int>& sizes)
{
    // The count goes ahead of the entries, so it takes a pass of its own. The sizes {0, 250, 0,
    // 80} are written as 2, then 2 and 250, then 4 and 80.
    quint32 count = 0;
    for (const int size : sizes)
        count += size != 0;
    out << count;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] != 0)
            out << quint32(i + 1) << qint32(sizes[i]);
    }
}

QByteArray encodePayload(const GridData& grid)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // Pinning the stream version and byte order keeps the layout the same whatever Qt version the
    // program runs with.
    out.setVersion(QDataStream::Qt_6_0);
    out.setByteOrder(QDataStream::BigEndian);
    out << quint32(grid.rows) << quint32(grid.columns) << quint32(grid.headerRows)
        << quint32(grid.headerColumns);
    writeSizes(out, grid.widths);
    writeSizes(out, grid.heights);

    // The reader expects one cell count for each of grid.rows, so texts must hold exactly that
    // many lists or everything after them is misread.
    for (const QStringList& row : grid.texts) {
        // Cells beyond the column count are dropped and empty ones at the end are cut: {"a", "",
        // "b", ""} stores three cells. An empty cell between filled ones has to stay, as position
        // alone tells the column.
        qsizetype used = std::min<qsizetype>(row.size(), grid.columns);
        while (used > 0 && row.at(used - 1).isEmpty())
            --used;
        out << quint32(used);
        for (qsizetype c = 0; c < used; ++c)
            writeString(out, row.at(c));
    }

    // Plain columns are counted out here and skipped below by the same test; the two must agree,
    // since the reader relies on the count.
    quint32 styled = 0;
    for (const StyleRuns& column : grid.styles)
        styled += !column.isPlain();
    out << styled;
    for (size_t c = 0; c < grid.styles.size(); ++c) {
        const StyleRuns& column = grid.styles[c];
        if (column.isPlain())
            continue;
        out << quint32(c + 1) << quint32(column.runs().size());
        for (const auto& [first, style] : column.runs()) {
            out << quint32(first) << qint32(style.alignment) << qint32(style.format)
                << qint32(style.cellType) << qint32(style.diagonal) << quint32(style.background)
                << quint32(style.foreground);
        }
    }

    out << quint32(grid.merges.size());
    for (const GridBlock& block : grid.merges) {
        out << quint32(block.row) << quint32(block.column) << quint32(block.rows)
            << quint32(block.columns);
    }
    return payload;
}

// Reads the payload with a bound check before every read and every allocation, so that no count
// in the file can make the reader allocate more than the file itself could fill.
class PayloadReader
{
public:
    explicit PayloadReader(const QByteArray& bytes) : m_bytes(bytes) {}

    qint64 remaining() const { return m_bytes.size() - m_pos; }
    bool atEnd() const { return m_pos == m_bytes.size(); }

    bool u32(quint32* value)
    {
        if (remaining() < 4)
            return false;
        *value = qFromBigEndian<quint32>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    bool i32(qint32* value)
    {
        quint32 raw = 0;
        if (!u32(&raw))
            return false;
        *value = qint32(raw);
        return true;
    }
    // Room for count items of itemSize bytes each.
    bool hasRoom(quint64 count, quint64 itemSize) const
    {
        // Dividing instead of multiplying cannot overflow, however large the count. With 30 bytes
        // left and items of 8, three fit and a count of 4 is refused.
        return count <= quint64(remaining()) / itemSize;
    }
    bool string(QString* text)
    {
        quint32 bytes = 0;
        if (!u32(&bytes))
            return false;
        if (bytes == kNullString) {
            text->clear();
            return true;
        }
        // UTF-16 units take two bytes each, so an odd count is damage. The length is checked
        // before resize(), so a false one allocates nothing.
        if (bytes % 2 != 0 || bytes > remaining())
            return false;
        const qsizetype units = bytes / 2;
        text->resize(units);
        qFromBigEndian<quint16>(m_bytes.constData() + m_pos, units, text->data());
        m_pos += bytes;
        return true;
    }

private:
    // A reference, so the payload must outlive the reader.
    const QByteArray& m_bytes;
    // Stays between 0 and the size of the bytes, because each method checks the room before it
    // moves on.
    qint64 m_pos = 0;
};

// Fills in the sizes that differ from the default. The vector must already hold limit zeros, as
// entries are stored by index.
bool readSizes(PayloadReader& in, int limit, std::vector<int>* sizes)
{
    quint32 count = 0;
    if (!in.u32(&count) || count > quint32(limit) || !in.hasRoom(count, kSizeEntry))
        return false;
    quint32 previous = 0;
    for (quint32 i = 0; i < count; ++i) {
        quint32 index = 0;
        qint32 size = 0;
        if (!in.u32(&index) || !in.i32(&size))
            return false;
        // With previous starting at 0, one comparison refuses index 0, duplicates and entries out
        // of order. A size of 0 is refused too, as the writer leaves those out.
        if (index <= previous || index > quint32(limit) || size == 0)
            return false;
        (*sizes)[index - 1] = size;
        previous = index;
    }
    return true;
}

bool readStyles(PayloadReader& in, GridData* grid)
{
    quint32 columns = 0;
    if (!in.u32(&columns) || columns > quint32(grid->columns))
        return false;
    quint32 previousColumn = 0;
    for (quint32 i = 0; i < columns; ++i) {
        quint32 column = 0;
        quint32 count = 0;
        if (!in.u32(&column) || column <= previousColumn || column > quint32(grid->columns))
            return false;
        // A column has at most one run starting on each row and one closing the table.
        if (!in.u32(&count) || count == 0 || count > quint32(grid->rows) + 1 ||
            !in.hasRoom(count, kRunSize))
            return false;
        std::map<int, CellStyle> runs;
        quint32 previousFirst = 0;
        for (quint32 r = 0; r < count; ++r) {
            quint32 first = 0;
            qint32 format = 0;
            CellStyle style;
            // The format is read as a plain number and becomes a CellFormat after its range has
            // been checked; the other style values are taken as they come.
            if (!in.u32(&first) || !in.i32(&style.alignment) || !in.i32(&format) ||
                !in.i32(&style.cellType) || !in.i32(&style.diagonal) ||
                !in.u32(&style.background) || !in.u32(&style.foreground))
                return false;
            // Starts must rise strictly from 1. In a table of 5 rows the last may be 6, the row
            // after the end.
            if (first <= previousFirst || first > quint32(grid->rows) + 1 ||
                format < int(CellFormat::Text) || format > int(CellFormat::DateTime))
                return false;
            style.format = CellFormat(format);
            // The starts arrive in ascending order, so the hint at the end spares a search for
            // each insertion.
            runs.emplace_hint(runs.end(), int(first), style);
            previousFirst = first;
        }
        // assign() can still refuse the runs, and the file then counts as damaged.
        if (!grid->styles[column - 1].assign(std::move(runs)))
            return false;
        previousColumn = column;
    }
    return true;
}

bool readMerges(PayloadReader& in, GridData* grid)
{
    quint32 count = 0;
    // Disjoint blocks of at least two cells can number no more than half the cells: a 3 by 3 table
    // has room for 4. The product is formed in 64 bits.
    const qint64 cells = qint64(grid->rows) * grid->columns;
    if (!in.u32(&count) || count > cells / 2 || !in.hasRoom(count, kMergeSize))
        return false;
    std::vector<bool> covered;
    // One bit for each cell, allocated just for tables that have merges.
    if (count > 0)
        covered.resize(size_t(cells));
    grid->merges.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        quint32 row = 0, column = 0, rows = 0, columns = 0;
        if (!in.u32(&row) || !in.u32(&column) || !in.u32(&rows) || !in.u32(&columns))
            return false;
        // The ends are computed in 64 bits: row 2 with 4294967295 rows would wrap to 0 in 32 bits
        // and pass. The last condition refuses a block of a single cell.
        if (row < 1 || column < 1 || rows < 1 || columns < 1 ||
            quint64(row) + rows - 1 > quint64(grid->rows) ||
            quint64(column) + columns - 1 > quint64(grid->columns) || quint64(rows) * columns < 2)
            return false;
        // Merged blocks never overlap; each cell is marked once, so this costs at most one pass
        // over the table.
        for (quint32 r = row; r < row + rows; ++r) {
            for (quint32 c = column; c < column + columns; ++c) {
                // Cells are numbered row by row from 0: with 5 columns, row 2 and column 3 give 1
                // * 5 + 2 = 7.
                const size_t cell = size_t(r - 1) * size_t(grid->columns) + (c - 1);
                if (covered[cell])
                    return false;
                covered[cell] = true;
            }
        }
        grid->merges.append(GridBlock{int(row), int(column), int(rows), int(columns)});
    }
    return true;
}

// The payload of a file whose header was sound; false with the reason otherwise.
bool decodePayload(const QByteArray& payload, GridData* grid, QString* error)
{
    // The grid is filled as reading goes on and may be left half done on failure, so decode()
    // passes a local one.
    PayloadReader in(payload);
    quint32 rows = 0, columns = 0, headerRows = 0, headerColumns = 0;
    if (!in.u32(&rows) || !in.u32(&columns) || !in.u32(&headerRows) || !in.u32(&headerColumns)) {
        *error = damagedText();
        return false;
    }
    // Comes before the allocations below because the file spends no bytes on a plain column of
    // default width; the caps are what bounds the memory for columns.
    if (!fitsCaps(rows, columns)) {
        *error = tooLargeText();
        return false;
    }
    // Every row stores at least its field count, so the rows must fit in what is left.
    if (headerRows > rows || headerColumns > columns || !in.hasRoom(rows, 4)) {
        *error = damagedText();
        return false;
    }
    grid->rows = int(rows);
    grid->columns = int(columns);
    grid->headerRows = int(headerRows);
    grid->headerColumns = int(headerColumns);
    grid->widths.assign(columns, 0);
    grid->heights.assign(rows, 0);
    grid->styles.assign(columns, StyleRuns());
    // The steps follow the order of the file, and the first failure stops the rest. The room for
    // the rows is tested again because the sizes have used up bytes since the first test.
    bool sound = readSizes(in, grid->columns, &grid->widths) &&
                 readSizes(in, grid->rows, &grid->heights) && in.hasRoom(rows, 4);
    if (sound) {
        grid->texts.resize(rows);
        for (quint32 r = 0; sound && r < rows; ++r) {
            quint32 used = 0;
            // Each stored cell begins with a length of 4 bytes, so a count that cannot fit is
            // refused before the row is resized. The row keeps its stored length and is not padded
            // to the column count.
            sound = in.u32(&used) && used <= columns && in.hasRoom(used, 4);
            QStringList& row = grid->texts[r];
            if (sound)
                row.resize(used);
            for (quint32 c = 0; sound && c < used; ++c)
                sound = in.string(&row[c]);
        }
    }
    // Bytes left over after the merges count as damage, even though the digest matched.
    sound = sound && readStyles(in, grid) && readMerges(in, grid) && in.atEnd();
    if (!sound)
        *error = damagedText();
    return sound;
}

} // namespace

// Used by both write() and decodePayload(), so a table too large to be read back is not written.
// Each number is bounded before the two are multiplied.
bool fitsCaps(qint64 rows, qint64 columns)
{
    return rows >= 0 && columns >= 0 && rows <= kMaxRows && columns <= kMaxColumns &&
           rows * columns <= kMaxCells;
}

QByteArray encode(const GridData& grid)
{
    const QByteArray payload = encodePayload(grid);
    QByteArray bytes;
    bytes.reserve(kHeaderSize + payload.size());
    bytes.append(kMagic, kMagicSize);
    char number[8];
    qToBigEndian<quint32>(kVersion, number);
    bytes.append(number, 4);
    qToBigEndian<quint64>(quint64(payload.size()), number);
    bytes.append(number, 8);
    bytes.append(digestOf(payload));
    bytes.append(payload);
    return bytes;
}

// On failure grid stays as it was and error gets the reason; error must not be null, as it is
// assigned without a test.
bool decode(const QByteArray& bytes, GridData* grid, QString* error)
{
    QString reason;
    // The file's first bytes need only be a beginning of the magic: a file cut down to "TLB" is
    // reported as incomplete, not as some other kind of file.
    if (bytes.isEmpty())
        reason = QStringLiteral("表格文件是空的");
    else if (!QByteArray::fromRawData(kMagic, kMagicSize).startsWith(bytes.left(kMagicSize)))
        reason = QStringLiteral("不是表格文件");
    else if (bytes.size() < kHeaderSize)
        reason = truncatedText();
    if (!reason.isEmpty()) {
        *error = reason;
        return false;
    }
    const quint32 version = qFromBigEndian<quint32>(bytes.constData() + kMagicSize);
    const quint64 length = qFromBigEndian<quint64>(bytes.constData() + kMagicSize + 4);
    const quint64 available = quint64(bytes.size() - kHeaderSize);
    // The version is judged before the length, so a file of a later format is reported as too new.
    // After that, with 100 bytes declared, 80 present means cut off and 120 means damaged.
    if (version == 0)
        reason = damagedText();
    else if (version > kVersion)
        reason = QStringLiteral("表格文件的版本太新，请使用新版程序打开");
    else if (length > available)
        reason = truncatedText();
    else if (length < available)
        reason = damagedText();
    if (!reason.isEmpty()) {
        *error = reason;
        return false;
    }
    const QByteArray digest = bytes.mid(kMagicSize + 12, kDigestSize);
    const QByteArray payload = bytes.mid(kHeaderSize);
    if (digestOf(payload) != digest) {
        *error = damagedText();
        return false;
    }
    GridData decoded;
    if (!decodePayload(payload, &decoded, error))
        return false;
    *grid = std::move(decoded);
    return true;
}

bool write(const QString& path, const GridData& grid, QString* error)
{
    if (!fitsCaps(grid.rows, grid.columns)) {
        *error = tooLargeText();
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("无法写入表格文件：%1").arg(file.errorString());
        return false;
    }
    files::makePrivate(file);
    const QByteArray bytes = encode(grid);
    // Leaving without a successful commit() discards the temporary file, so an earlier file at
    // path survives.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("无法写入表格文件：%1").arg(file.errorString());
        return false;
    }
    return true;
}

bool read(const QString& path, GridData* grid, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开表格文件：%1").arg(file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns the bytes it got before an error, which decode() would then report as an
    // incomplete or damaged file instead of a failed read.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("无法读取表格文件：%1").arg(file.errorString());
        return false;
    }
    return decode(bytes, grid, error);
}

} // namespace grid_file
