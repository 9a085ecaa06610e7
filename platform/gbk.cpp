#include "platform/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <atomic>

namespace gbk {

namespace {

// The GB18030 bytes of one character of the Basic Multilingual Plane, each found once by the
// encoder and remembered: making an encoder for every character made measuring long texts slow.
int bmpWidth(char16_t c)
{
    static std::array<std::atomic<quint8>, 0x10000> widths{};
    quint8 width = widths[c].load(std::memory_order_relaxed);
    if (width == 0) {
        width = quint8(encode(QString(QChar(c))).size());
        widths[c].store(width, std::memory_order_relaxed);
    }
    return width;
}

} // namespace

QByteArray encode(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QString decode(const QByteArray& bytes)
{
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

int byteLength(const QString& text)
{
    int length = 0;
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            length += 1;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            length += 4; // characters beyond the BMP take four bytes in GB18030
            ++i;
        } else {
            length += bmpWidth(c);
        }
    }
    return length;
}

QString truncated(const QString& text, int maxBytes)
{
    if (text.size() * 4 <= maxBytes || byteLength(text) <= maxBytes)
        return text;
    int length = 0;
    int i = 0;
    while (i < text.size()) {
        const bool pair = QChar::isHighSurrogate(text.at(i).unicode()) && i + 1 < text.size() &&
                          QChar::isLowSurrogate(text.at(i + 1).unicode());
        const int width = pair ? 4 : byteLength(text.mid(i, 1));
        if (length + width > maxBytes)
            break;
        length += width;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

} // namespace gbk
