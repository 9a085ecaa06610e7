/*
 * Turns the bytes of an HTML document into the rows of its first table, in one forward pass
 * without a document tree. The bytes are decoded first; a loop then cuts the string into text,
 * character references and tags and hands them to a builder holding the open cell, the open row
 * and the finished rows. Text is gathered up to the next "<" and handed over before that tag, so
 * it lands in the cell that was open. Missing end tags are tolerated: a new cell, a new row or the
 * end of input closes what is open.
 */
#include "platform/sheet_html.h"

#include "platform/gbk.h"
#include "platform/sheet_csv.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace sheet {

namespace {

constexpr int kMaxColspan = 1000;

// The order of the tests matters: a byte order mark wins over a charset named in the text, and
// decodeText is the fallback when no usable name is found.
QString decodeDocument(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    static const QRegularExpression charset(
        QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Latin-1 turns each byte into one character, so the pattern can search bytes whose encoding
    // is not yet known.
    const auto match = charset.match(QString::fromLatin1(bytes.left(4096)));
    if (match.hasMatch()) {
        const QByteArray name = match.captured(1).toLatin1().toLower();
        if (name == "utf-8" || name == "utf8")
            return QString::fromUtf8(bytes);
        if (name == "gb2312" || name == "gbk" || name == "gb18030")
            return gbk::decode(bytes);
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return decodeText(bytes);
}

// Takes what stands between "&" and ";". An empty result means an unknown name and makes the
// caller keep the "&" as it stands; a bad number gives the replacement character instead.
QString entity(QStringView name)
{
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex =
            name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
        // For "#x41" the digits start at 2 and are read in base 16, giving 65 or "A"; for "#65"
        // they start at 1 and are read in base 10.
        const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString(QChar::ReplacementCharacter);
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    struct Named
    {
        const char* name;
        char16_t c;
    };
    static const Named named[] = {{"amp", u'&'},  {"lt", u'<'},    {"gt", u'>'},
                                  {"quot", u'"'}, {"apos", u'\''}, {"nbsp", u' '}};
    for (const Named& n : named) {
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return QString(QChar(n.c));
    }
    return QString();
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// Collects the first table's cells as the tokenizer meets its tags and text.
class TableBuilder
{
public:
    bool done() const { return m_done; }
    bool inCell() const { return m_inCell; }

    void tag(const QString& name, bool closing, QStringView attributes)
    {
        if (name == QLatin1String("table")) {
            if (!closing) {
                ++m_depth;
            } else if (m_depth > 0 && --m_depth == 0) {
                endRow();
                m_done = true;
            }
            return;
        }
        // Depth 1 is the table being read and depth 0 is outside any table. Deeper tags open and
        // close no cells, so the text of a nested table runs on in the outer cell.
        if (m_depth != 1) {
            if (m_depth > 1 && name == QLatin1String("br"))
                text(QStringLiteral("\n"), true);
            return; // cells of a nested table stay text of the outer cell
        }
        if (name == QLatin1String("tr")) {
            // An opening and a closing tr both end the row before, so a row without its end tag is
            // kept. After a closing tr m_inRow is false, and the next opening one adds no extra
            // row.
            endRow();
            m_inRow = !closing;
        } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
            endCell();
            if (!closing) {
                // A cell met outside any tr still starts a row; without this endRow would drop it.
                m_inRow = true;
                m_inCell = true;
                m_colspan = colspanOf(attributes);
            }
        } else if (name == QLatin1String("br") && m_inCell) {
            text(QStringLiteral("\n"), true);
        }
    }

    void text(const QString& text, bool verbatim = false)
    {
        if (!m_inCell)
            return;
        if (verbatim) {
            m_cell += text;
            return;
        }
        // A run of blanks holding a line break or tab is the source's layout and counts as one
        // blank; spaces alone were typed in the text and stay.
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n;) {
            if (!isBlank(text.at(i))) {
                m_cell += text.at(i++);
                continue;
            }
            const qsizetype start = i;
            bool layout = false;
            for (; i < n && isBlank(text.at(i)); ++i)
                layout = layout || text.at(i) != QLatin1Char(' ');
            if (!layout)
                m_cell += QStringView(text).mid(start, i - start);
            else if (!m_cell.isEmpty() && !m_cell.endsWith(QLatin1Char(' ')) &&
                     !m_cell.endsWith(QLatin1Char('\n')))
                m_cell += QLatin1Char(' ');
        }
    }

    // Ends a cell and a row the input left open, then moves the rows out, so it is called once and
    // last.
    std::vector<Row> take()
    {
        endRow();
        return std::move(m_rows);
    }

private:
    static int colspanOf(QStringView attributes)
    {
        static const QRegularExpression colspan(QStringLiteral("colspan\\s*=\\s*[\"']?(\\d+)"),
                                                QRegularExpression::CaseInsensitiveOption);
        const auto match = colspan.match(attributes.toString());
        if (!match.hasMatch())
            return 1;
        // Five digits are enough to pass the bound and cannot overflow an int: "99999999999"
        // becomes 99999 and then 1000, while "0" becomes 1.
        const int span = match.captured(1).left(5).toInt();
        return qBound(1, span, kMaxColspan);
    }

    void endCell()
    {
        if (!m_inCell)
            return;
        Cell cell;
        // Trims blanks and line breaks but keeps a no-break space's meaning as a blank.
        qsizetype begin = 0;
        qsizetype end = m_cell.size();
        while (begin < end && m_cell.at(begin).isSpace())
            ++begin;
        while (end > begin && m_cell.at(end - 1).isSpace())
            --end;
        if (end > begin) {
            cell.kind = Cell::Kind::Text;
            cell.text = m_cell.mid(begin, end - begin);
        }
        m_row.push_back(std::move(cell));
        // Starts at 1 because the cell itself fills the first column: a colspan of 3 adds two
        // empty cells, which keeps later cells in their columns.
        for (int i = 1; i < m_colspan; ++i)
            m_row.emplace_back();
        m_cell.clear();
        m_inCell = false;
    }

    void endRow()
    {
        // The open cell must reach m_row before the row is stored. A tr without cells is stored as
        // an empty row.
        endCell();
        if (m_inRow)
            m_rows.push_back(std::move(m_row));
        m_row = Row();
        m_inRow = false;
    }

    int m_depth = 0;
    bool m_done = false;
    bool m_inRow = false;
    bool m_inCell = false;
    int m_colspan = 1;
    QString m_cell;
    Row m_row;
    std::vector<Row> m_rows;
};

// Where the element whose content is raw text (style, script) ends: after its closing tag.
qsizetype skipRawText(const QString& html, qsizetype from, const QString& name)
{
    const qsizetype end = html.indexOf(QStringLiteral("</") + name, from, Qt::CaseInsensitive);
    if (end < 0)
        return html.size();
    const qsizetype close = html.indexOf(QLatin1Char('>'), end);
    return close < 0 ? html.size() : close + 1;
}

} // namespace

std::vector<Row> readHtmlTable(const QByteArray& bytes)
{
    const QString html = decodeDocument(bytes);
    TableBuilder table;
    const qsizetype n = html.size();
    qsizetype i = 0;
    QString pending;
    while (i < n && !table.done()) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('&')) {
            // Looks for the ";" after at most 10 characters, enough for "#x10FFFF". The cursor
            // then moves past the whole reference, so "&amp;lt;" gives "&lt;" and is not decoded
            // twice.
            qsizetype end = i + 1;
            while (end < n && end - i <= 10 &&
                   (html.at(end).isLetterOrNumber() || html.at(end) == QLatin1Char('#')))
                ++end;
            const QString decoded = end < n && html.at(end) == QLatin1Char(';')
                                        ? entity(QStringView(html).mid(i + 1, end - i - 1))
                                        : QString();
            if (!decoded.isEmpty()) {
                pending += decoded;
                i = end + 1;
            } else {
                pending += c;
                ++i;
            }
            continue;
        }
        if (c != QLatin1Char('<')) {
            pending += c;
            ++i;
            continue;
        }
        table.text(pending);
        pending.clear();
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (i + 1 < n &&
            (html.at(i + 1) == QLatin1Char('!') || html.at(i + 1) == QLatin1Char('?'))) {
            const qsizetype end = html.indexOf(QLatin1Char('>'), i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        qsizetype j = i + 1;
        const bool closing = j < n && html.at(j) == QLatin1Char('/');
        if (closing)
            ++j;
        const qsizetype nameStart = j;
        while (j < n && (html.at(j).isLetterOrNumber() || html.at(j) == QLatin1Char(':')))
            ++j;
        if (j == nameStart) {
            // A "<" that opens no tag is text.
            pending += c;
            ++i;
            continue;
        }
        const QString name = html.mid(nameStart, j - nameStart).toLower();
        const qsizetype attributesStart = j;
        // A null quote means outside quotes; a ">" inside a quoted attribute value does not end
        // the tag.
        QChar quote;
        while (j < n && (quote.isNull() ? html.at(j) != QLatin1Char('>') : true)) {
            const QChar a = html.at(j);
            if (!quote.isNull()) {
                if (a == quote)
                    quote = QChar();
            } else if (a == QLatin1Char('"') || a == QLatin1Char('\'')) {
                quote = a;
            }
            ++j;
        }
        table.tag(name, closing, QStringView(html).mid(attributesStart, j - attributesStart));
        i = j < n ? j + 1 : n;
        // The content of these elements is not cell text, and a "<td" inside a script must not
        // open a cell.
        if (!closing && (name == QLatin1String("style") || name == QLatin1String("script") ||
                         name == QLatin1String("xml") || name == QLatin1String("title")))
            i = skipRawText(html, i, name);
    }
    table.text(pending);
    return table.take();
}

} // namespace sheet
