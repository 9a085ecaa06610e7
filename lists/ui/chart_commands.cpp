/*
 * Reads the figures of the book as one step of long work and hands them to a modal chart window,
 * unless the reading was cancelled or failed.
 */
#include "lists/ui/chart_commands.h"

#include "data/long_work.h"
#include "data/session.h"
#include "lists/portfolio_figures.h"
#include "lists/ui/list_commands.h"
#include "lists/ui/list_host.h"
#include "lists/ui/portfolio_chart_window.h"
#include "platform/prompts.h"

void showPortfolioCharts(Session& session, ListHost& host)
{
    refreshWhenDisplaced(session, host);
    LongWork work(session, portfolio::kCaption, 1);
    portfolio::Figures figures;
    QString error;
    const bool read = portfolio::readFigures(session, &figures, &error);
    // Asked before the read's result, so a cancelled reading is not reported as an error.
    if (work.cancelled())
        return work.tellCancelled();
    if (!read) {
        work.end();
        session.prompts().message(titles::Error, error, PromptIcon::Error);
        return;
    }
    PortfolioChartWindow window(session, host, std::move(figures), host.owner);
    work.finish();
    window.exec();
}
