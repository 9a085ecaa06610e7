#include "app/ui/print_grid.h"

#include "data/session.h"
#include "platform/prompts.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/print_result.h"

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
    reportPrintResult(m_session.prompts(), m_view->print(m_session.dataDir().root()),
                      QStringLiteral("凭证"));
}
