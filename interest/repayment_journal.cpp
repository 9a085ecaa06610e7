/*
 * Builds the text of one journal entry, encodes it and appends it to the file; the steps are
 * separate so that a caller can add to the bytes before they are written.
 */
#include "interest/repayment_journal.h"

#include "data/values.h"
#include "platform/file_ops.h"
#include "platform/gbk.h"

namespace journal {

QString entryText(const QDate& today, const QString& name, const QString& principalText,
                  const QString& interestText)
{
    const QString start = QStringLiteral("\r\n") + dateText(today) + name;
    const QString yuan = QStringLiteral("元");
    // Interest leads when both are given: 150 and 5000 yield "还利息150元; 还本金5000元" after the date
    // and name.
    if (!interestText.isEmpty()) {
        QString entry = start + QStringLiteral("还利息") + interestText + yuan;
        if (!principalText.isEmpty())
            entry += QStringLiteral("; 还本金") + principalText + yuan;
        return entry;
    }
    if (!principalText.isEmpty())
        return start + QStringLiteral("还本金") + principalText + yuan;
    // No money gives no text at all, not even the line break.
    return {};
}

QByteArray entryBytes(const QDate& today, const QString& name, const QString& principalText,
                      const QString& interestText)
{
    return gbk::encode(entryText(today, name, principalText, interestText));
}

bool append(const QString& journalPath, const QByteArray& bytes, QString* error)
{
    return files::appendAndFlush(journalPath, bytes, error);
}

} // namespace journal
