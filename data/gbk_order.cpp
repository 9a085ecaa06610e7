#include "data/gbk_order.h"

#include "platform/gbk.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace gbkorder {

namespace {

// GB18030 is a prefix-free code: a one-byte code is below 0x80, a two-byte code's second byte is
// never 0x30…0x39 and a four-byte code's always is. So two texts compare by their bytes exactly
// as their character codes compare one by one, each code read as a number with its bytes
// left-aligned in 32 bits.
uint32_t packedCode(const QByteArray& bytes, int at, int length)
{
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | (i < length ? uint8_t(bytes.at(at + i)) : 0u);
    return code;
}

int codeLength(const QByteArray& bytes, int at)
{
    if (uint8_t(bytes.at(at)) < 0x80)
        return 1;
    if (at + 1 < bytes.size() && bytes.at(at + 1) >= 0x30 && bytes.at(at + 1) <= 0x39)
        return 4;
    return 2;
}

// The packed code of every character of the basic plane; surrogates stay 0 (they never stand
// alone in valid UTF-8). The plane is encoded in one go and cut into codes.
std::vector<uint32_t> buildBasicPlane()
{
    std::vector<uint32_t> codes(0x10000, 0);
    QString plane;
    plane.reserve(0x10000);
    for (uint32_t c = 0; c < 0x10000; ++c) {
        if (c < 0xD800 || c > 0xDFFF)
            plane.append(QChar(char16_t(c)));
    }
    const QByteArray bytes = gbk::encode(plane);
    int at = 0;
    bool whole = true;
    for (uint32_t c = 0; c < 0x10000 && whole; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        whole = at < bytes.size();
        if (whole) {
            const int length = codeLength(bytes, at);
            whole = at + length <= bytes.size();
            if (whole)
                codes[c] = packedCode(bytes, at, length);
            at += length;
        }
    }
    if (whole && at == bytes.size())
        return codes;
    // The encoder did not give one code per character: take each on its own.
    for (uint32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QByteArray one = gbk::encode(QString(QChar(char16_t(c))));
        codes[c] = one.isEmpty() ? 0 : packedCode(one, 0, std::min<int>(4, int(one.size())));
    }
    return codes;
}

const std::vector<uint32_t>& basicPlane()
{
    static const std::vector<uint32_t> codes = buildBasicPlane();
    return codes;
}

uint32_t packedCodeOf(char32_t c)
{
    if (c < 0x10000)
        return basicPlane()[c];
    const QByteArray bytes = gbk::encode(QString::fromUcs4(&c, 1));
    return bytes.isEmpty() ? 0 : packedCode(bytes, 0, std::min<int>(4, int(bytes.size())));
}

// Reads the character at text[*at] and steps past it; false when the bytes there are not a
// well-formed UTF-8 character of at most U+10FFFF that is no surrogate.
bool nextChar(const unsigned char* text, int length, int* at, char32_t* c)
{
    const unsigned char lead = text[*at];
    if (lead < 0x80) {
        *c = lead;
        *at += 1;
        return true;
    }
    int extra = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        value = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        value = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return false;
    }
    if (*at + extra >= length)
        return false;
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = text[*at + i];
        if ((next & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    *c = value;
    *at += extra + 1;
    return true;
}

int compareEncoded(const char* a, int aLength, const char* b, int bLength)
{
    const QByteArray left = gbk::encode(QString::fromUtf8(a, aLength));
    const QByteArray right = gbk::encode(QString::fromUtf8(b, bLength));
    return left < right ? -1 : (right < left ? 1 : 0);
}

} // namespace

int compareUtf8(const char* a, int aLength, const char* b, int bLength)
{
    const auto* left = reinterpret_cast<const unsigned char*>(a);
    const auto* right = reinterpret_cast<const unsigned char*>(b);
    int i = 0;
    int j = 0;
    while (i < aLength && j < bLength) {
        // Equal ASCII runs need no lookup.
        if (left[i] == right[j] && left[i] < 0x80) {
            ++i;
            ++j;
            continue;
        }
        char32_t x = 0;
        char32_t y = 0;
        if (!nextChar(left, aLength, &i, &x) || !nextChar(right, bLength, &j, &y))
            return compareEncoded(a, aLength, b, bLength);
        if (x == y)
            continue;
        const uint32_t codeX = packedCodeOf(x);
        const uint32_t codeY = packedCodeOf(y);
        if (codeX != codeY)
            return codeX < codeY ? -1 : 1;
    }
    // One text ran out: it is a prefix of the other, whose rest reads as at least one character
    // however it is formed.
    if (i < aLength)
        return 1;
    if (j < bLength)
        return -1;
    return 0;
}

} // namespace gbkorder
