/*
 * Keeps four combo boxes pointing at the same loan, whichever of them the officer uses. A choice
 * from a list, typed text and Enter each find an index in their own list, pass it to select(),
 * which sets it in all four, and then emit chosen(). m_records holds the record number for each
 * index and must match the lists entry for entry. m_updating is set while the lists or the
 * selection are changed here, so that the signals this causes are not taken for the officer's
 * input.
 */
#include "app/ui/loan_lookups.h"

#include "app/lookup_entries.h"
#include "app/ui/lookup_combo.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>

namespace {

// Positions in the arrays, in the order the lookups stand on the window.
constexpr int kName = 0;

} // namespace

LoanLookups::LoanLookups(LookupCombo* name, LookupCombo* account, LookupCombo* phone,
                         LookupCombo* id, QObject* parent)
    : QObject(parent), m_combos{name, account, phone, id}
{
    for (int i = 0; i < int(m_combos.size()); ++i) {
        LookupCombo* combo = m_combos[std::size_t(i)];
        auto* model = new QStringListModel(this);
        m_models[std::size_t(i)] = model;
        combo->setModel(model);
        // The lookups do their own matching; an inline completion would rewrite what is typed.
        combo->setCompleter(nullptr);
        // A ledger can hold a hundred thousand loans: the combo box must not measure every entry
        // for its own size, and the open list lays its rows out by the first one.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        if (auto* list = qobject_cast<QListView*>(combo->view()))
            list->setUniformItemSizes(true);
        connect(combo, &QComboBox::activated, this, &LoanLookups::entryActivated);
        connect(combo, &QComboBox::editTextChanged, this,
                [this, i](const QString& text) { editTextChanged(i, text); });
        // The name lookup gets no filter, so digits typed there do not reach the shared buffer and
        // Enter is left to the combo box.
        if (i != kName)
            combo->installEventFilter(this);
    }
}

void LoanLookups::fill(const LookupEntries& entries)
{
    m_updating = true;
    m_records = entries.records;
    const QStringList* lists[] = {&entries.names, &entries.accounts, &entries.phones, &entries.ids};
    for (std::size_t i = 0; i < m_models.size(); ++i)
        m_models[i]->setStringList(*lists[i]);
    m_updating = false;
    select(-1);
}

void LoanLookups::update(const LookupEntries& entries, const QVector<int>& inserted,
                         const QVector<int>& changed)
{
    m_updating = true;
    m_records = entries.records;
    const QStringList* lists[] = {&entries.names, &entries.accounts, &entries.phones, &entries.ids};
    for (std::size_t i = 0; i < m_models.size(); ++i) {
        QStringListModel* model = m_models[i];
        // Each index counts the rows inserted before it, so they must come in ascending order: for
        // 1 and 3, A B C becomes A _ B C and then A _ B _ C. A new row gets its text only if its
        // index is also in changed.
        for (const int entry : inserted)
            model->insertRows(entry, 1);
        for (const int entry : changed)
            model->setData(model->index(entry), lists[i]->at(entry));
    }
    m_updating = false;
    select(-1);
}

void LoanLookups::clear()
{
    fill(LookupEntries());
}

void LoanLookups::select(int index)
{
    if (index < 0 || index >= m_records.size())
        index = -1;
    // Setting the index rewrites the edit text, which reports editTextChanged; without the flag
    // each box would start a new search and select again.
    m_updating = true;
    for (LookupCombo* combo : m_combos)
        combo->setCurrentIndex(index);
    m_updating = false;
}

int LoanLookups::selectedIndex() const
{
    return m_combos[kName]->currentIndex();
}

int LoanLookups::selectedRecord() const
{
    const int index = selectedIndex();
    return index >= 0 && index < m_records.size() ? m_records[index] : 0;
}

void LoanLookups::entryActivated(int index)
{
    if (m_updating || index < 0)
        return;
    select(index);
    emit chosen();
}

void LoanLookups::editTextChanged(int lookup, const QString& text)
{
    if (m_updating)
        return;
    const int index = exactThenPrefix(m_models[std::size_t(lookup)]->stringList(), text);
    if (index < 0)
        return;
    select(index);
    emit chosen();
}

void LoanLookups::enterPressed(int lookup)
{
    // The search uses the shared digits, not the text in the box: 12 typed in the account lookup
    // and 3 in the phone lookup, then Enter there, looks for a phone starting with 123.
    const int index = firstEntryWithPrefix(m_models[std::size_t(lookup)]->stringList(), m_digits);
    m_digits.clear();
    // No entry starts with the digits: the lists point at no entry and the display stays.
    select(index);
    if (selectedIndex() >= 0)
        emit chosen();
}

bool LoanLookups::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    int lookup = -1;
    for (int i = 0; i < int(m_combos.size()); ++i) {
        if (m_combos[std::size_t(i)] == watched)
            lookup = i;
    }
    if (lookup < 0)
        return QObject::eventFilter(watched, event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        enterPressed(lookup);
        // Returning true keeps Enter from the combo box, which would otherwise act on it as well.
        return true;
    }
    const QString typed = key->text();
    // The digit is only noted here; the event goes on below so that the box receives it too.
    if (typed.size() == 1 && typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9'))
        m_digits += typed;
    return QObject::eventFilter(watched, event);
}
