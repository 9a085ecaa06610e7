#pragma once

#include <QString>
#include <cstddef>

// A secret typed by the officer, held in memory only: in pages locked against swapping where the
// system allows it, and wiped when it is replaced or the holder goes. An empty holder
// means no secret was given.
class SecretText
{
public:
    SecretText() = default;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText();

    // Holds text instead of what was held; false only when out of memory, in which case the holder
    // is empty.
    bool set(const QString& text);
    void clear();
    bool isEmpty() const { return m_size == 0; }

    // A copy for the one call that needs it (a key derivation, which wipes its own bytes).
    QString text() const;

private:
    unsigned char* m_bytes = nullptr;
    std::size_t m_size = 0;
};
