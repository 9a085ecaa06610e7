#include "platform/xml_scanner.h"

#include <QStringDecoder>
#include <cstring>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes of a name: ASCII letters, digits and ._-: and any character beyond ASCII.
bool isNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_' || c == ':' || (static_cast<unsigned char>(c) & 0x80);
}

const char* nameEnd(const char* p, const char* end)
{
    while (p < end && isNameByte(*p))
        ++p;
    return p;
}

bool isName(QByteArrayView name)
{
    return !name.isEmpty() && !(name[0] >= '0' && name[0] <= '9') && name[0] != '.' &&
           name[0] != '-';
}

// A name with at most one colon, between a prefix and a local name.
qsizetype colonIn(QByteArrayView name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == ':')
            return i;
    }
    return -1;
}

bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

bool isQualifiedName(QByteArrayView name)
{
    const qsizetype colon = colonIn(name);
    return isName(name) &&
           (colon < 0 || (colon > 0 && colon + 1 < name.size() &&
                          colonIn(name.sliced(colon + 1)) < 0 && isName(name.sliced(colon + 1))));
}

// The pseudo-attributes of an XML declaration (the text between "<?xml" and "?>"): a version
// 1.0, then optionally an encoding name and standalone yes or no, in that order.
bool isDeclaration(QByteArrayView body, QByteArray* encoding)
{
    static const char* const kNames[] = {"version", "encoding", "standalone"};
    qsizetype i = 0;
    int next = 0;
    bool versioned = false;
    for (;;) {
        const qsizetype blanks = i;
        while (i < body.size() && isBlank(body[i]))
            ++i;
        if (i == body.size())
            return versioned;
        if (i == blanks)
            return false;
        const qsizetype nameStart = i;
        while (i < body.size() && body[i] >= 'a' && body[i] <= 'z')
            ++i;
        const QByteArrayView name = body.sliced(nameStart, i - nameStart);
        while (next < 3 && name != kNames[next])
            ++next;
        if (next == 3 || (next > 0 && !versioned))
            return false;
        while (i < body.size() && isBlank(body[i]))
            ++i;
        if (i == body.size() || body[i] != '=')
            return false;
        ++i;
        while (i < body.size() && isBlank(body[i]))
            ++i;
        if (i == body.size() || (body[i] != '"' && body[i] != '\''))
            return false;
        const qsizetype close = body.indexOf(body[i], i + 1);
        if (close < 0)
            return false;
        const QByteArrayView value = body.sliced(i + 1, close - i - 1);
        i = close + 1;
        if (next == 0) {
            if (value != "1.0")
                return false;
            versioned = true;
        } else if (next == 1) {
            if (value.isEmpty())
                return false;
            for (const char c : value) {
                if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-'))
                    return false;
            }
            if (!((value[0] >= 'a' && value[0] <= 'z') || (value[0] >= 'A' && value[0] <= 'Z')))
                return false;
            *encoding = value.toByteArray().toUpper();
        } else if (value != "yes" && value != "no") {
            return false;
        }
        ++next;
    }
}

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

void appendUtf8(QByteArray* out, char32_t c)
{
    if (c < 0x80) {
        out->append(char(c));
    } else if (c < 0x800) {
        out->append(char(0xC0 | (c >> 6)));
        out->append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->append(char(0xE0 | (c >> 12)));
        out->append(char(0x80 | ((c >> 6) & 0x3F)));
        out->append(char(0x80 | (c & 0x3F)));
    } else {
        out->append(char(0xF0 | (c >> 18)));
        out->append(char(0x80 | ((c >> 12) & 0x3F)));
        out->append(char(0x80 | ((c >> 6) & 0x3F)));
        out->append(char(0x80 | (c & 0x3F)));
    }
}

// The entity or character reference starting at the '&' at p: the character in *code and the
// byte after its ';', or nullptr for an unknown entity or a character XML does not allow.
const char* entityAt(const char* p, const char* end, char32_t* code)
{
    ++p;
    if (p < end && *p == '#') {
        ++p;
        const bool hex = p < end && *p == 'x';
        if (hex)
            ++p;
        char32_t value = 0;
        int digits = 0;
        for (; p < end && *p != ';'; ++p, ++digits) {
            int digit = -1;
            if (*p >= '0' && *p <= '9')
                digit = *p - '0';
            else if (hex && *p >= 'a' && *p <= 'f')
                digit = *p - 'a' + 10;
            else if (hex && *p >= 'A' && *p <= 'F')
                digit = *p - 'A' + 10;
            if (digit < 0)
                return nullptr;
            value = value * (hex ? 16 : 10) + char32_t(digit);
            if (value > 0x10FFFF)
                return nullptr;
        }
        if (p == end || digits == 0 || !isXmlChar(value))
            return nullptr;
        *code = value;
        return p + 1;
    }
    static const struct
    {
        const char* name;
        char value;
    } kEntities[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
    for (const auto& entity : kEntities) {
        const size_t length = std::strlen(entity.name);
        if (size_t(end - p) >= length && std::memcmp(p, entity.name, length) == 0) {
            *code = char32_t(entity.value);
            return p + length;
        }
    }
    return nullptr;
}

QByteArrayView localName(QByteArrayView qualified)
{
    // Qualified names were checked to hold at most one colon.
    const qsizetype colon = colonIn(qualified);
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

} // namespace

qsizetype xmlUtf8Prefix(QByteArrayView bytes)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = begin;
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r')
                return p - begin;
            ++p;
            continue;
        }
        int more = 0;
        char32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            c = lead & 0x07;
        } else {
            return p - begin;
        }
        if (end - p <= more)
            return p - begin;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return p - begin;
            c = (c << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF fail here too.
        const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (c < smallest[more] || !isXmlChar(c))
            return p - begin;
        p += more + 1;
    }
    return p - begin;
}

XmlScanner::XmlScanner(const QByteArray& part)
{
    m_begin = m_at = part.constData();
    m_end = m_begin + part.size();
    if (!prepare())
        m_at = m_end;
}

// Makes the bytes UTF-8 from a byte-order mark or the declaration's encoding.
bool XmlScanner::prepare()
{
    QByteArrayView bytes(m_begin, m_end - m_begin);
    QByteArray encoding;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_begin = m_at = m_begin + 3;
        bytes = bytes.sliced(3);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
               bytes.startsWith(QByteArrayView("\0<\0?", 4)) ||
               bytes.startsWith(QByteArrayView("<\0?\0", 4))) {
        encoding = bytes.startsWith("\xFF\xFE") || bytes.startsWith(QByteArrayView("<\0", 2))
                       ? "UTF-16LE"
                       : "UTF-16BE";
    }
    if (encoding.isEmpty() && bytes.startsWith("<?xml") && bytes.size() > 5 && isBlank(bytes[5])) {
        const qsizetype close = bytes.indexOf("?>");
        if (close < 0 || !isDeclaration(bytes.sliced(5, close - 5), &encoding)) {
            m_error = QStringLiteral("XML 声明无效");
            return false;
        }
        m_declared = true;
        if (encoding == "UTF-8" || encoding == "UTF8")
            encoding.clear();
    }
    if (encoding.isEmpty())
        return checkBytes();
    QStringDecoder decoder(encoding.constData());
    if (!decoder.isValid()) {
        m_error = QStringLiteral("不认识的编码“%1”").arg(QString::fromLatin1(encoding));
        return false;
    }
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        m_error = QStringLiteral("编码有误");
        return false;
    }
    m_converted = text.toUtf8();
    m_begin = m_at = m_converted.constData();
    m_end = m_begin + m_converted.size();
    return checkBytes();
}

// Finds where the bytes stop being well-formed UTF-8 or hold a character XML does not allow;
// the scanner fails once it gets past there, after the well-formed part before it.
bool XmlScanner::checkBytes()
{
    const char* p = m_at;
    // Eight bytes at a time while they are all printable ASCII.
    while (m_end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        constexpr quint64 kOnes = 0x0101010101010101ULL;
        constexpr quint64 kHighs = 0x8080808080808080ULL;
        if (((word | ((word - kOnes * 0x20) & ~word)) & kHighs) != 0)
            break;
        p += 8;
    }
    const qsizetype valid = xmlUtf8Prefix(QByteArrayView(p, m_end - p));
    m_invalidAt = p + valid;
    return true;
}

XmlScanner::Token XmlScanner::fail(const QString& reason)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("第%1字节：%2").arg(m_at - m_begin).arg(reason);
    m_at = m_end;
    m_open.clear();
    m_pendingEnd = false;
    return Token::Error;
}

bool XmlScanner::checkText(const char* from, const char* to)
{
    for (const char* p = from;
         (p = static_cast<const char*>(std::memchr(p, '&', size_t(to - p))));) {
        char32_t code = 0;
        p = entityAt(p, to, &code);
        if (!p)
            return false;
    }
    return !QByteArrayView(from, to - from).contains("]]>");
}

XmlScanner::Token XmlScanner::next()
{
    if (!m_error.isEmpty())
        return Token::Error;
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_name = localName(m_open.back());
        closeElement();
        return Token::EndElement;
    }
    for (;;) {
        if (m_at > m_invalidAt || (m_at == m_end && m_invalidAt < m_end))
            return fail(QStringLiteral("编码有误或有不允许的字符"));
        if (m_at == m_end) {
            if (!m_open.empty() || !m_rootSeen)
                return fail(QStringLiteral("文档不完整"));
            return Token::EndOfDocument;
        }
        if (*m_at != '<') {
            const auto* stop =
                static_cast<const char*>(std::memchr(m_at, '<', size_t(m_end - m_at)));
            if (!stop)
                stop = m_end;
            if (m_open.empty()) {
                for (const char* p = m_at; p < stop; ++p) {
                    if (!isBlank(*p))
                        return fail(QStringLiteral("根元素外有文字"));
                }
                m_at = stop;
                continue;
            }
            if (!checkText(m_at, stop))
                return fail(QStringLiteral("文字中有无效的实体"));
            m_text = QByteArrayView(m_at, stop - m_at);
            m_cdata = false;
            m_at = stop;
            return Token::Text;
        }
        const QByteArrayView rest(m_at, m_end - m_at);
        if (startsWithLiteral(rest, "</"))
            return endTag();
        if (startsWithLiteral(rest, "<?")) {
            const qsizetype close = rest.indexOf("?>", 2);
            const QByteArrayView target(m_at + 2, nameEnd(m_at + 2, m_end) - (m_at + 2));
            const char* afterTarget = target.data() + target.size();
            if (close < 0 || !isName(target) || target.contains(':') ||
                (afterTarget < m_end && !isBlank(*afterTarget) && afterTarget != m_at + close))
                return fail(QStringLiteral("处理指令无效"));
            if (target.compare("xml", Qt::CaseInsensitive) == 0 && (m_at != m_begin || !m_declared))
                return fail(QStringLiteral("XML 声明无效或不在开头"));
            m_at += close + 2;
            continue;
        }
        if (startsWithLiteral(rest, "<!--")) {
            const qsizetype close = rest.indexOf("-->", 4);
            if (close < 0)
                return fail(QStringLiteral("注释未结束"));
            m_at += close + 3;
            continue;
        }
        if (startsWithLiteral(rest, "<![CDATA[")) {
            const qsizetype close = rest.indexOf("]]>", 9);
            if (close < 0 || m_open.empty())
                return fail(QStringLiteral("CDATA 段无效"));
            m_text = rest.sliced(9, close - 9);
            m_cdata = true;
            m_at += close + 3;
            return Token::Text;
        }
        if (startsWithLiteral(rest, "<!"))
            return fail(QStringLiteral("不允许文档类型声明"));
        return startTag();
    }
}

XmlScanner::Token XmlScanner::startTag()
{
    const char* p = m_at + 1;
    const char* nameStart = p;
    p = nameEnd(p, m_end);
    const QByteArrayView qualified(nameStart, p - nameStart);
    if (!isQualifiedName(qualified))
        return fail(QStringLiteral("元素名无效"));
    if (m_rootSeen && m_open.empty())
        return fail(QStringLiteral("根元素之后还有元素"));
    m_attributes.clear();
    bool empty = false;
    for (;;) {
        const char* blanks = p;
        while (p < m_end && isBlank(*p))
            ++p;
        if (p == m_end)
            return fail(QStringLiteral("标签未结束"));
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (p + 1 < m_end && p[1] == '>') {
                p += 2;
                empty = true;
                break;
            }
            return fail(QStringLiteral("标签未结束"));
        }
        if (p == blanks)
            return fail(QStringLiteral("属性前缺少空白"));
        const char* attributeStart = p;
        p = nameEnd(p, m_end);
        const QByteArrayView attributeName(attributeStart, p - attributeStart);
        while (p < m_end && isBlank(*p))
            ++p;
        if (!isQualifiedName(attributeName) || p == m_end || *p != '=')
            return fail(QStringLiteral("属性无效"));
        ++p;
        while (p < m_end && isBlank(*p))
            ++p;
        if (p == m_end || (*p != '"' && *p != '\''))
            return fail(QStringLiteral("属性值缺少引号"));
        const char quote = *p++;
        const char* valueStart = p;
        while (p < m_end && *p != quote) {
            if (*p == '<')
                return fail(QStringLiteral("属性值中有“<”"));
            if (*p == '&') {
                char32_t code = 0;
                p = entityAt(p, m_end, &code);
                if (!p)
                    return fail(QStringLiteral("属性值中有无效的实体"));
                continue;
            }
            ++p;
        }
        if (p == m_end)
            return fail(QStringLiteral("属性值未结束"));
        for (const Attribute& other : m_attributes) {
            if (sameBytes(other.name, attributeName) && !isLiteral(attributeName, "xmlns"))
                return fail(QStringLiteral("属性重复"));
        }
        m_attributes.push_back({attributeName, QByteArrayView(valueStart, p - valueStart)});
        ++p;
    }
    const size_t depth = m_open.size() + 1;
    for (const Attribute& attribute : m_attributes) {
        if (startsWithLiteral(attribute.name, "xmlns:"))
            m_prefixes.push_back({attribute.name.sliced(6), depth});
    }
    if (!isDeclared(qualified))
        return fail(QStringLiteral("名称的前缀没有声明"));
    for (const Attribute& attribute : m_attributes) {
        if (!startsWithLiteral(attribute.name, "xmlns:") && !isDeclared(attribute.name))
            return fail(QStringLiteral("名称的前缀没有声明"));
    }
    m_open.push_back(qualified);
    m_rootSeen = true;
    m_name = localName(qualified);
    m_pendingEnd = empty;
    m_at = p;
    return Token::StartElement;
}

XmlScanner::Token XmlScanner::endTag()
{
    const char* p = m_at + 2;
    const char* nameStart = p;
    p = nameEnd(p, m_end);
    const QByteArrayView qualified(nameStart, p - nameStart);
    while (p < m_end && isBlank(*p))
        ++p;
    if (p == m_end || *p != '>')
        return fail(QStringLiteral("结束标签无效"));
    if (m_open.empty() || !sameBytes(m_open.back(), qualified))
        return fail(QStringLiteral("开始和结束标签不配对"));
    closeElement();
    m_name = localName(qualified);
    m_at = p + 1;
    return Token::EndElement;
}

void XmlScanner::closeElement()
{
    while (!m_prefixes.empty() && m_prefixes.back().depth >= m_open.size())
        m_prefixes.pop_back();
    m_open.pop_back();
}

// Whether a qualified name's prefix is declared by an open element (or is the reserved "xml").
bool XmlScanner::isDeclared(QByteArrayView qualified) const
{
    const qsizetype colon = colonIn(qualified);
    if (colon < 0)
        return true;
    const QByteArrayView prefix = qualified.first(colon);
    if (isLiteral(prefix, "xml"))
        return true;
    for (const Prefix& declared : m_prefixes) {
        if (sameBytes(declared.prefix, prefix))
            return true;
    }
    return false;
}

bool XmlScanner::attribute(QByteArrayView name, QByteArrayView* raw) const
{
    for (const Attribute& attribute : m_attributes) {
        if (sameBytes(attribute.name, name)) {
            *raw = attribute.value;
            return true;
        }
    }
    return false;
}

void XmlScanner::appendText(QByteArray* utf8) const
{
    const char* p = m_text.data();
    const char* end = p + m_text.size();
    while (p < end) {
        const char* stop = p;
        while (stop < end && *stop != '\r' && (m_cdata || *stop != '&'))
            ++stop;
        utf8->append(p, stop - p);
        p = stop;
        if (p == end)
            break;
        if (*p == '\r') {
            utf8->append('\n');
            p += p + 1 < end && p[1] == '\n' ? 2 : 1;
        } else {
            char32_t code = 0;
            const char* after = entityAt(p, end, &code);
            if (after)
                appendUtf8(utf8, code);
            else
                utf8->append('&'); // not reached for a text the scanner checked
            p = after ? after : p + 1;
        }
    }
}

bool XmlScanner::skipElement()
{
    for (int depth = 1; depth > 0;) {
        switch (next()) {
        case Token::StartElement:
            ++depth;
            break;
        case Token::EndElement:
            --depth;
            break;
        case Token::Text:
            break;
        case Token::EndOfDocument:
        case Token::Error:
            return false;
        }
    }
    return true;
}

QByteArray XmlScanner::attributeValue(QByteArrayView raw)
{
    QByteArray out;
    out.reserve(raw.size());
    const char* p = raw.data();
    const char* end = p + raw.size();
    while (p < end) {
        if (*p == '&') {
            char32_t code = 0;
            const char* after = entityAt(p, end, &code);
            if (after)
                appendUtf8(&out, code);
            else
                out.append('&'); // not reached for a value the scanner checked
            p = after ? after : p + 1;
        } else if (isBlank(*p)) {
            out.append(' ');
            p += *p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
        } else {
            out.append(*p++);
        }
    }
    return out;
}
