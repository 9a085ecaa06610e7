#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstring>
#include <vector>

// A pull scanner over the UTF-8 bytes of one XML part, for the large parts of a workbook where a
// general reader's decoding of every name and text costs most of the read. It checks that the
// part is well formed (tags nest and match, attributes are quoted and not repeated, entities and
// character references are known and valid, one root element, nothing but blanks, comments and
// processing instructions outside it) but decodes nothing until asked: names, attribute values
// and texts are views into the part. A part in another encoding (UTF-16, or one its declaration
// names) is turned into UTF-8 first. A document type declaration is refused: package parts may
// not carry one.
class XmlScanner
{
public:
    enum class Token
    {
        StartElement,
        EndElement, // also after the start of an empty element (<c/>)
        Text,       // character data or a CDATA section, in rawText()
        EndOfDocument,
        Error,
    };

    explicit XmlScanner(const QByteArray& part);

    Token next();

    // The current element's name without its namespace prefix.
    QByteArrayView name() const { return m_name; }

    // The raw value of the current start element's attribute with exactly this name, as written
    // between its quotes (entities not yet replaced); false when it has none.
    bool attribute(QByteArrayView name, QByteArrayView* raw) const;

    // Appends the current Text token's characters to *utf8: entities and character references
    // replaced, line ends made \n.
    void appendText(QByteArray* utf8) const;

    // Skips to the end of the element whose start was just read; false on malformed XML.
    bool skipElement();

    // Why the part is malformed, once next() gave Error.
    const QString& errorString() const { return m_error; }

    // An attribute's value as text: entities replaced, blanks and line ends made spaces.
    static QByteArray attributeValue(QByteArrayView raw);

private:
    struct Attribute
    {
        QByteArrayView name;
        QByteArrayView value;
    };

    struct Prefix
    {
        QByteArrayView prefix;
        size_t depth; // of the element declaring it, the root's being 1
    };

    Token fail(const QString& reason);
    void closeElement();
    bool isDeclared(QByteArrayView qualified) const;
    Token startTag();
    Token endTag();
    Token markup();
    bool prepare();
    bool checkBytes();
    bool checkText(const char* from, const char* to);

    QByteArray m_converted; // the part in UTF-8 when it came in another encoding
    const char* m_at = nullptr;
    const char* m_begin = nullptr;
    const char* m_end = nullptr;
    const char* m_invalidAt = nullptr; // the first byte that is no allowed UTF-8 character
    QByteArrayView m_name;
    QByteArrayView m_text;
    bool m_cdata = false;
    bool m_pendingEnd = false;
    bool m_rootSeen = false;
    bool m_declared = false;            // the part opens with a well-formed XML declaration
    std::vector<QByteArrayView> m_open; // qualified names of the open elements
    std::vector<Attribute> m_attributes;
    std::vector<Prefix> m_prefixes;
    QString m_error;
};

// How many first bytes are well-formed UTF-8 without surrogates or characters XML does not allow.
qsizetype xmlUtf8Prefix(QByteArrayView bytes);

// Whether the bytes are the literal, compared inline: the scanner's callers compare every name.
template <size_t N> bool isLiteral(QByteArrayView bytes, const char (&literal)[N])
{
    return bytes.size() == qsizetype(N - 1) && std::memcmp(bytes.data(), literal, N - 1) == 0;
}

template <size_t N> bool startsWithLiteral(QByteArrayView bytes, const char (&literal)[N])
{
    return bytes.size() >= qsizetype(N - 1) && std::memcmp(bytes.data(), literal, N - 1) == 0;
}
