/*
 * Keeps a two-level item model in step with the lookup entries and reports which loan the officer
 * picks from it. rebuild() only notes where the data is; makeNodes() builds the items once the
 * tree is shown or its model is asked for, and update() edits items already built. A choice passes
 * through nodeChosen(), which remembers it, hides the view and emits loanChosen(). hide() itself
 * reports nothing: the timer started by dropDown() notices the hidden view and emits closed().
 */
#include "app/ui/village_tree.h"

#include "app/lookup_entries.h"
#include "app/ui/name_box.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

// Only loan nodes have data under this role; a village node gives an invalid value there, which
// reads as 0.
constexpr int kRecordRole = Qt::UserRole + 1;
constexpr int kTimerInterval = 100; // ms

} // namespace

VillageTree::VillageTree(QTreeView* view, NameBox* nameBox, QToolButton* closeButton,
                         QPlainTextEdit* textBox, QObject* parent)
    : QObject(parent), m_view(view), m_nameBox(nameBox), m_nameEdit(nameBox->edit()),
      m_textViewport(textBox->viewport()), m_model(new QStandardItemModel(this)),
      m_timer(new QTimer(this))
{
    m_view->setModel(m_model);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_timer->setInterval(kTimerInterval);

    connect(m_view, &QTreeView::clicked, this, &VillageTree::nodeChosen);
    connect(m_view, &QTreeView::activated, this, &VillageTree::nodeChosen);
    connect(m_view, &QTreeView::customContextMenuRequested, this, &VillageTree::contextMenu);
    connect(m_timer, &QTimer::timeout, this, &VillageTree::timerTick);
    connect(nameBox, &NameBox::downPressed, this, &VillageTree::dropDown);
    connect(nameBox, &NameBox::upPressed, this, &VillageTree::hide);
    connect(closeButton, &QToolButton::clicked, this, &VillageTree::hide);
    nameBox->edit()->installEventFilter(this);
    textBox->viewport()->installEventFilter(this);
}

void VillageTree::rebuild(const LookupEntries& entries, const QVector<VillageNode>& villages)
{
    // Only the addresses are taken. Both pointers are set and cleared together, and a non-null one
    // means the model's nodes are out of date.
    m_pendingEntries = &entries;
    m_pendingVillages = &villages;
    // No node of the old tree stays current for a command of the tree's menu.
    m_view->selectionModel()->clear();
    // A tree on screen cannot wait for the next dropDown(), so its nodes are made at once.
    if (m_view->isVisible())
        makeNodes();
}

QStandardItemModel* VillageTree::model()
{
    makeNodes();
    return m_model;
}

void VillageTree::makeNodes()
{
    if (!m_pendingEntries)
        return;
    const LookupEntries& entries = *m_pendingEntries;
    const QVector<VillageNode>& villages = *m_pendingVillages;
    m_pendingEntries = nullptr;
    m_pendingVillages = nullptr;
    QList<QStandardItem*> top;
    top.reserve(villages.size());
    for (const VillageNode& village : villages) {
        auto* node = new QStandardItem(village.village);
        node->setEditable(false);
        top << node;
    }
    // This deletes every old item, so no item pointer may be kept across a rebuild; the last
    // choice is remembered by numbers instead.
    m_model->clear();
    // The villages go in with one call, so the view hears of one insertion and not one per
    // village.
    m_model->invisibleRootItem()->appendRows(top);
    // The loans go in by village once the villages belong to the model: items added under a
    // node that is not yet in a model do not learn their model, so their indexes would be
    // invalid.
    for (int v = 0; v < villages.size(); ++v) {
        const QVector<int>& entryIndices = villages[v].loanEntries;
        QList<QStandardItem*> loans;
        loans.reserve(entryIndices.size());
        for (int entry : entryIndices)
            loans << loanItem(entries, entry);
        top[v]->appendRows(loans);
    }
}

void VillageTree::update(const LookupEntries& entries,
                         const QVector<LookupCache::TreeChange>& changes)
{
    if (m_pendingEntries) {
        // The nodes still wait to be made, and will be made from the entries as they now stand.
        m_view->selectionModel()->clear();
        return;
    }
    // The changes are applied in turn, so each row counts in the tree as the changes before it
    // left it. To drop the loans at rows 2 and 3 of a village, the list has to say remove 2 twice,
    // because the second loan has moved up by then.
    for (const LookupCache::TreeChange& change : changes) {
        QStandardItem* village = m_model->item(change.village);
        if (!village)
            continue;
        switch (change.kind) {
        case LookupCache::TreeChange::Removed:
            village->removeRow(change.row);
            break;
        case LookupCache::TreeChange::Inserted:
            village->insertRow(change.row, loanItem(entries, change.entry));
            break;
        case LookupCache::TreeChange::Renamed:
            if (QStandardItem* loan = village->child(change.row))
                loan->setText(entries.names.value(change.entry));
            break;
        }
    }
    m_view->collapseAll();
    m_view->selectionModel()->clear();
    m_view->scrollToTop();
}

QStandardItem* VillageTree::loanItem(const LookupEntries& entries, int entry)
{
    auto* loan = new QStandardItem(entries.names.value(entry));
    loan->setEditable(false);
    loan->setData(entries.records.value(entry), kRecordRole);
    return loan;
}

void VillageTree::dropDown()
{
    // Must come before lastChosenItem(), which searches the model and would otherwise look through
    // outdated nodes.
    makeNodes();
    m_view->show();
    m_view->raise();
    if (QStandardItem* last = lastChosenItem()) {
        // Nodes made since the choice have no font of their own, so the bold is set again at each
        // drop.
        setBold(last, true);
        m_view->scrollTo(last->index(), QAbstractItemView::PositionAtCenter);
    }
    m_timer->start();
}

void VillageTree::hide()
{
    // Nothing is emitted here: whichever way the tree is hidden, closed() follows from the timer's
    // next tick, within about 100 ms.
    m_view->hide();
}

bool VillageTree::isDroppedDown() const
{
    return m_view->isVisible();
}

int VillageTree::recordOf(const QModelIndex& index)
{
    return index.isValid() ? index.data(kRecordRole).toInt() : 0;
}

void VillageTree::nodeChosen(const QModelIndex& index)
{
    const int record = recordOf(index);
    // A village node carries 0 and stops here, so a click on it leaves the tree open and the last
    // choice as it was.
    if (record <= 0)
        return;
    m_view->scrollTo(index);
    // The old node has to lose its bold before the two fields below are overwritten, as they are
    // what finds it.
    if (QStandardItem* previous = lastChosenItem())
        setBold(previous, false);
    m_lastVillageRow = index.parent().row();
    m_lastRecord = record;
    setBold(m_model->itemFromIndex(index), true);
    m_nameBox->setText(index.data().toString());
    hide();
    // Emitted after the last use of index, which a rebuild in a receiving slot would make invalid.
    emit loanChosen(record);
}

void VillageTree::timerTick()
{
    // If the tree is dropped down again before a tick has seen it hidden, the short closing goes
    // unreported.
    if (m_view->isVisible())
        return;
    m_timer->stop();
    emit closed();
}

void VillageTree::contextMenu(const QPoint& position)
{
    const QModelIndex index = m_view->indexAt(position);
    // The empty space beside or below the nodes has no menu.
    if (!index.isValid())
        return;
    // The node becomes the selected one, so that a command of the menu finds it.
    m_view->setCurrentIndex(index);
    // The position is counted from the viewport, not from the view with its frame, so it is the
    // viewport that maps it.
    emit menuRequested(recordOf(index), m_view->viewport()->mapToGlobal(position));
}

QStandardItem* VillageTree::lastChosenItem() const
{
    // Before any choice the row is -1, for which the model has no item. The search stays within
    // this one village: if the loan has left it, or a rebuild has put another village in that row,
    // the result is null unless the record is found there too.
    QStandardItem* village = m_model->item(m_lastVillageRow);
    if (!village)
        return nullptr;
    for (int row = 0; row < village->rowCount(); ++row) {
        QStandardItem* loan = village->child(row);
        if (loan->data(kRecordRole).toInt() == m_lastRecord)
            return loan;
    }
    return nullptr;
}

void VillageTree::setBold(QStandardItem* item, bool bold)
{
    // Starts from the view's own font, so that a chosen node differs from the others in weight
    // alone.
    QFont font = m_view->font();
    font.setBold(bold);
    item->setFont(font);
}

bool VillageTree::eventFilter(QObject* watched, QEvent* event)
{
    const bool onNameBox =
        m_nameEdit && watched == m_nameEdit &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Enter);
    const bool onTextBox =
        m_textViewport && watched == m_textViewport && event->type() == QEvent::MouseButtonPress;
    if (onNameBox || onTextBox)
        hide();
    // The event is passed on even when it hid the tree, so the click still places the cursor in
    // the box.
    return QObject::eventFilter(watched, event);
}
