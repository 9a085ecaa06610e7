/*
 * Measures the text in GBK bytes: exactly at the limit it is accepted, above it the edit is
 * rejected.
 */
#include "loans/ui/gbk_length_validator.h"

#include "platform/gbk.h"

GbkLengthValidator::GbkLengthValidator(int maxBytes, QObject* parent)
    : QValidator(parent), m_maxBytes(maxBytes)
{
}

QValidator::State GbkLengthValidator::validate(QString& input, int& position) const
{
    Q_UNUSED(position);
    return gbk::byteLength(input) <= m_maxBytes ? Acceptable : Invalid;
}
