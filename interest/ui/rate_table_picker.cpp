/*
 * Shows a loan's rate table in a small tool window and reports a date and a rate when the grid's
 * cursor reaches a date. The constructor loads the table, cuts it down to the rows in use and
 * appends today's row, all before the grid is bound. From then on currentCellChanged turns cursor
 * moves into the picked signal.
 */
#include "interest/ui/rate_table_picker.h"

#include "data/session.h"
#include "data/values.h"
#include "interest/rate_table.h"
#include "platform/clock.h"
#include "platform/ui/grid_view.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kDateColumn = 1;
constexpr int kRateColumn = 3;
constexpr int kColumns = 4;
constexpr int kHeight = 240;

} // namespace

RateTablePicker::RateTablePicker(Session& session, const QString& tableName,
                                 const QString& ownRateText, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_ownRateText(ownRateText),
      m_note(new QLabel(
          QStringLiteral("用鼠标点执行日期栏，可以自动填写结止日，并自动选择执行利率"), this)),
      m_grid(new GridView(this))
{
    setModal(false);
    // The window is deleted once closed, so whoever opened it must not keep using its pointer
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    m_note->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_note);
    layout->addWidget(m_grid, 1);

    const QString path = rateTablePath(session.dataDir().root(), tableName);
    // Kept apart from the result of loading: a missing file gives an empty table without a word,
    // while one that is there but fails to load also changes the note.
    const bool exists = !path.isEmpty() && QFileInfo(path).isFile();
    if (exists && m_table.load(path)) {
        setWindowTitle(tableName);
    } else {
        m_table.newTable(0, kColumns);
        if (exists)
            m_note->setText(damagedRateTableText(tableName));
    }
    // Rows after the first one without a date or a rate are not part of the table for anyone.
    const int used = int(rateTableFromGrid(m_table).rows.size());
    // With 5 rows of which 3 are used, this is deleteRows(4, 2).
    if (m_table.rowCount() > used)
        m_table.deleteRows(used + 1, m_table.rowCount() - used);
    // A narrow file is widened on the right so that the rate column can be read later: with 1
    // column, 2 are inserted from column 2 on.
    if (m_table.columnCount() < kRateColumn)
        m_table.insertColumns(m_table.columnCount() + 1, kRateColumn - m_table.columnCount());
    m_table.appendRow();
    m_table.setCellText(m_table.rowCount(), kDateColumn, dateText(session.clock().today()));

    m_grid->bind(&m_table);
    m_grid->setCaptions({QStringLiteral("执  行  日  期"), QString(), QStringLiteral("月  利  率‰"),
                         QStringLiteral("备        注")});
    // The cursor starts off the date column and before the connection is made, so opening picks
    // nothing and a first move onto row 1's date still counts as a change.
    m_grid->setCursor(1, 2);
    connect(m_grid->tableView()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &RateTablePicker::currentCellChanged);
    resize(width(), kHeight);
}

RateTablePicker::~RateTablePicker()
{
    m_grid->unbind();
}

void RateTablePicker::placeUnder(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    resize(int(0.8 * window->width()), height());
    // QRect::bottom() is one less than top plus height, hence the sum.
    move(frame.left(), frame.top() + frame.height());
}

void RateTablePicker::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_grid->fitWidth();
}

void RateTablePicker::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_grid->fitWidth();
}

void RateTablePicker::currentCellChanged()
{
    const int row = m_grid->cursorRow();
    if (m_grid->cursorColumn() != kDateColumn || row < 1)
        return;
    const QString dateCell = m_table.cellText(row, kDateColumn);
    if (dateCell.isEmpty())
        return;
    // With two table rows, today's date stands on row 3 and takes the rate of row 2; with an empty
    // table it stands on row 1 and takes the loan's own rate.
    const QString rate = row == 1 ? m_ownRateText : m_table.cellText(row - 1, kRateColumn);
    emit picked(textToDate(dateCell).date(), rate);
}
