#pragma once

#include "lists/mortgage_lists.h"
#include "platform/ui/text_printing.h"

class Session;
struct ListHost;

namespace notices {
class NoticePager;
}

// The commands of "&D.资料打印" that write into the main window's large text box, print it, and
// list the mortgage borrowers to chase. All but the printing first refresh the display when the
// ledger is displaced (ListMode 2), and the texts are written for the loan current after that.
// A certificate or a notice of one loan needs the ledger standing on the current loan (see
// current_loan_position.h); otherwise the text box is left empty. None of them moves the current
// loan. FormMode 15717 (the segment calculator's request for the interest it computed) is reset
// once a certificate or notice is composed, so that it names the interest in one notice only.

// "&K.还款证明": the current loan's repayment certificate; the current loan stays, so that a
// posting afterwards acts on the loan the officer saw. Hides "下 一 页".
void writeRepaymentCertificate(Session& session, ListHost& host);

// "&1.一户": two copies of the current loan's collection notice. Under FormMode 15717 (the
// segment interest calculator) the notice asks for the calculator's running total of interest.
void writeNoticeForOneLoan(Session& session, ListHost& host);

// "&2.多户": a new run of notices from the current loan, 20 loans to a page, with "下 一 页"
// shown. The run's place is kept in pager. No notice of a run asks for the calculator's total.
void writeNoticesForManyLoans(Session& session, ListHost& host, notices::NoticePager& pager);

// "下 一 页": the next page of the run in place of the text; the button is hidden once the
// page reaches the last loan. A ledger displaced meanwhile (a list was shown) ends the run with
// a refresh instead.
void writeNextNoticePage(Session& session, ListHost& host, notices::NoticePager& pager);

// "&O.打印开始": prints the whole text of the large text box after the print dialog, every copy
// of a notice and every certificate on a sheet of its own; a machine without a printer gets a
// PDF file in the data directory and the officer is told where.
void printLargeText(Session& session, ListHost& host, const TextPrintSteps& steps = {});

// "&3.逾期未还按揭户", "&4.本月需还按揭户", "&5.下月需还按揭户": the list in the result list
// window; afterwards the ledger stays displaced and searches no longer run within the results.
void runMortgageList(Session& session, ListHost& host, MortgageList list);
