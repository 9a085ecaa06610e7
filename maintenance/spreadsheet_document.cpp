/*
 * Keeps a main table that can be edited and saved, and a sub-table whose figures can be added into
 * it. Changes to the main table arrive as signals and set the modified flag, which is asked about
 * before another table is opened or started. Loading or creating a table raises such signals too,
 * so the flag is cleared after those calls, not before. One further flag tells which of the two
 * tables is shown, and views follow both flags through the emitted signals.
 */
#include "maintenance/spreadsheet_document.h"

#include "data/cell_input.h"
#include "data/data_dir.h"
#include "data/session.h"
#include "data/values.h"
#include "platform/file_ops.h"
#include "platform/prompts.h"

#include <QFileInfo>

namespace {

const QString kFilter = QStringLiteral("表格文件(*.grd)");
const QString kSuffix = QStringLiteral("grd");
// Built from kSuffix, which must stay defined above it: constants in one file are initialised in
// the order they are written.
const QString kExtension = QLatin1Char('.') + kSuffix;
const QString kOpenTitle = QStringLiteral("请输入欲打开的表格文件名：");
const QString kSaveTitle = QStringLiteral("请输入欲保存到的表格文件名：");
const QString kSaveAsTitle = QStringLiteral("请输入欲另存到的表格文件名：");
const QString kErrorTitle = QStringLiteral("错误");

// Row heights and column widths in tenths of a millimetre: a metre is more than any sheet needs
// and keeps the pixels of a zoomed view far from overflowing.
constexpr int kMaxSize = 10000;

} // namespace

namespace sheetcolumn {

// The last row receives the total of the rows above it. With 4 rows holding 10, 20, 30 and an old
// total of 60, rows 1 to 3 are added and row 4 becomes 60 again; leaving the last row out is what
// makes repeating the command harmless. A table of one row gets 0.
void sum(GridSource& table, int column)
{
    const int last = table.rowCount();
    if (last < 1 || column < 1 || column > table.columnCount())
        return;
    double total = 0.0;
    for (int row = 1; row < last; ++row)
        total += textToNumber(table.cellText(row, column));
    table.setCellText(last, column, numberText(total));
}

// Cells are matched by position alone: 120 in row 2 and 30 in the sub-table's row 2 give 150. Row
// 1 is left as it is. The result overwrites the main table's cell, so merging the same sub-table
// twice adds its figures twice.
void merge(GridSource& table, const GridSource& sub, int column)
{
    if (column < 1 || column > table.columnCount())
        return;
    for (int row = 2; row <= table.rowCount(); ++row) {
        const double value =
            textToNumber(table.cellText(row, column)) + textToNumber(sub.cellText(row, column));
        table.setCellText(row, column, numberText(value));
    }
}

} // namespace sheetcolumn

SpreadsheetDocument::SpreadsheetDocument(Session& session, QObject* parent)
    : QObject(parent), m_session(session)
{
    for (GridSource* table : {&m_table, &m_sub})
        table->setInputNormalizer(normalizeCellInput);
    // Only the main table is connected; loading a sub-table therefore does not count as a change
    // to be saved.
    connect(&m_table, &GridSource::reset, this, &SpreadsheetDocument::markModified);
    connect(&m_table, &GridSource::cellsChanged, this, &SpreadsheetDocument::markModified);
    connect(&m_table, &GridSource::layoutChanged, this, &SpreadsheetDocument::markModified);
}

// True means that the caller may go on: nothing was changed, the changes were saved, or the
// officer chose to drop them.
bool SpreadsheetDocument::maySetTableAside()
{
    if (!m_modified)
        return true;
    switch (m_session.prompts().askYesNoCancel(QStringLiteral("询问"),
                                               QStringLiteral("文件已经被修改，是否保存？"),
                                               PromptIcon::Question)) {
    // Cancelling the file dialog inside save() also ends up here as false.
    case YesNoCancel::Yes:
        // A table that could not be saved is not given up either.
        return save() == SheetSave::Saved;
    case YesNoCancel::No:
        return true;
    case YesNoCancel::Cancel:
        break;
    }
    return false;
}

bool SpreadsheetDocument::newTable()
{
    if (!maySetTableAside())
        return false;
    m_table.newTable(kBlankRows, kBlankColumns);
    // Without a name the next save() asks for one instead of writing the blank table over the
    // former file.
    m_fileName.clear();
    setModified(false);
    show(false);
    return true;
}

bool SpreadsheetDocument::openTable()
{
    if (!maySetTableAside())
        return false;
    // The dialog starts at the file last used, or in the data directory when there is none.
    const std::optional<QString> path =
        chooseFileToOpen(m_fileName.isEmpty() ? startDirectory() : m_fileName);
    if (!path)
        return false;
    if (!m_table.load(*path)) {
        m_session.prompts().message(kErrorTitle, QStringLiteral("打开文件失败！"),
                                    PromptIcon::Error);
        return false;
    }
    // Name and flag change only after a successful load, so a failed one does not tie the document
    // to the chosen file.
    m_fileName = *path;
    setModified(false);
    show(false);
    return true;
}

bool SpreadsheetDocument::openSubTable()
{
    if (!maySetTableAside())
        return false;
    const std::optional<QString> path =
        chooseFileToOpen(m_subFileName.isEmpty() ? startDirectory() : m_subFileName);
    if (!path)
        return false;
    if (!m_sub.load(*path)) {
        m_session.prompts().message(kErrorTitle, QStringLiteral("打开文件失败！"),
                                    PromptIcon::Error);
        return false;
    }
    // The main table keeps its own file name, so that saving never writes it over the
    // sub-table's file; its unsaved changes (a No to the question) stay marked.
    m_subFileName = *path;
    show(true);
    emit stateChanged();
    return true;
}

SheetSave SpreadsheetDocument::save()
{
    // A table that already has a file is written there without a question.
    if (!m_fileName.isEmpty())
        return writeTo(m_fileName);
    const std::optional<QString> path =
        m_session.prompts().saveFile(kSaveTitle, startDirectory(), kFilter, kSuffix);
    if (!path)
        return SheetSave::Cancelled;
    return writeTo(files::withExtension(*path, kExtension));
}

SheetSave SpreadsheetDocument::saveAs()
{
    const std::optional<QString> path = m_session.prompts().saveFile(
        kSaveAsTitle, m_fileName.isEmpty() ? startDirectory() : m_fileName, kFilter, kSuffix);
    if (!path)
        return SheetSave::Cancelled;
    // After a successful write the new path becomes the document's own, and later saves go there.
    return writeTo(files::withExtension(*path, kExtension));
}

void SpreadsheetDocument::askHeaderRows()
{
    // The answer is limited to 0 up to the table's row count; a cancelled box changes nothing.
    if (const std::optional<int> count = m_session.prompts().inputInt(
            QStringLiteral("表头行数设置"), QStringLiteral("请输入表头行数:"), 0, 0,
            m_table.rowCount()))
        m_table.setHeaderRows(*count);
}

void SpreadsheetDocument::askHeaderColumns()
{
    if (const std::optional<int> count = m_session.prompts().inputInt(
            QStringLiteral("表头列数设置"), QStringLiteral("请输入表头列数:"), 0, 0,
            m_table.columnCount()))
        m_table.setHeaderColumns(*count);
}

void SpreadsheetDocument::askRowHeight(const GridBlock& block)
{
    const std::optional<int> height = m_session.prompts().inputInt(
        QStringLiteral("新行高"), QStringLiteral("请输入新行高（单位0.1毫米）"), 0, -kMaxSize,
        kMaxSize);
    // The box starts at 0 and accepts negative numbers, but only a positive one is applied, so
    // confirming the proposed 0 keeps the heights. The new height goes to the block's rows.
    if (height && *height > 0)
        m_table.setRowHeight(block.row, block.rows, *height);
}

void SpreadsheetDocument::askColumnWidth(const GridBlock& block)
{
    const std::optional<int> width = m_session.prompts().inputInt(
        QStringLiteral("新列宽"), QStringLiteral("请输入新列宽（单位0.1毫米）"), 0, -kMaxSize,
        kMaxSize);
    // As with the row height, 0 and negative widths leave the columns alone.
    if (width && *width > 0)
        m_table.setColumnWidth(block.column, block.columns, *width);
}

bool SpreadsheetDocument::mergeFromSubTable(int column)
{
    // The sub-table's name is set only once its file has loaded, so an empty name means there is
    // nothing to merge.
    if (m_subFileName.isEmpty()) {
        m_session.prompts().message(QString(), QStringLiteral("请先确定欲并入的表格"),
                                    PromptIcon::None);
        return false;
    }
    sheetcolumn::merge(m_table, m_sub, column);
    // Brings the main table back into view, since the sums were written there.
    show(false);
    return true;
}

std::optional<QString> SpreadsheetDocument::chooseFileToOpen(const QString& start)
{
    std::optional<QString> path = m_session.prompts().openFile(kOpenTitle, start, kFilter);
    // A name typed without its extension names the grid file.
    if (path && !QFileInfo::exists(*path))
        path = files::withExtension(*path, kExtension);
    return path;
}

// Both ways of saving end here. A failed write keeps the former name and the modified flag, so the
// changes are still asked about later.
SheetSave SpreadsheetDocument::writeTo(const QString& path)
{
    if (!m_table.save(path)) {
        m_session.prompts().message(kErrorTitle, QStringLiteral("保存文件失败！"),
                                    PromptIcon::Error);
        return SheetSave::Failed;
    }
    m_fileName = path;
    setModified(false);
    return SheetSave::Saved;
}

void SpreadsheetDocument::markModified()
{
    setModified(true);
}

void SpreadsheetDocument::setModified(bool modified)
{
    // Many cell edits in a row emit stateChanged() once, at the first of them.
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit stateChanged();
}

// Asking for the table already shown emits nothing.
void SpreadsheetDocument::show(bool sub)
{
    if (m_showingSub == sub)
        return;
    m_showingSub = sub;
    emit shownTableChanged();
    emit stateChanged();
}

QString SpreadsheetDocument::startDirectory() const
{
    return m_session.dataDir().root();
}
