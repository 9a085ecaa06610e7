/*
 * Turns the refused rows into a CSV file for correction. refusedRowsCsv() gathers the problems by
 * row, finds the widest row and writes each line at that width with the problems last;
 * saveRefusedRows() asks for a path and writes the bytes. Row numbers in RowCheck count from 1 and
 * sheet.rows from 0, hence the subtraction of 1 at each lookup.
 */
#include "loans/book_import_refused.h"

#include "data/session.h"
#include "platform/gbk.h"
#include "platform/prompts.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <unordered_map>

namespace bookimport {

namespace {

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: a"b,c becomes "a""b,c".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const sheet::Row& cells, int width, const QString& last)
{
    QStringList fields;
    // Short rows are padded with empty fields, so that the problems fall in the same column on
    // each line.
    for (int c = 0; c < width; ++c)
        fields.append(csvField(c < int(cells.size()) ? cellText(cells[size_t(c)]) : QString()));
    fields.append(csvField(last));
    return fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

} // namespace

QByteArray refusedRowsCsv(const sheet::Sheet& sheet, int headingRow, const RowCheck& check)
{
    std::unordered_map<int, QStringList> problems;
    for (const Problem& problem : check.problems)
        problems[problem.row].append(problem.text);
    int width = 0;
    const auto widen = [&](int r) {
        if (r >= 0 && r < int(sheet.rows.size()))
            width = std::max(width, int(sheet.rows[size_t(r)].size()));
    };
    widen(headingRow);
    for (const int row : check.refused)
        widen(row - 1);

    const sheet::Row noCells;
    // An index outside the sheet gives a row without cells, so a sheet without a heading row still
    // gets a first line ending in "问题".
    const auto rowAt = [&](int r) -> const sheet::Row& {
        return r >= 0 && r < int(sheet.rows.size()) ? sheet.rows[size_t(r)] : noCells;
    };
    QString text = csvLine(rowAt(headingRow), width, QStringLiteral("问题"));
    for (const int row : check.refused)
        text += csvLine(rowAt(row - 1), width, problems[row].join(QStringLiteral("；")));
    return gbk::encode(text);
}

bool saveRefusedRows(Session& session, const sheet::Sheet& sheet, int headingRow,
                     const RowCheck& check)
{
    Prompts& prompts = session.prompts();
    const std::optional<QString> path =
        prompts.saveFile(QStringLiteral("保存有问题的行"), session.dataDir().root(),
                         QStringLiteral("CSV 文件，GB18030 编码 (*.csv)"), QStringLiteral("csv"));
    // No path means that no file was chosen, and this ends without a message.
    if (!path)
        return false;
    QSaveFile file(*path);
    const QByteArray bytes = refusedRowsCsv(sheet, headingRow, check);
    // QSaveFile replaces the target only in commit(), so a failed or short write leaves an
    // existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        prompts.message(titles::Error,
                        QStringLiteral("无法写入 %1：%2").arg(*path, file.errorString()),
                        PromptIcon::Error);
        return false;
    }
    prompts.message(titles::Notice,
                    QStringLiteral("有问题的%1行已保存到“%2”，改好后可以再导入。")
                        .arg(check.refused.size())
                        .arg(QFileInfo(*path).fileName()),
                    PromptIcon::Information);
    return true;
}

} // namespace bookimport
