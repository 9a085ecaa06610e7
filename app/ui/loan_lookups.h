#pragma once

#include <QObject>
#include <QString>
#include <QVector>
#include <array>

class LookupCombo;
class QStringListModel;
struct LookupEntries;

// The four lookups of the main window (name, account, phone, ID), kept on the same index: entry
// i of every list belongs to the same loan. Each list is a model filled in one reset.
//
// The account, phone and ID lookups share one digit buffer: every digit typed into any of them is
// appended to it, and Enter in one of them selects that lookup's first entry starting with the
// buffer and empties it. Typing a text equal to an entry selects that entry in all four.
class LoanLookups : public QObject
{
    Q_OBJECT

public:
    LoanLookups(LookupCombo* name, LookupCombo* account, LookupCombo* phone, LookupCombo* id,
                QObject* parent = nullptr);

    // Replaces the four lists; nothing is selected afterwards.
    void fill(const LookupEntries& entries);
    // Inserts empty rows at the inserted entries, in their order, then puts the texts of the
    // changed entries (indices into entries, which now hold as many as the lists) into the four
    // lists in place; nothing is selected afterwards, as after fill().
    void update(const LookupEntries& entries, const QVector<int>& inserted,
                const QVector<int>& changed);
    void clear();

    // Selects the entry in all four lists; -1 (or an index out of range) selects none.
    void select(int index);
    int selectedIndex() const;
    // The record number of the selected entry; 0 when none is selected.
    int selectedRecord() const;

    const QString& digitBuffer() const { return m_digits; }

signals:
    // The officer chose an entry (from a list, by typing, or by Enter); all four now show it.
    void chosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void entryActivated(int index);
    void editTextChanged(int lookup, const QString& text);
    void enterPressed(int lookup);

    std::array<LookupCombo*, 4> m_combos;
    std::array<QStringListModel*, 4> m_models;
    QVector<int> m_records;
    QString m_digits;
    bool m_updating = false; // true while the lists are changed from here, not by the officer
};
