#pragma once

class Session;
struct ListHost;

// "贷款结构图": refreshes a displaced ledger, reads the figures of the book (a long command: it
// shows its progress and may be cancelled) and opens the window of charts over the main window.
void showPortfolioCharts(Session& session, ListHost& host);
