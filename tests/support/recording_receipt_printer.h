#pragma once

#include "platform/grid_source.h"
#include "platform/receipt_printer.h"

// A print grid that prints nothing: it keeps the cells written and counts the prints.
class RecordingReceiptPrinter : public ReceiptPrinter
{
public:
    RecordingReceiptPrinter() { m_grid.newTable(6, 6); }

    GridSource& grid() override { return m_grid; }
    void print() override { ++prints; }

    QString cell(int row, int column) const { return m_grid.cellText(row, column); }

    int prints = 0;

private:
    GridSource m_grid;
};
