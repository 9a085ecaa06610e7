#pragma once

class GridSource;

// The print grid from which receipts are printed: a loan receipt when a loan is added, a
// repayment receipt when a repayment is posted. A command writes its cells into grid() (every
// cell it does not write keeps what the grid holds, the title rows included) and then calls
// print(). The main window owns the one real printer; tests hand in one that only records.
class ReceiptPrinter
{
public:
    virtual ~ReceiptPrinter() = default;

    virtual GridSource& grid() = 0;
    // Prints the grid directly, without a preview. A machine without a printer gets the grid as
    // a PDF file in the data directory instead, and the officer is told where it went.
    virtual void print() = 0;
};
