/*
 * Converts between rows of fields and tab-separated text. Writing quotes just the fields whose
 * characters would otherwise be read as structure. Reading is one pass over the characters that
 * builds up a field, then a row, then the result, with a nested loop for quoted stretches.
 */
#include "platform/tab_text.h"

namespace {

bool needsQuotes(const QString& field)
{
    for (const QChar c : field) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
            c == QLatin1Char('"'))
            return true;
    }
    return false;
}

QString quoted(const QString& field)
{
    QString text = field;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // as well: a"b becomes "a""b".
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString toTabText(const QVector<QStringList>& rows)
{
    QString text;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0)
            text += QLatin1Char('\n');
        const QStringList& fields = rows.at(r);
        for (qsizetype c = 0; c < fields.size(); ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            text += needsQuotes(fields.at(c)) ? quoted(fields.at(c)) : fields.at(c);
        }
    }
    return text;
}

QVector<QStringList> fromTabText(const QString& text)
{
    QVector<QStringList> rows;
    QStringList fields;
    QString field;
    bool fieldStarted = false; // the current row has something, even an empty first field
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Closes the pending field even when it is empty, so a blank line becomes a row with one empty
    // field.
    auto endRow = [&] {
        fields.append(field);
        rows.append(fields);
        fields.clear();
        field.clear();
        fieldStarted = false;
    };
    while (i < n) {
        const QChar c = text.at(i);
        // A quote opens a quoted field only while the field is still empty, so 5" keeps its quote
        // as ordinary text.
        if (c == QLatin1Char('"') && field.isEmpty()) {
            // A quoted field runs to the lone quote that closes it; text after that quote up to
            // the next separator is kept as it stands.
            ++i;
            // Tabs and line ends are plain text in here. Without a closing quote the field takes
            // all the remaining text.
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text.at(i++);
            }
            fieldStarted = true;
            // The index already stands on the next unread character, so the increment at the end
            // of the outer loop must be skipped.
            continue;
        }
        if (c == QLatin1Char('\t')) {
            fields.append(field);
            field.clear();
            fieldStarted = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF is consumed as one line end; otherwise it would yield an extra blank row.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRow();
        } else {
            field += c;
            fieldStarted = true;
        }
        ++i;
    }
    // Adds a last row that has no line end. "a" and "a\n" both give one row, while "a\t" gives one
    // row of two fields, the second empty.
    if (fieldStarted || !fields.isEmpty())
        endRow();
    return rows;
}
