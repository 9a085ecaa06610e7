/*
 * Works out from a spreadsheet's headings which ledger field each column fills. A lookup table
 * built from captions, aliases and stored names serves matchHeading(), which cleans one heading
 * and looks it up; matchColumns() does this for a row, and detectHeadingRow() tries it on the top
 * rows to find the best one. Field 0 stands for no field throughout, which works because ledger
 * fields are numbered from 1.
 */
#include "loans/book_import_columns.h"

#include "data/field_captions.h"
#include "data/ledger.h"
#include "data/values.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace bookimport {

namespace {

// A heading row lies near the top: below it come the loans.
constexpr int kHeadingSearchRows = 20;
constexpr int kFewestHeadingFields = 2;

QString storedName(int field)
{
    // Field numbers start at 1 but the definitions are indexed from 0, so field 0 must not be
    // passed here.
    return ledger::fieldDefs()[field - 1].name;
}

// Every name a heading may give an importable field, without blanks, to the field.
const QHash<QString, int>& fieldsByName()
{
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> map;
        QHash<QString, int> fieldOf;
        for (const int field : importableFields())
            fieldOf.insert(storedName(field), field);
        const auto add = [&](const QString& name, int field) {
            const QString plain = fieldcaptions::withoutBlanks(name);
            // The first field to claim a name keeps it, so the order of the two passes below
            // decides who wins a shared name.
            if (!plain.isEmpty() && !map.contains(plain))
                map.insert(plain, field);
        };
        // Display captions first, so that a caption of one field is never taken by another's
        // alias.
        for (const fieldcaptions::Captions& captions : fieldcaptions::ledgerCaptions()) {
            // value() gives 0 for a caption whose field cannot be imported, which keeps such
            // fields out of the table.
            if (const int field = fieldOf.value(captions.field))
                add(captions.display, field);
        }
        for (const fieldcaptions::Captions& captions : fieldcaptions::ledgerCaptions()) {
            if (const int field = fieldOf.value(captions.field)) {
                add(captions.field, field);
                for (const QString& alias : captions.aliases)
                    add(alias, field);
            }
        }
        return map;
    }();
    return byName;
}

} // namespace

const std::vector<int>& importableFields()
{
    using namespace ledger;
    static const std::vector<int> fields = {
        名,   址,  科,       金,   借, 到, 展期, 止, 时, 保, 类,  旧类, 按揭,
        利率, sjy, 还款方式, 用途, 式, 性, 种,   行, 产, 管, 备2, 身号, 电话,
    };
    return fields;
}

QString fieldCaption(int field)
{
    return fieldcaptions::displayCaption(storedName(field));
}

Column matchHeading(const QString& heading)
{
    QString plain = fieldcaptions::withoutBlanks(heading);
    Column column;
    // "（万元）", "(元)", "[元]": the unit in brackets at the end.
    static const QString opening = QStringLiteral("（([【");
    static const QString closing = QStringLiteral("）)]】");
    if (!plain.isEmpty() && closing.contains(plain.back())) {
        const qsizetype open = [&] {
            // Searches backwards for the nearest opening bracket of any of the three kinds.
            // Stopping before index 0 keeps a heading that is wholly in brackets from becoming
            // empty.
            for (qsizetype i = plain.size() - 2; i > 0; --i) {
                if (opening.contains(plain.at(i)))
                    return i;
            }
            return qsizetype(-1);
        }();
        if (open > 0) {
            // In "金额（万元）" the size is 6 and open is 2, so mid(3, 2) gives "万元" and the name left
            // is "金额".
            const QString unit = plain.mid(open + 1, plain.size() - open - 2);
            if (unit == QStringLiteral("万元") || unit == QStringLiteral("万"))
                column.scale = 10000.0;
            // The ending is cut off whatever it holds, so a remark in brackets does not prevent a
            // match.
            plain.truncate(open);
        }
    }
    column.field = fieldsByName().value(plain);
    // The factor belongs to the amount alone; on any other field a unit in the heading must not
    // change the value.
    if (column.field != ledger::金)
        column.scale = 1.0;
    return column;
}

std::vector<Column> matchColumns(const sheet::Row& heading)
{
    std::vector<Column> columns;
    columns.reserve(heading.size());
    QSet<int> taken;
    for (const sheet::Cell& cell : heading) {
        Column column = matchHeading(cellText(cell));
        // A repeated field becomes an unassigned column but is still pushed, because columns and
        // cells are paired by position.
        if (column.field != 0 && taken.contains(column.field))
            column = {};
        taken.insert(column.field);
        columns.push_back(column);
    }
    return columns;
}

int detectHeadingRow(const sheet::Sheet& sheet)
{
    int best = 0;
    // Starting one below the minimum lets a single comparison enforce both the minimum and the tie
    // rule: counts of 0, 1, 5 and 5 choose row 2.
    int bestCount = kFewestHeadingFields - 1;
    const int rows = std::min<int>(kHeadingSearchRows, int(sheet.rows.size()));
    for (int row = 0; row < rows; ++row) {
        const std::vector<Column> columns = matchColumns(sheet.rows[size_t(row)]);
        const int count = int(std::count_if(columns.begin(), columns.end(),
                                            [](const Column& c) { return c.field != 0; }));
        if (count > bestCount) {
            best = row;
            bestCount = count;
        }
    }
    return best;
}

QString cellText(const sheet::Cell& cell)
{
    switch (cell.kind) {
    case sheet::Cell::Kind::Empty:
        return {};
    case sheet::Cell::Kind::Text:
        return cell.text;
    case sheet::Cell::Kind::Number:
        // The cell's own text comes first, so that messages quote what the sheet shows; the value
        // is formatted only when there is no text.
        return cell.text.isEmpty() ? numberText(cell.number) : cell.text;
    case sheet::Cell::Kind::Date:
        return cell.text.isEmpty() ? dateText(cell.date) : cell.text;
    }
    return {};
}

} // namespace bookimport
