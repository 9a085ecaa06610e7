#pragma once

// The order of texts by their GBK (GB18030) bytes, the order officers know from their other tools,
// computed from UTF-8 without encoding either text: the record store's sorts use it as the
// engine's collation "gbk".
namespace gbkorder {

// Negative, zero or positive as gbk::encode() of the first text sorts before, with or after that
// of the second (bytes compared unsigned, a prefix before the longer text). Both texts are UTF-8;
// a text that is not valid UTF-8 is compared as QString::fromUtf8() reads it.
int compareUtf8(const char* a, int aLength, const char* b, int bLength);

} // namespace gbkorder
