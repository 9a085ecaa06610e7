#pragma once

#include "lists/portfolio_figures.h"
#include "lists/ui/list_host.h"
#include "platform/ui/print_result.h"

#include <QDialog>
#include <array>

class QChartView;
class QLabel;
class QPagedPaintDevice;
class QPushButton;
class Session;

// "贷款结构图": the charts of the book on one page under a heading (the unit name, the title and
// today's date), modal over the main window. Clicking a bar lists its loans in the result list
// window over this one. The page prints through the print dialog (a machine without a printer
// gets a PDF in the data directory), shows in the print preview, and saves as a PDF or a PNG
// picture.
//
// Amounts are drawn in 元 or 万元, chosen for each chart by its largest bar and named on its
// axis; a chart without loans says so in place of its axes.
class PortfolioChartWindow : public QDialog
{
    Q_OBJECT

public:
    // The figures must be of the ledger as it is: the window is modal, so the ledger cannot
    // change under it while it lists the bars' loans by their record numbers.
    PortfolioChartWindow(Session& session, const ListHost& host, portfolio::Figures figures,
                         QWidget* parent = nullptr);

    const portfolio::Figures& figures() const { return m_figures; }
    QWidget* page() const { return m_page; }
    QChartView* chartView(portfolio::ChartKind kind) const { return m_views.at(size_t(kind)); }
    QString heading() const;

    // The loans of one bar in the result list window; a bar without loans lists nothing.
    void listBar(portfolio::ChartKind kind, int series, int category);

    // The page scaled to fit the device's page, one page. Returns the pages drawn.
    int drawPage(QPagedPaintDevice& device) const;

    void printPreview();
    void print(const PrintSteps& steps = {});
    // Ask for a file name through the prompts and write the page there; false when nothing
    // was written (cancelled or failed, the failure told).
    bool saveAsPdf();
    bool saveAsPicture();

private:
    QChartView* makeView(portfolio::ChartKind kind);
    bool writeFile(const QString& path, const QByteArray& bytes);

    Session& m_session;
    ListHost m_host;
    const portfolio::Figures m_figures;
    QWidget* m_page;
    QLabel* m_heading;
    std::array<QChartView*, portfolio::kChartCount> m_views{};
};
