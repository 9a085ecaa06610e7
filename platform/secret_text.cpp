#include "platform/secret_text.h"

#include <QByteArray>
#include <algorithm>
#include <sodium.h>

SecretText::~SecretText()
{
    clear();
}

bool SecretText::set(const QString& text)
{
    clear();
    QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return true;
    // sodium_malloc locks the pages where the system allows it and fences them with guard pages;
    // sodium_free wipes them.
    if (sodium_init() >= 0)
        m_bytes = static_cast<unsigned char*>(sodium_malloc(std::size_t(bytes.size())));
    if (m_bytes) {
        std::copy(bytes.cbegin(), bytes.cend(), m_bytes);
        m_size = std::size_t(bytes.size());
    }
    sodium_memzero(bytes.data(), std::size_t(bytes.size()));
    return m_bytes != nullptr;
}

void SecretText::clear()
{
    sodium_free(m_bytes);
    m_bytes = nullptr;
    m_size = 0;
}

QString SecretText::text() const
{
    return QString::fromUtf8(reinterpret_cast<const char*>(m_bytes), qsizetype(m_size));
}
