#include "app/ui/print_grid.h"

#include "data/session.h"
#include "platform/prompts.h"
#include "platform/ui/grid_view.h"

#include <QDir>

namespace {

constexpr int kRows = 6;
constexpr int kColumns = 6;

} // namespace

PrintGrid::PrintGrid(Session& session, QWidget* parent)
    : m_session(session), m_view(new GridView(parent))
{
    // Row 1 carries the date in column 3 and row 2 the title across the receipt; rows 3 to 6
    // are pairs of caption and value.
    m_source.newTable(kRows, kColumns);
    m_source.setColumnWidth(1, kColumns, 300);
    m_source.setRowHeight(1, kRows, 80);
    const GridBlock title{2, 1, 1, kColumns};
    m_source.merge(title);
    m_source.setCellText(2, 1, QStringLiteral("凭        证"));
    m_source.setAlignment(title, 5);
    m_view->hide();
    m_view->bind(&m_source);
}

PrintGrid::~PrintGrid()
{
    m_view->unbind();
}

void PrintGrid::print()
{
    const GridPrintResult result = m_view->print(m_session.dataDir().root());
    switch (result.outcome) {
    case GridPrintResult::Outcome::Printed:
        break;
    case GridPrintResult::Outcome::SavedAsPdf:
        m_session.prompts().message(titles::Notice,
                                    QStringLiteral("本机没有打印机，凭证已存为文件：\n%1")
                                        .arg(QDir::toNativeSeparators(result.pdfPath)),
                                    PromptIcon::Information);
        break;
    case GridPrintResult::Outcome::Failed:
        m_session.prompts().message(
            titles::Error, QStringLiteral("凭证打印失败：%1").arg(result.error), PromptIcon::Error);
        break;
    }
}
