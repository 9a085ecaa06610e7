#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class RecordStore;
class Session;

// Collection notices and repayment certificates: plain texts composed for the main window's
// large text box, where the officer reads, edits and prints them. Lines end with CR LF and their
// leading spaces are counted exactly, so that the printout lines up on the institution's paper.
namespace notices {

// The FormMode under which the segment interest calculator asks for a notice: the request then
// names the interest to bring.
constexpr int kCalculatorFormMode = 15717;

// What a notice or a certificate says about one loan. Dates are written as date texts
// ("2012年3月5日", no time) and the balance as a number text.
struct NoticeValues
{
    QString name;
    QDateTime loanDate;
    QDateTime dueDate;
    double balance = 0.0;
    // Interest is settled up to this day: 止, or 借 for a loan whose interest was never settled.
    QDateTime interestDate;
    QString history; // the repayment history 备, as stored
    QString unitName;
    QDate today;
    // The calculator's running interest total in yuan: with it the request asks the borrower to
    // bring that interest, rounded to 2 decimals.
    std::optional<double> requestTotal;
};

// The loan's part of the values (name, dates, balance, interest date, history) from the current
// record of the ledger; the other members are left as they are.
void readLoanValues(const RecordStore& store, NoticeValues& values);

// All values for the current ledger record: the loan's, the session's unit name, today from its
// clock, and the running total of the segment calculator when FormMode is 15717.
NoticeValues noticeValues(const Session& session);

// One collection notice, 30 lines; the last (today's date) has no line break, so that the next
// copy's leading breaks end it.
QString noticeText(const NoticeValues& values);

// The notice twice in a row: every loan gets two copies.
QString noticeCopies(const NoticeValues& values);

// The repayment certificate with its heading, as the text box holds it; the history is quoted
// verbatim, line breaks included.
QString certificateText(const NoticeValues& values);

// Notices for a run of loans, twenty loans to a page, from the current loan to the end of the
// ledger. Records without a name (the header record) get no notice. The pager only remembers
// where the run stands; the store's position is left after the last record read.
class NoticePager
{
public:
    static constexpr int kLoansPerPage = 20;

    // Starts a new run at the given record and returns its first page: two notices for each of
    // up to 20 loans. common gives the unit name and today; its loan values are ignored.
    QString firstPage(RecordStore& store, int record, const NoticeValues& common);
    // The next page of the run: the loans after the last one shown. Empty when none is left.
    QString nextPage(RecordStore& store, const NoticeValues& common);
    // Loans follow the last one shown.
    bool hasMore() const { return m_more; }

private:
    QString page(RecordStore& store, const NoticeValues& common);

    int m_next = 0; // the record the next page starts from
    bool m_more = false;
};

} // namespace notices
