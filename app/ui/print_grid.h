#pragma once

#include "platform/grid_source.h"
#include "platform/receipt_printer.h"

class GridView;
class Session;
class QWidget;

// The main window's print grid: a small table laid out as a receipt, from which the loan receipt
// and the repayment receipt are printed. The commands write the receipt's cells; the title and
// the layout stay. The view is never shown: printing goes straight to the default printer.
class PrintGrid : public ReceiptPrinter
{
public:
    PrintGrid(Session& session, QWidget* parent);
    ~PrintGrid() override;

    GridSource& grid() override { return m_source; }
    // A machine without a printer gets a PDF file in the data directory, and the officer is
    // told its path; a failed print is reported too.
    void print() override;

    GridView& view() const { return *m_view; }

private:
    Session& m_session;
    GridSource m_source;
    GridView* m_view;
};
