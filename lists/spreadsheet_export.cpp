/*
 * Renames the ledger field names left in the list table to readable captions and writes that table
 * out, as an HTML sheet or as an xlsx workbook. exportList() runs the stages in order:
 * giveExportNames() changes the table through the session's store, the officer enters a name,
 * outputPath() settles its ending, and writeListTable() picks the writer from that ending.
 * Captions are the stored field names, so the renaming has to come before the writing. Both
 * writers walk the records by position, leave out deleted ones and take the text of non-numeric
 * cells from valueText(), so the two formats agree.
 */
#include "lists/spreadsheet_export.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "lists/list_table.h"
#include "platform/file_ops.h"
#include "platform/prompts.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <cstdio>
#include <utility>
#include <vector>
#include <xlsxwriter.h>

namespace spreadsheet {

namespace {

// Pairs of ledger name and export name. No export name is itself a ledger name here, so a second
// run over a renamed list finds nothing to change; a new pair has to keep to that.
const std::vector<std::pair<QString, QString>>& exportNames()
{
    static const std::vector<std::pair<QString, QString>> names = {
        {QStringLiteral("科"), QStringLiteral("贷款科目")},
        {QStringLiteral("名"), QStringLiteral("贷户名称")},
        {QStringLiteral("金"), QStringLiteral("借款金额")},
        {QStringLiteral("旧类"), QStringLiteral("四级分类")},
        {QStringLiteral("借"), QStringLiteral("借款日期")},
        {QStringLiteral("到"), QStringLiteral("到期日期")},
        {QStringLiteral("时"), QStringLiteral("时效日期")},
        {QStringLiteral("止"), QStringLiteral("息止日期")},
        {QStringLiteral("类"), QStringLiteral("五级分类")},
        {QStringLiteral("式"), QStringLiteral("贷款方式")},
        {QStringLiteral("址"), QStringLiteral("地址电话")},
        {QStringLiteral("用途"), QStringLiteral("贷款用途")},
        {QStringLiteral("管"), QStringLiteral("客户经理")},
        {QStringLiteral("b"), QStringLiteral("本年收本")},
        {QStringLiteral("x"), QStringLiteral("本年收息")},
        {QStringLiteral("行"), QStringLiteral("所属行业")},
        {QStringLiteral("种"), QStringLiteral("贷款种类")},
        {QStringLiteral("性"), QStringLiteral("客户性质")},
        {QStringLiteral("产"), QStringLiteral("抵债资产")},
        {QStringLiteral("保"), QStringLiteral("担保时效")},
        {QStringLiteral("展期"), QStringLiteral("展期日期")},
        {QStringLiteral("约"), QStringLiteral("约定日期")},
        {QStringLiteral("笔记"), QStringLiteral("备忘笔记")},
        {QStringLiteral("按揭"), QStringLiteral("是否按揭")},
        {QStringLiteral("第几期"), QStringLiteral("按揭还至日期")},
    };
    return names;
}

// Field positions beyond this keep their names.
constexpr int kLastRenamedField = 52;

// Decides the kind of cell in both formats: x:num in the HTML sheet, a number cell in the
// workbook. Bool falls to the default, so its "1" or "0" stays a text, as dates do.
bool isNumeric(FieldType type)
{
    switch (type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::Int:
    case FieldType::Int64:
    case FieldType::Float:
    case FieldType::Double:
        return true;
    default:
        return false;
    }
}

// Reads from the record the table stands on, so the caller has to position it with goTo() first.
// Fields count from 1.
QString valueText(const RecordStore& table, int field)
{
    switch (table.fieldType(field)) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::Int:
    case FieldType::Int64:
        return intText(table.integer(field));
    case FieldType::Float:
        // Formatted as a 32-bit value on purpose: widened to a double and shown with 13 digits, a
        // stored 0.1 would come out as 0.1000000014901.
        return floatText(table.read(field).toFloat());
    case FieldType::Double:
        return numberText(table.number(field));
    case FieldType::Bool:
        return table.read(field).toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::DateTime:
        return dateToText(table.dateTime(field));
    case FieldType::Text:
    case FieldType::Memo:
        return table.text(field);
    case FieldType::Bytes:
        break;
    }
    return QString();
}

// Cell texts and captions are element content of the sheet, where only these three characters
// would be taken for markup: a name such as "李四<b>" must not open a tag.
QString htmlText(QString text)
{
    // The ampersand goes first. Replaced last, it would also hit the entities just written and
    // turn "&lt;" into "&amp;lt;".
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

// Everything up to the column line, which depends on the field count.
const QStringList& htmlHeader()
{
    // Built once and handed out by reference. The block ends inside the open x:ExcelWorksheets
    // element, which headerLines() fills and closes, so the two pieces fit together in this order
    // only. An empty entry becomes an empty line.
    static const QStringList lines = {
        QStringLiteral("<html xmlns:o=\"urn:schemas-microsoft-com:office:office\""),
        QStringLiteral("xmlns:x=\"urn:schemas-microsoft-com:office:excel\""),
        QStringLiteral("xmlns=\"http://www.w3.org/TR/REC-html40\">"),
        QString(),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=Content-Type content=\"text/html; charset=GB2312\">"),
        QStringLiteral("<meta name=ProgId content=Excel.Sheet>"),
        QStringLiteral("<meta name=Generator content=\"Microsoft Excel 9\">"),
        QStringLiteral("<style>"),
        QStringLiteral("<!--table"),
        QStringLiteral("\t{mso-displayed-decimal-separator:\"\\.\";"),
        QStringLiteral("\tmso-displayed-thousand-separator:\"\\,\";}"),
        QStringLiteral("@page"),
        QStringLiteral("\t{margin:1.0in .75in 1.0in .75in;"),
        QStringLiteral("\tmso-header-margin:.5in;"),
        QStringLiteral("\tmso-footer-margin:.5in;}"),
        QStringLiteral(".style0"),
        QStringLiteral("\t{mso-number-format:General;"),
        QStringLiteral("\tvertical-align:bottom;"),
        QStringLiteral("\twhite-space:nowrap;"),
        QStringLiteral("\tfont-size:12.0pt;"),
        QStringLiteral("\tfont-weight:400;"),
        QStringLiteral("\tfont-family:宋体;"),
        QStringLiteral("\tmso-font-charset:134;"),
        QStringLiteral("\tmso-style-name:常规;"),
        QStringLiteral("\tmso-style-id:0;}"),
        QStringLiteral("td"),
        QStringLiteral("\t{mso-style-parent:style0;"),
        QStringLiteral("\tpadding:1px;}"),
        QStringLiteral(".xl24"),
        QStringLiteral("\t{mso-style-parent:style0;"),
        QStringLiteral("\tfont-family:\"Times New Roman\", serif;"),
        QStringLiteral("\tmso-font-charset:0;}"),
        QStringLiteral("ruby"),
        QStringLiteral("\t{ruby-align:left;}"),
        QStringLiteral("rt"),
        QStringLiteral("\t{font-size:9.0pt;"),
        QStringLiteral("\tdisplay:none;}"),
        QStringLiteral("-->"),
        QStringLiteral("</style>"),
        QStringLiteral("<!--[if gte mso 9]><xml>"),
        QStringLiteral(" <x:ExcelWorkbook>"),
        QStringLiteral("  <x:ExcelWorksheets>"),
    };
    return lines;
}

// The name is inserted as it is, without htmlText(), so it must hold no markup characters; the
// three fixed sheet names do not.
QStringList worksheetLines(const QString& name, bool selected)
{
    QStringList lines = {
        QStringLiteral("   <x:ExcelWorksheet>"),
        QStringLiteral("    <x:Name>%1</x:Name>").arg(name),
        QStringLiteral("    <x:WorksheetOptions>"),
        QStringLiteral("     <x:DefaultRowHeight>285</x:DefaultRowHeight>"),
    };
    // headerLines() sets this for Sheet1 alone, the sheet meant to be in front when the file is
    // opened.
    if (selected)
        lines << QStringLiteral("     <x:Selected/>");
    lines << QStringLiteral("     <x:ProtectContents>False</x:ProtectContents>")
          << QStringLiteral("     <x:ProtectObjects>False</x:ProtectObjects>")
          << QStringLiteral("     <x:ProtectScenarios>False</x:ProtectScenarios>")
          << QStringLiteral("    </x:WorksheetOptions>")
          << QStringLiteral("   </x:ExcelWorksheet>");
    return lines;
}

// Completes the header down to the column line: with 21 fields that line reads "span=21", one
// width for all columns. Sheet2 and Sheet3 are declared but get no content, as the body holds a
// single table.
QStringList headerLines(int fieldCount)
{
    // A copy of the shared list; the first append detaches it, so the static lines in htmlHeader()
    // stay unchanged for the next export.
    QStringList lines = htmlHeader();
    lines << worksheetLines(QStringLiteral("Sheet1"), true)
          << worksheetLines(QStringLiteral("Sheet2"), false)
          << worksheetLines(QStringLiteral("Sheet3"), false);
    lines << QStringLiteral("  </x:ExcelWorksheets>")
          << QStringLiteral("  <x:WindowHeight>6750</x:WindowHeight>")
          << QStringLiteral("  <x:WindowWidth>11700</x:WindowWidth>")
          << QStringLiteral("  <x:WindowTopX>120</x:WindowTopX>")
          << QStringLiteral("  <x:WindowTopY>90</x:WindowTopY>")
          << QStringLiteral("  <x:ProtectStructure>False</x:ProtectStructure>")
          << QStringLiteral("  <x:ProtectWindows>False</x:ProtectWindows>")
          << QStringLiteral(" </x:ExcelWorkbook>") << QStringLiteral("</xml><![endif]-->")
          << QStringLiteral("</head>") << QString()
          << QStringLiteral("<body link=blue vlink=purple>") << QString()
          << QStringLiteral("<table x:str border=0 cellpadding=0 cellspacing=0 width=288 "
                            "style='border-collapse:")
          << QStringLiteral(" collapse;table-layout:fixed;width:216pt'>")
          << QStringLiteral(" <col width=72 span=%1 style='width:54pt'>").arg(fieldCount)
          << QString();
    return lines;
}

QString cellPrefix(FieldType type, bool firstField)
{
    if (isNumeric(type))
        return firstField ? QStringLiteral("  <td height=21 class=xl24 align=right "
                                           "style='height:15.75pt' x:num>")
                          : QStringLiteral("  <td class=xl24 align=right x:num>");
    return firstField ? QStringLiteral("  <td height=21 class=xl24 style='height:15.75pt'>")
                      : QStringLiteral("  <td class=xl24>");
}

// Writes lines in GBK, each ended by CR LF.
class GbkLineWriter
{
public:
    // The header declares GB2312. GB18030 encodes those characters to the same bytes and covers
    // the rest of Unicode too, so a rare character in a name still has an encoding. The writer
    // keeps only a reference, so the file has to outlive it.
    explicit GbkLineWriter(QSaveFile& file)
        : m_file(file), m_encoder("GB18030", QStringConverter::Flag::Stateless)
    {
    }
    // Buffers until more than 65536 UTF-16 units are waiting. Flushing happens between lines only,
    // so a surrogate pair is not split over two encoder calls. A failed write is not reported here
    // but remembered for the closing flush().
    void add(const QString& line)
    {
        m_buffer += line;
        m_buffer += QLatin1String("\r\n");
        if (m_buffer.size() > 64 * 1024)
            flush();
    }
    // Tells whether all writes so far succeeded, not just this one: after a short write m_ok stays
    // false and later calls no longer touch the file. The destructor writes nothing, so the user
    // has to flush once at the end.
    bool flush()
    {
        const QByteArray bytes = m_encoder.encode(m_buffer);
        m_buffer.clear();
        m_ok = m_ok && m_file.write(bytes) == bytes.size();
        return m_ok;
    }

private:
    QSaveFile& m_file;
    QStringEncoder m_encoder;
    QString m_buffer;
    bool m_ok = true;
};

// Expects a non-null error, which writeListTable() provides. Every return before commit() makes
// QSaveFile discard its temporary file, so the target keeps its earlier content.
bool writeHtml(RecordStore& table, const QString& outputPath, QString* error)
{
    QSaveFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const int fields = table.fieldCount();
    // The types are the same for all records, so they are looked up once. Entry 0 belongs to field
    // 1.
    QVector<FieldType> types;
    for (int field = 1; field <= fields; ++field)
        types << table.fieldType(field);

    GbkLineWriter out(file);
    for (const QString& line : headerLines(fields))
        out.add(line);

    out.add(QStringLiteral(" <tr height=21 style='mso-height-source:userset;height:15.75pt'>"));
    for (int field = 1; field <= fields; ++field) {
        const QString prefix = field == 1 ? QStringLiteral("  <td height=21 width=72 "
                                                           "style='height:15.75pt;width:54pt'>")
                                          : QStringLiteral("  <td width=72 style='width:54pt'>");
        out.add(prefix + htmlText(table.fieldName(field)) + QStringLiteral("</td>"));
    }
    out.add(QStringLiteral(" </tr>"));

    // A record that cannot be reached ends the export instead of being passed over, so a sheet
    // with gaps is not delivered as the whole list.
    for (int record = 1; record <= table.recordCount(); ++record) {
        if (!table.goTo(record)) {
            *error = table.lastError();
            return false;
        }
        if (table.isDeleted())
            continue;
        out.add(QStringLiteral(" <tr height=21 style='height:15.75pt'>"));
        for (int field = 1; field <= fields; ++field)
            out.add(cellPrefix(types[field - 1], field == 1) + htmlText(valueText(table, field)) +
                    QStringLiteral("</td>"));
        out.add(QStringLiteral(" </tr>"));
    }
    out.add(QStringLiteral("</table>"));
    out.add(QStringLiteral("</body>"));
    out.add(QStringLiteral("</html>"));
    // The last part of the buffer must be out before commit() puts the file in place. If the flush
    // fails, commit() is not reached.
    if (!out.flush() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// Expects a non-null error, like writeHtml(). The first library error is kept in status, which
// stops the loops through their conditions. Once the workbook exists, each way out goes through
// workbook_close(), as that also frees it.
bool writeWorkbook(RecordStore& table, const QString& outputPath, QString* error)
{
    // The workbook is written beside its target and renamed over it only when whole, so a failed
    // export leaves an earlier file of the same name as it was.
    QTemporaryFile staging(outputPath + QStringLiteral(".XXXXXX"));
    if (!staging.open()) {
        *error = staging.errorString();
        return false;
    }
    // Opening has created the file and fixed its unique name. The library opens it again by that
    // name, so the handle is released first; the file itself stays until staging is destroyed.
    staging.close();
    const QByteArray path = QFile::encodeName(staging.fileName());
    lxw_workbook_options options = {};
    // Rows are written in order, so the sheet need not be held in memory.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook) {
        *error = QStringLiteral("无法创建文件 %1").arg(outputPath);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
    const int fields = table.fieldCount();
    lxw_error status = LXW_NO_ERROR;
    for (int field = 1; field <= fields && status == LXW_NO_ERROR; ++field)
        status = worksheet_write_string(sheet, 0, lxw_col_t(field - 1),
                                        table.fieldName(field).toUtf8().constData(), nullptr);
    // Row 0 holds the captions. The row advances only for records written, so with record 2 of 3
    // deleted, records 1 and 3 land in rows 1 and 2 without a gap.
    lxw_row_t row = 1;
    for (int record = 1; record <= table.recordCount() && status == LXW_NO_ERROR; ++record) {
        if (!table.goTo(record)) {
            // Closed just to free the workbook; the unfinished file goes away with staging.
            workbook_close(workbook);
            *error = table.lastError();
            return false;
        }
        if (table.isDeleted())
            continue;
        for (int field = 1; field <= fields && status == LXW_NO_ERROR; ++field) {
            const auto column = lxw_col_t(field - 1);
            const FieldType type = table.fieldType(field);
            if (isNumeric(type)) {
                status = worksheet_write_number(sheet, row, column, table.number(field), nullptr);
            } else {
                // Not passed through htmlText(): the library escapes markup itself, and doing it
                // twice would show "&amp;" in the cell.
                const QString text = valueText(table, field);
                if (!text.isEmpty())
                    status = worksheet_write_string(sheet, row, column, text.toUtf8().constData(),
                                                    nullptr);
            }
        }
        ++row;
    }
    // Closing is what completes the file, so its result counts as well, but only when no cell
    // failed before; otherwise the earlier and more telling error would be lost.
    const lxw_error closed = workbook_close(workbook);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(status));
        return false;
    }
    if (std::rename(path.constData(), QFile::encodeName(outputPath).constData()) != 0) {
        *error = QStringLiteral("无法写入 %1").arg(outputPath);
        return false;
    }
    // After the rename nothing is left under the temporary name, so the automatic removal is
    // switched off. On the failure paths above it stays on and clears the file away.
    staging.setAutoRemove(false);
    return true;
}

// The single test for the format. outputPath() uses it to leave a name alone and writeListTable()
// to choose the writer, so a name and its content cannot disagree.
bool isWorkbookName(const QString& name)
{
    return name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
}

} // namespace

bool giveExportNames(Session& session, QString* error)
{
    RecordStore& store = session.store();
    store.closeAll();
    bool ok = store.open(listtable::path(session), listtable::kAlias, tablekeys::ledgerPassword());
    if (ok) {
        // A list of 21 fields is gone through to its end, one of 60 only up to field 52.
        const int last = std::min(store.fieldCount(), kLastRenamedField);
        for (int field = 1; field <= last && ok; ++field) {
            const QString name = store.fieldName(field);
            for (const auto& [ledgerName, exportName] : exportNames()) {
                // Whole names are compared, so 旧类 is not taken for 类. Case is ignored, so a field
                // "B" is renamed like "b".
                if (name.compare(ledgerName, Qt::CaseInsensitive) == 0) {
                    ok = store.renameField(field, exportName);
                    break;
                }
            }
        }
    }
    if (!ok && error)
        *error = store.lastError();
    // Runs after a failure too, so that the session gets its ledger back. The list table's own
    // reason was stored before this call and is not overwritten, since ok is already false then.
    if (!ledger::open(store, session.dataDir().root())) {
        if (ok && error)
            *error = store.lastError();
        ok = false;
    }
    return ok;
}

QString outputPath(const QString& entered)
{
    return isWorkbookName(entered) ? entered
                                   : files::withExtension(entered, QStringLiteral(".xls"));
}

// Works in a store of its own, opened read-only, so the session's current table and record are not
// moved. The writers always fill the local reason, which spares them a test for a null error.
bool writeListTable(const QString& tablePath, const QString& outputPath, QString* error)
{
    QString reason;
    RecordStore table;
    bool ok =
        table.open(tablePath, listtable::kAlias, tablekeys::ledgerPassword(), Access::ReadOnly);
    if (!ok)
        reason = table.lastError();
    else if (isWorkbookName(outputPath))
        ok = writeWorkbook(table, outputPath, &reason);
    else
        ok = writeHtml(table, outputPath, &reason);
    if (!ok && error)
        *error = reason;
    return ok;
}

void exportList(Session& session, const QString& startDirectory)
{
    // The result is not used: when the renaming fails, the export goes on with the names the
    // fields have at that point.
    giveExportNames(session);
    const std::optional<QString> entered = session.prompts().inputText(
        QStringLiteral("请输入:欲保存的电子表格名称"),
        QStringLiteral("注意:请记清文件的全路径如果已存在相同名称的电子表格将会被覆盖"),
        QDir::toNativeSeparators(QDir(startDirectory).filePath(QStringLiteral("电子表格1"))));
    // The renaming is already done here and stays in the list table after a cancel.
    if (!entered)
        return;
    const bool written = writeListTable(listtable::path(session), outputPath(*entered));
    session.prompts().message(QString(),
                              written ? QStringLiteral("已转换") : QStringLiteral("转换失败"),
                              PromptIcon::None);
}

} // namespace spreadsheet
