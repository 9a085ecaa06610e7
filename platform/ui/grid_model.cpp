/*
 * Adapts a GridSource, whose rows and columns count from 1, to Qt's model interface, which counts
 * from 0. Reads and edits are translated to source coordinates and passed straight through, while
 * the source's signals come back as model resets or dataChanged. The optional caption row is
 * answered from the model's own list and never reaches the source. After each reset
 * sourceLayoutChanged follows, so listeners see the new counts.
 */
#include "platform/ui/grid_model.h"

#include "platform/grid_source.h"
#include "platform/ui/grid_style.h"

#include <QFont>

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setSource(GridSource* source)
{
    beginResetModel();
    // Dropping the old connections also keeps a source that is bound again from being connected
    // twice.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &GridSource::reset, this, &GridModel::sourceReset);
        connect(source, &GridSource::cellsChanged, this, &GridModel::sourceCellsChanged);
        connect(source, &GridSource::layoutChanged, this, &GridModel::sourceLayoutChangedSlot);
        // A source destroyed while bound leaves an empty grid rather than a dangling pointer.
        connect(source, &QObject::destroyed, this, [this] {
            beginResetModel();
            endResetModel();
            emit sourceLayoutChanged();
        });
    }
    endResetModel();
    emit sourceLayoutChanged();
}

void GridModel::setCaptions(const QStringList& captions)
{
    // Entering or leaving caption mode adds or removes model row 0 and shifts every source row by
    // one, hence a full reset.
    beginResetModel();
    m_captions = captions;
    endResetModel();
    emit sourceLayoutChanged();
}

void GridModel::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    // The views ask for the flags anew.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int GridModel::frozenRows() const
{
    // A negative header count is taken as none. In caption mode with two header rows the result is
    // 3.
    return captionRows() + (m_source ? qMax(0, m_source->headerRows()) : 0);
}

int GridModel::frozenColumns() const
{
    return m_source ? qMax(0, m_source->headerColumns()) : 0;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_source)
        return 0;
    return captionRows() + m_source->rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_source)
        return 0;
    return m_source->columnCount();
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_source)
        return QVariant();
    const int column = index.column();
    if (isCaptionRow(index.row())) {
        switch (role) {
        case Qt::DisplayRole:
            // Columns beyond the end of the caption list show an empty caption.
            return column < m_captions.size() ? m_captions.at(column) : QString();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        case Qt::BackgroundRole:
            return gridstyle::captionBackground();
        case CaptionRole:
            return true;
        default:
            return QVariant();
        }
    }

    // Without captions model row 0 is source row 1; with captions model row 1 is source row 1.
    const int row = sourceRow(index.row());
    const int sourceCol = sourceColumn(column);
    // Source numbers start at 1, so a header count of 2 covers rows 1 and 2, and a count of 0
    // covers none.
    const bool caption = row <= m_source->headerRows() || sourceCol <= m_source->headerColumns();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_source->cellText(row, sourceCol);
    case Qt::TextAlignmentRole: {
        // Header cells are centred and others left-aligned; this is handed on as the fallback to
        // the cell's own alignment.
        const Qt::Alignment fallback = caption ? Qt::Alignment(Qt::AlignCenter)
                                               : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(
            gridstyle::alignment(m_source->style(row, sourceCol).alignment, fallback));
    }
    case Qt::BackgroundRole: {
        const QColor color = gridstyle::color(m_source->style(row, sourceCol).background);
        if (color.isValid())
            return color;
        // An empty QVariant leaves the background to the view's own default.
        return caption ? QVariant(gridstyle::captionBackground()) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor color = gridstyle::color(m_source->style(row, sourceCol).foreground);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case DiagonalRole:
        return m_source->style(row, sourceCol).diagonal;
    case CaptionRole:
        return caption;
    default:
        return QVariant();
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Applies the same bars as flags(), so a direct call cannot write to a read-only model or to
    // the caption row either. Header cells of the source remain editable.
    if (!index.isValid() || !m_source || role != Qt::EditRole || m_readOnly ||
        isCaptionRow(index.row()))
        return false;
    const int row = sourceRow(index.row());
    const int column = sourceColumn(index.column());
    // The source announces the change; the model forwards it as dataChanged.
    m_source->setCellText(row, column, m_source->normalizedInput(row, column, value.toString()));
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (m_readOnly || isCaptionRow(index.row()))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void GridModel::sourceReset()
{
    // The source announces a bulk change after making it; the model has no cached state, so
    // an immediate begin/end pair tells the views to start over.
    beginResetModel();
    endResetModel();
    emit sourceLayoutChanged();
}

void GridModel::sourceCellsChanged(const GridBlock& block)
{
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows == 0 || columns == 0)
        return;
    // Clamping keeps both corners inside the model when a block reaches past the table. With
    // captions and 10 source rows the last model row is 10, so a block of 5 rows from source row 9
    // announces model rows 9 to 10.
    const int top = qBound(0, modelRow(block.row), rows - 1);
    const int bottom = qBound(0, modelRow(block.row + block.rows - 1), rows - 1);
    const int left = qBound(0, modelColumn(block.column), columns - 1);
    const int right = qBound(0, modelColumn(block.column + block.columns - 1), columns - 1);
    // A block of no rows ends before it starts: in caption mode row 3 with 0 rows gives top 3 and
    // bottom 2, and nothing is announced.
    if (bottom < top || right < left)
        return;
    emit dataChanged(index(top, left), index(bottom, right));
}

void GridModel::sourceLayoutChangedSlot()
{
    // Header counts decide which cells look like captions.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    // Emitted even for an empty grid, since the frozen counts may have changed without any cell to
    // repaint.
    emit sourceLayoutChanged();
}
