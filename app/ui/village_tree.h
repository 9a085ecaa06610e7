#pragma once

#include "app/lookup_entries.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class NameBox;
class QModelIndex;
class QPlainTextEdit;
class QPoint;
class QStandardItem;
class QStandardItemModel;
class QTimer;
class QToolButton;
class QTreeView;

// The tree of villages that drops down under the name box: villages at the top level, under each
// the loans whose address names it, each loan node carrying its record number.
//
// The name box's down button drops the tree down, scrolled to the last chosen loan node shown in
// bold, and starts a 100 ms timer; its up button, a click into or the mouse over the name box, the
// button "＾" and a mouse press in the large text box hide it. Choosing a loan node puts its name
// into the name box and hides the tree; the timer's first tick with the tree hidden stops the
// timer and reports closed().
class VillageTree : public QObject
{
    Q_OBJECT

public:
    VillageTree(QTreeView* view, NameBox* nameBox, QToolButton* closeButton,
                QPlainTextEdit* textBox, QObject* parent = nullptr);

    // Replaces the whole tree in one change of its model. The nodes are made when the tree is
    // first needed (dropped down, or its model asked for), from entries and villages as they then
    // stand: both must live until then or until the next rebuild.
    void rebuild(const LookupEntries& entries, const QVector<VillageNode>& villages);
    // Makes the changes to the loan nodes in place; the view is left as a rebuild leaves it (all
    // villages folded, no node current, scrolled to the top).
    void update(const LookupEntries& entries, const QVector<LookupCache::TreeChange>& changes);

    void dropDown();
    void hide();
    bool isDroppedDown() const;

    QStandardItemModel* model();
    // The record number a node carries; 0 for a village node or an invalid index.
    static int recordOf(const QModelIndex& index);

signals:
    // A loan node was chosen; the tree is already hidden and the name box shows the loan's name.
    void loanChosen(int record);
    // The tree was hidden after dropping down: time to show the current loan again.
    void closed();
    // A right click on a node; record is 0 for a village node.
    void menuRequested(int record, const QPoint& globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QStandardItem* loanItem(const LookupEntries& entries, int entry);
    void nodeChosen(const QModelIndex& index);
    void timerTick();
    void contextMenu(const QPoint& position);
    void makeNodes();
    QStandardItem* lastChosenItem() const;
    void setBold(QStandardItem* item, bool bold);

    QTreeView* m_view;
    NameBox* m_nameBox;
    // The watched boxes, compared by guarded pointers: while the window is torn down, events
    // still reach the filter after a box is gone.
    QPointer<QObject> m_nameEdit;
    QPointer<QObject> m_textViewport;
    QStandardItemModel* m_model;
    QTimer* m_timer;
    // What the nodes are to be made from while they wait to be needed: a hundred thousand loans
    // take a good part of the start to make, and most refreshes never show the tree.
    const LookupEntries* m_pendingEntries = nullptr;
    const QVector<VillageNode>* m_pendingVillages = nullptr;
    // The last chosen loan node, by its village's row and its record, so that it is found again
    // after the tree is rebuilt.
    int m_lastVillageRow = -1;
    int m_lastRecord = 0;
};
