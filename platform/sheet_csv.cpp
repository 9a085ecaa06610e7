/*
 * Turns the bytes of a delimited text file into rows of cells. The bytes are first decoded to
 * text, then the separator is guessed from the opening lines, and a single pass over the
 * characters feeds a builder that collects fields into rows. Quotes are tracked both in the guess
 * and in the pass, so separators and line breaks inside a quoted field do not split it.
 */
#include "platform/sheet_csv.h"

#include "platform/gbk.h"

#include <QStringDecoder>
#include <array>

namespace sheet {

QString decodeText(const QByteArray& bytes)
{
    // The byte-order mark has to be looked for first, because its bytes are not valid UTF-8 and
    // would otherwise send the file to the GBK decoder.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE);
        QString text = utf16.decode(bytes.mid(2));
        // A half of a surrogate pair is no character: it would not survive being written again.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                text[i] = QChar::ReplacementCharacter;
        }
        return text;
    }
    // The decoder drops a leading byte-order mark.
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    // GBK is the last resort since UTF-8 can be checked: Chinese text in GBK seldom happens to
    // form valid UTF-8 sequences.
    if (!utf8.hasError())
        return text;
    return gbk::decode(bytes);
}

QChar detectSeparator(const QString& text)
{
    static const std::array<QChar, 3> candidates = {QLatin1Char('\t'), QLatin1Char(','),
                                                    QLatin1Char(';')};
    constexpr int kSampleLines = 20;
    std::array<int, 3> lines = {};
    std::array<int, 3> total = {};
    std::array<bool, 3> onLine = {};
    bool quoted = false;
    int lineCount = 0;
    for (qsizetype i = 0; i < text.size() && lineCount < kSampleLines; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            // A doubled quote flips the state twice and so leaves it as it was.
            quoted = !quoted;
        } else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r'))) {
            for (size_t k = 0; k < candidates.size(); ++k) {
                // A line counts once per separator however many it holds; total keeps the full
                // number for breaking ties.
                lines[k] += onLine[k] ? 1 : 0;
                onLine[k] = false;
            }
            ++lineCount;
        } else if (!quoted) {
            for (size_t k = 0; k < candidates.size(); ++k) {
                if (c == candidates[k]) {
                    onLine[k] = true;
                    ++total[k];
                }
            }
        }
    }
    // Counts a last line that has no line break. After a line break the flags are already false
    // and this adds nothing.
    for (size_t k = 0; k < candidates.size(); ++k)
        lines[k] += onLine[k] ? 1 : 0;
    // Starts at the comma, and only a strictly better candidate replaces it. For the lines "a;b,c"
    // and "d;e" the semicolon is on 2 lines and the comma on 1, so the semicolon wins; with equal
    // counts the comma stays.
    size_t best = 1;
    for (size_t k = 0; k < candidates.size(); ++k) {
        if (lines[k] > lines[best] || (lines[k] == lines[best] && total[k] > total[best]))
            best = k;
    }
    return candidates[best];
}

namespace {

class RecordBuilder
{
public:
    void addChar(QChar c) { m_field.append(c); }
    void endField()
    {
        Cell cell;
        if (!m_field.isEmpty()) {
            cell.kind = Cell::Kind::Text;
            cell.text = m_field;
            m_field.clear();
        }
        m_row.push_back(std::move(cell));
    }
    void endRecord()
    {
        // The last field has no separator after it, so it is closed here: "a," gives a Text cell
        // and an Empty one.
        endField();
        // A blank line is one empty field: it stays as an empty row.
        if (m_row.size() == 1 && m_row.front().kind == Cell::Kind::Empty)
            m_row.clear();
        m_rows.push_back(std::move(m_row));
        // A moved-from vector has no guaranteed content, so the next record starts from a fresh
        // one.
        m_row = Row();
    }
    std::vector<Row> take() { return std::move(m_rows); }

private:
    QString m_field;
    Row m_row;
    std::vector<Row> m_rows;
};

} // namespace

std::vector<Row> readDelimitedText(const QByteArray& bytes)
{
    const QString text = decodeText(bytes);
    const QChar separator = detectSeparator(text);
    const QChar quote = QLatin1Char('"');
    RecordBuilder out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool fieldStart = true;
    bool inRecord = false;
    while (i < n) {
        const QChar c = text.at(i);
        inRecord = true;
        // A quote opens a quoted field only at the field's start; elsewhere it is an ordinary
        // character. The field "a""b" in quotes yields a"b.
        if (fieldStart && c == quote) {
            // A quoted field runs to the quote that is not doubled; what follows it up to the
            // separator is kept too, as a spreadsheet program would.
            ++i;
            while (i < n) {
                if (text.at(i) == quote) {
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        out.addChar(quote);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out.addChar(text.at(i++));
            }
            // Back in the outer loop, characters up to the separator join the same field, so "ab"c
            // becomes abc.
            fieldStart = false;
            continue;
        }
        if (c == separator) {
            out.endField();
            fieldStart = true;
            ++i;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out.endRecord();
            fieldStart = true;
            inRecord = false;
            i += (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ? 2
                                                                                              : 1;
        } else {
            out.addChar(c);
            fieldStart = false;
            ++i;
        }
    }
    // Closes a last record without a line break, including one cut off inside an unclosed quote.
    // After a final line break inRecord is false and no extra row appears.
    if (inRecord)
        out.endRecord();
    return out.take();
}

} // namespace sheet
