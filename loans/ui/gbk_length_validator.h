#pragma once

#include <QValidator>

// Refuses input that would make a box's text longer than its ledger field holds, counted in GBK
// bytes, so nothing typed is cut when it is stored.
class GbkLengthValidator : public QValidator
{
    Q_OBJECT

public:
    GbkLengthValidator(int maxBytes, QObject* parent = nullptr);

    State validate(QString& input, int& position) const override;

private:
    int m_maxBytes;
};
