/*
 * Edits a rate table in a grid bound to one GridSource: loading, adding, deleting and saving all
 * work on that source, and the grid shows it. Input formats are set on blocks of rows, so they are
 * set again whenever rows may have come in: at construction, after a load and after an append. The
 * columns are fitted on the source's reset and layout signals as well as on show and resize, which
 * keeps the captions above their columns.
 */
#include "interest/ui/rate_table_editor.h"

#include "data/cell_input.h"
#include "data/data_dir.h"
#include "data/session.h"
#include "data/rate_table_name.h"
#include "platform/prompts.h"
#include "platform/ui/grid_view.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDefaultTable = QStringLiteral("利率表1");
const QString kDialogFileName = QStringLiteral("利率表?");
const QString kFilter = QStringLiteral("利率表 (利率表*);;所有文件 (*)");
const QString kNote = QStringLiteral(
    "日期格式为 20080808 新建利率表可以在现有表格上修改,保存时另起文件名为利率表2,利率表3...即可,"
    "您可以设置若干张利率表,供不同类型的贷款执行,比如个体贷款利率表,流动资金利率表,"
    "固定资产贷款利率表,一年期贷款利率表,三年期贷款利率表,等等,"
    "每个贷户根据其贷款的特性选择执行其中之"
    "一,系统即会即时算出应收利息.注意!!!利率表中的执行日期请务必保持由前到后的顺序,"
    "否则不保证计算的准确性.");

constexpr int kBlankRows = 12;
constexpr int kBlankColumns = 4;
// Columns count from 1, like the rows in the calls on the table below.
constexpr int kDateColumn = 1;
constexpr int kRateColumn = 3;
constexpr int kRemarkColumn = 4;

QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

RateTableEditor::RateTableEditor(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session), m_captionStrip(new QWidget(this)),
      m_dateCaption(captionLabel(QStringLiteral("执 行  日  期"), m_captionStrip)),
      m_rateCaption(captionLabel(QStringLiteral(" 月  利  率‰"), m_captionStrip)),
      m_remarkCaption(captionLabel(QStringLiteral("备      注"), m_captionStrip)),
      m_grid(new GridView(this)), m_note(new QLabel(kNote, this)),
      m_open(new QPushButton(QStringLiteral("打开"), this)),
      m_addRow(new QPushButton(QStringLiteral("添加一行"), this)),
      m_deleteRow(new QPushButton(QStringLiteral("删去一行"), this)),
      m_save(new QPushButton(QStringLiteral("保存表格"), this))
{
    setWindowTitle(QStringLiteral("利率调整"));
    setModal(true);
    // The captions are placed by hand in fitColumns, so no layout gives the strip a height; it
    // gets the text's own height plus 6 pixels.
    m_captionStrip->setFixedHeight(m_dateCaption->sizeHint().height() + 6);
    m_note->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_open, m_addRow, m_deleteRow, m_save}) {
        // Push buttons in a QDialog are auto-default from the start, so Enter could otherwise
        // press one of them while the officer is working in the grid.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_captionStrip);
    layout->setSpacing(2);
    layout->addWidget(m_grid, 1);
    layout->addSpacing(6);
    layout->addWidget(m_note);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    resize(560, 480);

    m_table.setInputNormalizer(normalizeCellInput);
    const QString defaultPath = session.dataDir().path(kDefaultTable);
    bool loaded = false;
    // A missing default table and one that fails to load end alike: loaded stays false, the blank
    // table is made and the general window title stays.
    if (QFile::exists(defaultPath))
        loaded = m_table.load(defaultPath);
    if (loaded) {
        setWindowTitle(kDefaultTable);
    } else {
        m_table.newTable(kBlankRows, kBlankColumns);
        m_table.setColumnWidth(kDateColumn, 1, 300);
        m_table.setColumnWidth(2, 1, 60);
        m_table.setColumnWidth(kRateColumn, 1, 250);
        m_table.setColumnWidth(kRemarkColumn, 1, 400);
    }
    applyInputFormats();
    // Qt calls slots in the order they were connected, so binding has to come before the two
    // connections below for the grid to take in a change ahead of fitColumns.
    m_grid->bind(&m_table);
    // After the grid has taken the source's new layout, fit it again.
    connect(&m_table, &GridSource::reset, this, &RateTableEditor::fitColumns);
    connect(&m_table, &GridSource::layoutChanged, this, &RateTableEditor::fitColumns);

    connect(m_open, &QPushButton::clicked, this, &RateTableEditor::openTable);
    connect(m_addRow, &QPushButton::clicked, this, &RateTableEditor::addRow);
    connect(m_deleteRow, &QPushButton::clicked, this, &RateTableEditor::deleteRow);
    connect(m_save, &QPushButton::clicked, this, &RateTableEditor::saveTable);
}

RateTableEditor::~RateTableEditor()
{
    // Members are destroyed before the child widgets, which live until the base class destructor
    // runs. Without this the grid would for a moment be bound to a source that is already gone.
    m_grid->unbind();
}

QList<QLabel*> RateTableEditor::captionLabels() const
{
    return {m_dateCaption, m_rateCaption, m_remarkCaption};
}

void RateTableEditor::openTable()
{
    const std::optional<QString> path =
        m_session.prompts().openFile(QStringLiteral("打开"), dialogStart(), kFilter);
    if (!path)
        return;
    if (!m_table.load(*path))
        return; // the table stays as it was; nothing is said
    // The loaded file may have a different number of rows from the table it replaces, so the
    // formats are laid over its rows anew.
    applyInputFormats();
    setWindowTitle(rateTableName(*path));
}

void RateTableEditor::addRow()
{
    m_table.appendRow();
    // The block set earlier ended at the former last row; setting it again takes in the new one.
    applyInputFormats();
}

void RateTableEditor::deleteRow()
{
    // Rows count from 1, so the row count is also the number of the last row. An empty table is
    // left as it is.
    if (m_table.rowCount() > 0)
        m_table.deleteRows(m_table.rowCount());
}

void RateTableEditor::saveTable()
{
    const std::optional<QString> path =
        m_session.prompts().saveFile(QStringLiteral("保存表格"), dialogStart(), kFilter, QString());
    if (!path)
        return;
    if (!m_table.save(*path)) {
        m_session.prompts().message(titles::Error, QStringLiteral("保存文件失败！"),
                                    PromptIcon::Error);
        return;
    }
    accept();
}

void RateTableEditor::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

void RateTableEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitColumns();
}

void RateTableEditor::applyInputFormats()
{
    const int rows = m_table.rowCount();
    // An empty table has no row 1 for the blocks below to start at. With 12 rows they cover rows 1
    // to 12, one column wide.
    if (rows < 1)
        return;
    m_table.setInputFormat(GridBlock{1, kDateColumn, rows, 1}, CellFormat::DateTime);
    m_table.setInputFormat(GridBlock{1, kRateColumn, rows, 1}, CellFormat::Float);
}

void RateTableEditor::fitColumns()
{
    // The layout may not have given the grid its size yet.
    if (QLayout* own = layout())
        own->activate();
    m_grid->fitWidth();
    const QList<QPair<QLabel*, int>> captions = {{m_dateCaption, kDateColumn},
                                                 {m_rateCaption, kRateColumn},
                                                 {m_remarkCaption, kRemarkColumn}};
    for (const auto& [label, column] : captions) {
        // A loaded file may have fewer than four columns. A caption without its column is hidden,
        // and shown again once a table with that column is fitted.
        const bool shown = column <= m_table.columnCount();
        label->setVisible(shown);
        if (!shown)
            continue;
        // Grid and strip are siblings, and mapTo and mapFrom accept only an ancestor, so the
        // column's left edge goes from the grid to the dialog and from there into the strip.
        const QPoint left = m_grid->mapTo(this, QPoint(m_grid->columnX(column), 0));
        const int x = m_captionStrip->mapFrom(this, left).x();
        label->setGeometry(x, 0, m_grid->columnPixelWidth(column), m_captionStrip->height());
    }
}

QString RateTableEditor::dialogStart() const
{
    return QDir(m_session.dataDir().root()).filePath(kDialogFileName);
}
