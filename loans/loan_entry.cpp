/*
 * Turns the store's current record into the texts the loan form shows, roughly the reverse of the
 * conversions made when a loan is stored; it neither moves the store nor writes to it.
 */
#include "loans/loan_entry.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/values.h"

LoanEntry loanEntryOf(const RecordStore& store)
{
    using namespace ledger;
    LoanEntry entry;
    entry.name = store.text(名);
    entry.address = store.text(址);
    entry.amount = numberText(store.number(金));
    entry.loanDate = dateToText(store.dateTime(借));
    entry.dueDate = dateToText(store.dateTime(到));
    entry.limitationDate = dateToText(store.dateTime(时));
    entry.account = intText(store.integer(科));
    entry.fiveClass = store.text(类);
    entry.method = store.text(式);
    entry.guaranteeDate = dateToText(store.dateTime(保));
    entry.manager = store.text(管);
    entry.settledTo = dateToText(store.dateTime(止));
    entry.remarks = store.text(备2);
    entry.extensionDate = dateToText(store.dateTime(展期));
    entry.industry = store.text(行);
    entry.kind = store.text(种);
    entry.nature = store.text(性);
    entry.assets = store.text(产);
    entry.idNumber = store.text(身号);
    entry.purpose = store.text(用途);
    entry.phone = store.text(电话);
    // Narrowed to float because the rate is stored from a float.
    entry.rate = floatText(float(store.number(利率)));
    entry.fourClass = store.text(旧类);
    entry.rateTable = store.text(sjy);
    // mortgage and repaymentMethod are still empty here. modifyLoan writes neither, but
    // newLoanValues would store such an entry with "否" for 按揭.
    return entry;
}
