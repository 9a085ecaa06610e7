/*
 * Turns the raw bytes of a text file into a QString, choosing between UTF-8 and GBK. A byte-order
 * mark decides at once; without one, the bytes must pass a strict UTF-8 check and hold a non-ASCII
 * byte, or they go to the GBK decoder. The functions share only the constant mark, so calls do not
 * affect one another.
 */
#include "maintenance/text_file_encoding.h"

#include "platform/gbk.h"

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

bool hasNonAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        // Where char is signed, 0xE4 would compare as -28 without the cast and pass for ASCII.
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

bool isWellFormedUtf8(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        int length = 0;
        // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // Must come before the look at data[i + 1]: a lead of 0xE4 with only one byte after it
        // gives 2 < 3 and fails here.
        if (size - i < length)
            return false;
        if (data[i + 1] < low || data[i + 1] > high)
            return false;
        for (int k = 2; k < length; ++k) {
            if (!isContinuation(data[i + k]))
                return false;
        }
        i += length;
    }
    return true;
}

QString decodeTextFile(const QByteArray& bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        return QString::fromUtf8(bytes.mid(kUtf8Bom.size()));
    if (hasNonAscii(bytes) && isWellFormedUtf8(bytes))
        return QString::fromUtf8(bytes);
    return gbk::decode(bytes);
}
