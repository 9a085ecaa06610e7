#pragma once

#include <QByteArray>
#include <QString>

// Texts are kept and measured as GBK. Writing uses GB18030, a superset of GBK that never loses a
// character; reading accepts GBK and GB18030.
namespace gbk {

QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);

// Length of the text in GBK (GB18030) bytes.
int byteLength(const QString& text);

// The longest prefix of text whose GBK length is at most maxBytes; never splits a character.
QString truncated(const QString& text, int maxBytes);

} // namespace gbk
