#include "lists/notice_sheets.h"

namespace notices {

namespace {

bool isTitle(const QString& line)
{
    const QString bare = line.trimmed();
    return bare == QStringLiteral("催收通知书") || bare == QStringLiteral("还款证明");
}

} // namespace

QStringList printSheets(const QString& text)
{
    const QLatin1Char lineFeed('\n');
    QStringList sheets;
    QStringList sheet;
    qsizetype lastText = -1; // the sheet's last line with text so far
    for (const QString& line : text.split(lineFeed)) {
        if (isTitle(line) && lastText >= 0) {
            // The blank lines above the title go with it, led by the break that ended the text.
            QStringList next = sheet.mid(lastText + 1);
            next.prepend(QString());
            sheets.append(sheet.mid(0, lastText + 1).join(lineFeed));
            sheet = next;
        }
        sheet.append(line);
        if (!line.trimmed().isEmpty())
            lastText = sheet.size() - 1;
    }
    sheets.append(sheet.join(lineFeed));
    return sheets;
}

} // namespace notices
