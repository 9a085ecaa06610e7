#include "lists/ui/result_list_window.h"

#include "data/data_dir.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "lists/item_search.h"
#include "lists/list_grid.h"
#include "lists/list_table.h"
#include "lists/spreadsheet_export.h"
#include "lists/ui/list_host.h"
#include "platform/file_ops.h"
#include "platform/prompts.h"
#include "platform/ui/geometry_keeper.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/proportional_layout.h"
#include "platform/window_geometry.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFile>
#include <QHelpEvent>
#include <QPushButton>
#include <QToolTip>

namespace {

// The window as designed; the proportional layout scales it to the remembered size.
constexpr int kWidth = 795;
constexpr int kHeight = 539;
constexpr int kButtonTop = 484;
constexpr int kButtonWidth = 170;
constexpr int kButtonHeight = 40;

// Shows the selection's sum over the grid in the tooltip font "宋体" 18, whatever part of the
// grid (frozen or scrolling) the mouse is over.
class SumTipFilter : public QObject
{
public:
    using QObject::QObject;
    QString text;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("<span style=\"font-family:'宋体'; "
                                              "font-size:18pt; white-space:pre\">%1</span>")
                                   .arg(text.toHtmlEscaped()),
                               qobject_cast<QWidget*>(watched));
        return true;
    }
};

} // namespace

ResultListWindow::ResultListWindow(Session& session, ListHost& host, QWidget* parent)
    : QDialog(parent), m_session(session), m_host(host)
{
    resize(kWidth, kHeight);
    m_grid = new GridView(this);
    m_grid->setGeometry(5, 4, 784, 472);

    const auto button = [this](const QString& text, int index) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        b->setGeometry(22 + index * 195, kButtonTop, kButtonWidth, kButtonHeight);
        return b;
    };
    m_search = button(QStringLiteral("在结果中查"), 0);
    m_preview = button(QStringLiteral("打印预览"), 1);
    m_save = button(QStringLiteral("保存此表格"), 2);
    m_export = button(QStringLiteral("转为Excel表"), 3);
    // The search reads the standard columns, which a list of chosen columns may lack.
    m_search->setEnabled(session.FormMode != listgrid::kCustomColumns);

    m_layout = new ProportionalLayout(this);
    m_layout->capture(this);
    m_geometry = new GeometryKeeper(this, session.dataDir().path(filenames::WindowGeometry),
                                    windows::resultList(), /*skipWhenMinimised=*/false, this);
    m_geometry->restore();

    QString error;
    const bool built = listgrid::build(session, m_table, &error);
    m_grid->bind(&m_table);
    setWindowTitle(session.unitName.isEmpty() ? QStringLiteral("Taliborn")
                                              : session.unitName + QStringLiteral("Taliborn"));
    if (!built)
        session.prompts().message(titles::Error, error, PromptIcon::Error);

    auto* tips = new SumTipFilter(this);
    for (QAbstractItemView* view : m_grid->findChildren<QAbstractItemView*>())
        view->viewport()->installEventFilter(tips);
    connect(m_grid, &GridView::selectionChanged, this, [this, tips] {
        selectionChanged();
        tips->text = m_grid->toolTip();
    });
    connect(m_grid, &GridView::leftMousePressed, this, &ResultListWindow::leftPressed);
    connect(m_search, &QPushButton::clicked, this, &ResultListWindow::searchWithinResults);
    connect(m_preview, &QPushButton::clicked, this, &ResultListWindow::printPreview);
    connect(m_save, &QPushButton::clicked, this, &ResultListWindow::saveGrid);
    connect(m_export, &QPushButton::clicked, this, &ResultListWindow::exportSpreadsheet);
}

ResultListWindow::~ResultListWindow()
{
    finish();
}

void ResultListWindow::selectionChanged()
{
    m_cursorRow = m_grid->cursorRow();
    const int column = m_grid->cursorColumn();
    if (m_cursorRow < 1 || column < 1) {
        m_grid->setToolTip(QString());
        return;
    }
    if (m_grid->selectedRows() == 1 && m_grid->selectedColumns() == 1) {
        m_grid->setToolTip(m_table.cellText(m_cursorRow, column));
        return;
    }
    double sum = 0.0;
    const int last = m_cursorRow + m_grid->selectedRows() - 1;
    for (int row = m_cursorRow; row <= last; ++row)
        sum += textToNumber(m_table.cellText(row, column));
    m_grid->setToolTip(numberText(sum));
}

void ResultListWindow::leftPressed()
{
    // The click itself then makes the pressed cell the only one selected. Selecting row 1,
    // column 1 first, as the window once did, would scroll a long list to its top under the
    // mouse, so that the click lands on another loan.
    m_cursorRow = m_grid->cursorRow();
}

void ResultListWindow::printPreview()
{
    m_grid->printPreview();
}

void ResultListWindow::saveGrid()
{
    QString file = m_session.listGridFile;
    if (file.isEmpty()) {
        const std::optional<QString> chosen = m_session.prompts().saveFile(
            QStringLiteral("请输入欲保存到的表格文件名："), m_session.dataDir().root(),
            QStringLiteral("表格文件(*.grd)"), QStringLiteral("grd"));
        if (!chosen)
            return;
        file = files::withExtension(*chosen, QStringLiteral(".grd"));
    }
    if (m_table.save(file))
        m_session.listGridFile = file;
    else
        m_session.prompts().message(QStringLiteral("错误"), QStringLiteral("保存文件失败！"),
                                    PromptIcon::Error);
    close();
}

void ResultListWindow::exportSpreadsheet()
{
    // The export renames the list table's fields, which the grid's open read would hold off.
    m_table.releaseRows();
    // The officer's files go where the program keeps its own, whatever folder it was started in.
    spreadsheet::exportList(m_session, m_session.dataDir().root());
}

void ResultListWindow::searchWithinResults()
{
    QString error;
    if (!itemsearch::startWithinResults(m_session, &error)) {
        m_session.prompts().message(titles::Error, error, PromptIcon::Error);
        return;
    }
    close();
    // The form opens while the command that showed this list is still running, so that what
    // the command does after its list (a sort ends searching within results) comes after the
    // search.
    if (m_host.openSearchForm)
        m_host.openSearchForm();
}

void ResultListWindow::done(int result)
{
    finish();
    QDialog::done(result);
}

void ResultListWindow::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_host.setLargeTextVisible)
        m_host.setLargeTextVisible(true);
    m_grid->unbind();
    // The grid reads its rows from the list table: it lets go of the file before it is deleted.
    m_table.releaseRows();
    m_table.newTable(0, 0);
    RecordStore& store = m_session.store();
    store.close(listtable::kAlias);
    QFile::remove(listtable::path(m_session));
    QFile::remove(m_session.dataDir().path(filenames::ListTableMemo));
    m_session.ListMode = 2;
}
