#pragma once

#include "platform/grid_source.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

// The Qt model over a GridSource. Model row r and column c show source row r + 1 and column
// c + 1; in caption mode model row 0 is an extra caption row (not part of the source) and the
// source's rows follow it. The model asks the source cell by cell, so it costs nothing per row
// however long the table is.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Extra data roles the grid's delegate reads.
    enum Role
    {
        DiagonalRole = Qt::UserRole + 1, // int: the cell's diagonal-line code
        CaptionRole,                     // bool: a caption cell (header row or column)
    };

    explicit GridModel(QObject* parent = nullptr);

    void setSource(GridSource* source);
    GridSource* source() const { return m_source; }

    // Caption mode: the texts shown above the first source row, one per column from column 1.
    // An empty list leaves caption mode.
    void setCaptions(const QStringList& captions);
    const QStringList& captions() const { return m_captions; }
    int captionRows() const { return m_captions.isEmpty() ? 0 : 1; }

    // Rows and columns kept in sight: the caption row and the source's header rows and columns.
    int frozenRows() const;
    int frozenColumns() const;

    // Model ↔ source coordinates (row 0 is the caption row in caption mode).
    int sourceRow(int modelRow) const { return modelRow + 1 - captionRows(); }
    int modelRow(int sourceRow) const { return sourceRow - 1 + captionRows(); }
    static int sourceColumn(int modelColumn) { return modelColumn + 1; }
    static int modelColumn(int sourceColumn) { return sourceColumn - 1; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A read-only model shows the source but lets no cell be edited.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Editing stores the typed text as the cell's input format keeps it (the source's
    // normaliser).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The source's header counts, sizes or merges changed (also after every reset): the views
    // re-apply them.
    void sourceLayoutChanged();

private:
    void sourceReset();
    void sourceCellsChanged(const GridBlock& block);
    void sourceLayoutChangedSlot();
    bool isCaptionRow(int modelRow) const { return modelRow < captionRows(); }

    QPointer<GridSource> m_source;
    QStringList m_captions;
    bool m_readOnly = false;
};
