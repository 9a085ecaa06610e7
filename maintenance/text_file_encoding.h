#pragma once

#include <QByteArray>
#include <QString>

// Text files the officer hands the program (a blacklist to import) are GBK as a rule, but
// editors of today often save UTF-8. The rule:
//  - a UTF-8 byte-order mark means UTF-8 (the mark itself is dropped);
//  - otherwise bytes that are well-formed UTF-8 and hold at least one multi-byte sequence are
//    UTF-8: GBK text of any length is hardly ever well-formed UTF-8 (its lead bytes 0x81-0xFE
//    are rarely followed by the exact continuation bytes UTF-8 requires);
//  - everything else is GBK (read as GB18030, its superset). Pure ASCII reads the same either way.
QString decodeTextFile(const QByteArray& bytes);

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing beyond
// U+10FFFF, no truncated sequence.
bool isWellFormedUtf8(const QByteArray& bytes);
