/*
 * Composes collection notices and repayment certificates as fixed-layout text. Loan values come
 * from the store's current record, so the store has to stand on the loan before they are read; the
 * composing functions then work from the values alone. The pager walks the records, refills the
 * loan part of one set of values for each named loan and appends its two copies. firstPage sets
 * the record that nextPage goes on from, so it has to come first.
 */
#include "lists/notices.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "platform/clock.h"

#include <algorithm>

namespace notices {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

QString breaks(int count)
{
    return kLineBreak.repeated(count);
}

QString spaces(int count)
{
    return QString(count, QLatin1Char(' '));
}

// The first record from `record` on that has a name, or one past the last record.
int nextNamed(RecordStore& store, int record)
{
    const int count = store.recordCount();
    // The bound is tested before the move, and the move comes before the name is read, as text()
    // reads the record the store stands on.
    while (record <= count && store.goTo(record) && store.text(ledger::名).isEmpty())
        ++record;
    // Caps a start far beyond the end: with 5 records, 9 becomes 6, which callers recognise as
    // greater than recordCount.
    return std::min(record, count + 1);
}

} // namespace

void readLoanValues(const RecordStore& store, NoticeValues& values)
{
    values.name = store.text(ledger::名);
    values.loanDate = store.dateTime(ledger::借);
    values.dueDate = store.dateTime(ledger::到);
    values.balance = store.number(ledger::金);
    const QDateTime settledTo = store.dateTime(ledger::止);
    values.interestDate = isNoDate(settledTo) ? values.loanDate : settledTo;
    values.history = store.text(ledger::备);
}

NoticeValues noticeValues(const Session& session)
{
    NoticeValues values;
    readLoanValues(session.store(), values);
    values.unitName = session.unitName;
    values.today = session.clock().today();
    // Left unset under any other FormMode; whether it is set, not its amount, decides the wording
    // in noticeText.
    if (session.FormMode == kCalculatorFormMode)
        values.requestTotal = session.handOver.segmentInterest;
    return values;
}

QString noticeText(const NoticeValues& v)
{
    QString text = breaks(8);
    text += spaces(17) + QStringLiteral("催收通知书") + kLineBreak;
    text += spaces(33) + QStringLiteral("催字(     )号") + breaks(3);
    text += spaces(8) + v.name + QStringLiteral("同志：") + kLineBreak;
    text += QStringLiteral("    您自") + dateOnlyText(v.loanDate) +
            QStringLiteral("在我单位借款一笔，合同号：") + kLineBreak;
    text += QStringLiteral("    已于") + dateOnlyText(v.dueDate) +
            QStringLiteral("到期, 尚欠本金") + numberText(v.balance) + QStringLiteral("元.利息已") +
            kLineBreak;
    text += QStringLiteral("    结至") + dateOnlyText(v.interestDate) + QStringLiteral(".");
    if (v.requestTotal) {
        text += QStringLiteral("请抓紧时间并准备") + numberText(roundTo(*v.requestTotal, 2)) +
                QStringLiteral("元利息") + kLineBreak;
        text += QStringLiteral("    前来办理还款手续。") + kLineBreak;
    } else {
        text += QStringLiteral("请抓紧时间前来办理还款手") + kLineBreak;
        text += QStringLiteral("    续。") + kLineBreak;
    }
    text += spaces(8) + QStringLiteral("我们期待着和您的再一次合作并欢迎您办理") + kLineBreak;
    text += QStringLiteral("    其它业务") + breaks(5);
    text += spaces(5) + QStringLiteral("送达：") + breaks(5);
    text += spaces(32) + v.unitName + kLineBreak;
    text += spaces(35) + dateText(v.today);
    return text;
}

QString noticeCopies(const NoticeValues& values)
{
    // The second copy's first break only ends the date line of the first, so the pair has 59
    // lines, not 60.
    return noticeText(values).repeated(2);
}

QString certificateText(const NoticeValues& v)
{
    QString text = breaks(3) + spaces(20) + QStringLiteral("还款证明");
    text += breaks(4);
    text += spaces(7) + v.name + QStringLiteral("同志：您在我单位借款") + v.history + kLineBreak;
    text += QStringLiteral("    目前尚欠本金") + numberText(v.balance) +
            QStringLiteral("元,利息结至") + dateOnlyText(v.interestDate) + breaks(2);
    text += spaces(7) + QStringLiteral("特此证明") + breaks(7);
    text += spaces(29) + dateText(v.today);
    return text;
}

QString NoticePager::firstPage(RecordStore& store, int record, const NoticeValues& common)
{
    m_next = std::max(record, ledger::kHeaderRecord);
    return page(store, common);
}

QString NoticePager::nextPage(RecordStore& store, const NoticeValues& common)
{
    return page(store, common);
}

QString NoticePager::page(RecordStore& store, const NoticeValues& common)
{
    NoticeValues values = common;
    // The calculator's total belongs to one loan; kept here, it would be asked of every borrower
    // on the page.
    values.requestTotal.reset();
    QString text;
    int record = nextNamed(store, m_next);
    for (int shown = 0; shown < kLoansPerPage && record <= store.recordCount(); ++shown) {
        store.goTo(record);
        readLoanValues(store, values);
        text += noticeCopies(values);
        // Looks ahead to the next loan with a name, so that nameless records at the end do not
        // promise another page. With 45 named loans the pages hold 20, 20 and 5, and m_more is
        // false after the third.
        record = nextNamed(store, record + 1);
    }
    m_next = record;
    m_more = record <= store.recordCount();
    return text;
}

} // namespace notices
