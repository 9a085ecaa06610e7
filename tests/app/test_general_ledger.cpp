/*
 * Checks the general ledger summary, from the figures computed over a small ledger to the text,
 * the sorted summary table and the window that shows them. SmallLedger adds four records to an
 * empty ledger, and the tests work out by hand what readSummary must make of them: totals, classes
 * and one row per subject. summaryText turns the totals into the report, while openGeneralLedger
 * also writes the summary table and leaves it as the current one. The last two tests drive the
 * same command through the main window's menu, so they first close the tables that the fixture
 * opened.
 */
#include "app/general_ledger.h"
#include "app/ui/main_controls.h"
#include "app/ui/main_menu.h"
#include "app/ui/main_window.h"
#include "app/ui/name_box.h"
#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/long_work.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "tests/support/empty_ledger.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>
#include <memory>

using generalledger::SubjectRow;
using generalledger::Tally;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Now is 5 March 2012. In record order:
// 2 王五: subject 301002, granted this year and repaid 300 in January and 500 in February,
// five-level
//   class empty;
// 3 张三: subject 123001, granted this year, interest collected;
// 4 a record without name, which counts in no balance and no subject;
// 5 李四: subject 123001 too, granted last year and repaid this year.
struct SmallLedger : EmptyLedger
{
    // The loans go in out of account order, 301002000003 ahead of 123001000001, so a sorted result
    // can be told from one that merely keeps the ledger's order.
    SmallLedger()
    {
        addLoan({{ledger::名, QStringLiteral("王五")},
                 {ledger::科, qint64(301002000003)},
                 {ledger::金, 2500.5},
                 {ledger::借, naiveTime(2012, 2, 1)},
                 {ledger::b, 800.0},
                 {ledger::b2, 500.0},
                 {ledger::还时, naiveTime(2012, 2, 15, 10)},
                 {ledger::旧类, QStringLiteral("正常")}});
        addLoan({{ledger::名, QStringLiteral("张三")},
                 {ledger::科, qint64(123001000001)},
                 {ledger::金, 1234567.5},
                 {ledger::借, naiveTime(2012, 1, 10)},
                 {ledger::x, 150.0},
                 {ledger::类, QStringLiteral("正常")},
                 {ledger::旧类, QStringLiteral("正常")}});
        // With neither name nor amount, this record has to drop out of the counts, the subject
        // rows and the summary table; its account 5000000 would otherwise form a subject 5.
        addLoan({{ledger::科, qint64(5000000)}});
        addLoan({{ledger::名, QStringLiteral("李四")},
                 {ledger::科, qint64(123001000002)},
                 {ledger::金, 5000.0},
                 {ledger::借, naiveTime(2011, 6, 1)},
                 {ledger::b, 3000.0},
                 {ledger::b2, 1000.0},
                 {ledger::还时, naiveTime(2012, 2, 20, 11)},
                 {ledger::类, QStringLiteral("关注")},
                 {ledger::旧类, QStringLiteral("逾期")}});
    }
};

// QCOMPARE and QVERIFY2 return from this helper but not from the test that called it, so a
// mismatch is recorded and the caller's later lines still run. Amounts are sums of doubles, hence
// the small tolerance instead of equality.
void compareTally(const Tally& actual, double amount, int count)
{
    QCOMPARE(actual.count, count);
    QVERIFY2(qAbs(actual.amount - amount) < 1e-7,
             qPrintable(QStringLiteral("%1 instead of %2").arg(actual.amount).arg(amount)));
}

// Takes the tallies in the order balance, lending, collections; an empty pair of braces stands for
// no amount and no loan.
void compareRow(const SubjectRow& row, qint64 subject, const Tally& balance, const Tally& granted,
                const Tally& collected)
{
    QCOMPARE(row.subject, subject);
    compareTally(row.balance, balance.amount, balance.count);
    compareTally(row.granted, granted.amount, granted.count);
    compareTally(row.collected, collected.amount, collected.count);
}

// The summary table's 科 and 名, record by record.
QVector<QPair<qint64, QString>> summaryTable(RecordStore& store)
{
    // The walk moves the store's own position and ends on the last record, so a caller that checks
    // the current record must do so first.
    QVector<QPair<qint64, QString>> records;
    for (int record = 1; record <= store.recordCount(); ++record) {
        store.goTo(record);
        records.push_back({store.integer(ledger::科), store.text(ledger::名)});
    }
    return records;
}

} // namespace

class TestGeneralLedger : public QObject
{
    Q_OBJECT

private slots:
    void totalsFollowTheRecords()
    {
        SmallLedger f;
        const generalledger::Totals totals = generalledger::readSummary(f.session).totals;
        // 1,234,567.5 of 张三, 2,500.5 of 王五 and 5,000 of 李四 make 1,242,068.
        compareTally(totals.balance, 1242068.0, 3);
        // Lending is the amount still owed plus what came back during the year, so 王五's 800 is
        // added to his 2,500.5. 李四's loan dates from 2011 and is left out, which leaves two loans.
        compareTally(totals.granted, 1234567.5 + 2500.5 + 800.0, 2);
        // 800 from 王五 and 3,000 from 李四: the year's figures, not the 500 and 1,000 stored beside
        // them.
        compareTally(totals.principalCollected, 3800.0, 2);
        compareTally(totals.interestCollected, 150.0, 1);
        // 正常, 逾期, 呆滞, 呆账
        compareTally(totals.fourLevel[0], 1234567.5 + 2500.5, 2);
        // 李四 is 逾期 in the four-level scheme yet 关注 in the five-level one below, which shows that
        // the two schemes are read from separate fields.
        compareTally(totals.fourLevel[1], 5000.0, 1);
        compareTally(totals.fourLevel[2], 0.0, 0);
        compareTally(totals.fourLevel[3], 0.0, 0);
        // 正常, 关注, 次级, 可疑, 损失: 王五 without a class is in none of them.
        compareTally(totals.fiveLevel[0], 1234567.5, 1);
        // The five-level classes sum to 1,239,567.5, which is 2,500.5 short of the balance because
        // 王五 has no class there.
        compareTally(totals.fiveLevel[1], 5000.0, 1);
        for (std::size_t i = 2; i < 5; ++i)
            compareTally(totals.fiveLevel[i], 0.0, 0);
    }

    void subjectRowsGroupAccountsBySubject()
    {
        SmallLedger f;
        const generalledger::Summary summary = generalledger::readSummary(f.session);
        // A subject is the account number without its last six digits: 123001000001 and
        // 123001000002 share subject 123001, and 301002000003 falls under 301002. Rows come in
        // ascending subject order, although 王五 of 301002 is the first loan in the ledger. The
        // reference points into summary, which therefore has to outlive it.
        const QVector<SubjectRow>& rows = summary.subjects;
        QCOMPARE(rows.size(), 2);
        // 李四, granted last year, counts in the collections of his subject but not its lending;
        // his whole year's principal, not only that of the month of his last repayment.
        compareRow(rows[0], 123001, {1239567.5, 2}, {1234567.5, 1}, {3000.0, 1});
        // Granted this year and repaid in two months: the year's repayments are added back to
        // the lending.
        compareRow(rows[1], 301002, {2500.5, 1}, {3300.5, 1}, {800.0, 1});
        // Every loan with an amount is named here, so the rows add up to the text's figures.
        const generalledger::Totals& totals = summary.totals;
        // On the lending side 1 + 1 loans and 1,234,567.5 + 3,300.5 = 1,237,868; on the
        // collections side 1 + 1 loans and 3,000 + 800 = 3,800.
        QCOMPARE(rows[0].granted.count + rows[1].granted.count, totals.granted.count);
        QVERIFY(
            nearlyEqual(rows[0].granted.amount + rows[1].granted.amount, totals.granted.amount));
        QCOMPARE(rows[0].collected.count + rows[1].collected.count,
                 totals.principalCollected.count);
        QVERIFY(nearlyEqual(rows[0].collected.amount + rows[1].collected.amount,
                            totals.principalCollected.amount));
    }

    void subjectsAboveTheClosingAccountKeepTheirRows()
    {
        // Grouping must hold for accounts longer than the twelve digits of SmallLedger. Neither
        // loan has a grant date or a repayment, so the rows carry a balance and two empty tallies.
        EmptyLedger f;
        f.addLoan({{ledger::名, QStringLiteral("甲")},
                   {ledger::科, qint64(9999999000001)},
                   {ledger::金, 100.0}});
        // With 19 digits this account still fits a qint64. Dropping six of them leaves
        // 1234567890123, which is too large for a 32-bit subject.
        f.addLoan({{ledger::名, QStringLiteral("乙")},
                   {ledger::科, qint64(1234567890123456789)},
                   {ledger::金, 200.0}});
        const QVector<SubjectRow> rows = generalledger::readSummary(f.session).subjects;
        QCOMPARE(rows.size(), 2);
        compareRow(rows[0], 9999999, {100.0, 1}, {}, {});
        compareRow(rows[1], 1234567890123, {200.0, 1}, {}, {});
    }

    void textIsLaidOutLineByLine()
    {
        SmallLedger f;
        // The exact spacing is pinned, and it differs between the parts: the balance line has a
        // blank before 元 and trailing blanks after 笔, the class lines put three blanks before the
        // count and the year's lines two. Amounts get thousands separators and show a decimal
        // where they have one, as 1,234,567.5 against 5,000.
        const QString expected =
            kCrLf + QStringLiteral("贷款余额合计为: 1,242,068 元   3笔      ") + kCrLf + kCrLf +
            kCrLf + QStringLiteral("其中四级分类:") + kCrLf +
            QStringLiteral("正常: 1,237,068元   2笔") + kCrLf +
            QStringLiteral("逾期: 5,000元   1笔") + kCrLf + QStringLiteral("呆滞: 0元   0笔") +
            kCrLf + QStringLiteral("呆账: 0元   0笔") + kCrLf + kCrLf +
            QStringLiteral("其中五级分类:") + kCrLf + QStringLiteral("正常: 1,234,567.5元   1笔") +
            kCrLf + QStringLiteral("关注: 5,000元   1笔") + kCrLf +
            QStringLiteral("次级: 0元   0笔") + kCrLf + QStringLiteral("可疑: 0元   0笔") + kCrLf +
            QStringLiteral("损失: 0元   0笔") + kCrLf + kCrLf +
            QStringLiteral("其中按科目分:见右表") + kCrLf + kCrLf +
            QStringLiteral("本年累计放出贷款: 1,237,868元  2笔") + kCrLf +
            QStringLiteral("本年累计收回本金: 3,800元  2笔") + kCrLf +
            QStringLiteral("本年累计收回利息: 150元  1笔") + kCrLf;
        QCOMPARE(generalledger::summaryText(generalledger::readSummary(f.session).totals),
                 expected);
    }

    void summaryTableHoldsNamedLoansByAccount()
    {
        SmallLedger f;
        // Set beforehand so that the check at the end can see the command clear it.
        f.session.InResultsSearch = true;
        generalledger::Summary summary;
        QString error;
        QVERIFY2(generalledger::openGeneralLedger(f.session, &summary, &error), qPrintable(error));

        // This check and the next must precede summaryTable, which moves the record position.
        QCOMPARE(f.store.current(), generalledger::kSummaryAlias);
        QCOMPARE(f.store.recordNumber(), 1);
        // The four ledger records become three named loans in ascending account order, and a
        // closing record without name follows them.
        const QVector<QPair<qint64, QString>> expected = {
            {123001000001, QStringLiteral("张三")},
            {123001000002, QStringLiteral("李四")},
            {301002000003, QStringLiteral("王五")},
            {generalledger::kClosingAccount, QString()}};
        QCOMPARE(summaryTable(f.store), expected);
        // 2 is the list mode under which startLoanForm answers with a refresh instead of opening a
        // form.
        QCOMPARE(f.session.ListMode, 2);
        QVERIFY(!f.session.InResultsSearch);

        // The tables are closed first so that the file is examined as it lies on disk and opened
        // afresh with the ledger password.
        f.store.closeAll();
        const QString path = f.path(filenames::SummaryLedger);
        QVERIFY(RecordStore::isEncrypted(path));
        QVERIFY(f.store.open(path, generalledger::kSummaryAlias, tablekeys::ledgerPassword()));
    }

    void emptyLedgerGivesZerosAndNoSubject()
    {
        EmptyLedger f;
        generalledger::Summary summary;
        QVERIFY(generalledger::openGeneralLedger(f.session, &summary));
        QVERIFY(summary.subjects.isEmpty());
        const QString text = generalledger::summaryText(summary.totals);
        QVERIFY(text.contains(QStringLiteral("贷款余额合计为: 0 元   0笔")));
        // Nine class lines, four plus five, have three blanks before the count; the year's three
        // lines have two, so neither pattern matches the other's lines. The balance line matches
        // neither because of its blank before 元.
        QCOMPARE(text.count(QStringLiteral(": 0元   0笔")), 9);
        QCOMPARE(text.count(QStringLiteral(": 0元  0笔")), 3);
        // The closing record is written even when there is no loan. The outer parentheses keep the
        // commas of the braced list from splitting the macro's arguments.
        QCOMPARE(summaryTable(f.store),
                 (QVector<QPair<qint64, QString>>{{generalledger::kClosingAccount, QString()}}));
    }

    // Cancelled in the pass over the loans or before the sort, the command writes no summary
    // table and leaves the display and the ledger as they were.
    void cancelledSummaryChangesNothing()
    {
        SmallLedger f;
        // Closed so that the window and its command have to open the ledger themselves, as they
        // would at a program start.
        f.store.closeAll();
        MainWindow window(f.session, nullptr);
        const MainControls& c = window.controls();
        // The first point falls in the pass over the loans, the second before the sort. Both
        // rounds use the same window, so the second also shows that a cancelled run leaves the
        // command usable.
        for (const CancelPoint& at : {CancelPoint{1, 1}, CancelPoint{2, 0}}) {
            // Without this the second round would find the first round's message in the list as
            // well.
            f.prompts.clearShown();
            f.prompts.cancelWork(at);
            window.menu().action(MenuCommand::GeneralLedger)->trigger();
            QCOMPARE(f.prompts.shownTexts(), QStringList{LongWork::CancelledText});
            QVERIFY(f.prompts.works().back().cancelled);
            // The window itself is never shown here, so isVisible would be false in any case;
            // isVisibleTo tells whether the list would appear along with its window.
            QVERIFY(!c.listView->isVisibleTo(&window));
            QVERIFY(!QFile::exists(f.path(filenames::SummaryLedger)));
            QCOMPARE(f.store.current(), ledger::kAlias);
        }
    }

    void menuCommandShowsTheSummaryUntilTheRefresh()
    {
        SmallLedger f;
        // Computed while the fixture still has the ledger open; the tables are closed right after.
        const QString text =
            generalledger::summaryText(generalledger::readSummary(f.session).totals);
        f.store.closeAll();
        MainWindow window(f.session, nullptr);
        const MainControls& c = window.controls();
        QAction* command = window.menu().action(MenuCommand::GeneralLedger);
        QVERIFY(command->isEnabled());

        // The second run finds the ledger displaced by the first and refreshes before it sorts
        // into the summary table again.
        command->trigger();
        command->trigger();
        QVERIFY(f.prompts.shown().isEmpty());
        QVERIFY(c.listView->isVisibleTo(&window));
        QVERIFY(!c.nameBox->isVisibleTo(&window));
        QCOMPARE(c.textBox->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // The text box gives its lines back separated by a bare line feed, so the expected CR LF
        // is reduced to match. replace changes the string it is called on, hence the copy of the
        // constant text.
        QCOMPARE(c.textBox->toPlainText(), QString(text).replace(kCrLf, QStringLiteral("\n")));
        QCOMPARE(f.store.current(), generalledger::kSummaryAlias);

        // Kept until the end of the test, where the refresh has to empty this same model.
        const QAbstractItemModel* model = c.listView->model();
        const QStringList captions = {QStringLiteral("科目"), QStringLiteral(" 余      额"),
                                      QStringLiteral("笔"),   QStringLiteral("本 年  放 出"),
                                      QStringLiteral("笔"),   QStringLiteral("本 年  收 回"),
                                      QStringLiteral("笔")};
        // Smallest widths, one per caption; a column may be wider where its contents need it.
        const int widths[] = {36, 90, 22, 92, 22, 92, 22};
        QCOMPARE(model->columnCount(), captions.size());
        for (int column = 0; column < captions.size(); ++column) {
            QCOMPARE(model->headerData(column, Qt::Horizontal).toString(), captions[column]);
            QVERIFY(c.listView->header()->sectionSize(column) >= widths[column]);
            // QTreeView declares sizeHintForColumn protected, while its base class has it public,
            // so the call goes through the base type.
            QVERIFY(c.listView->header()->sectionSize(column) >=
                    static_cast<const QAbstractItemView*>(c.listView)->sizeHintForColumn(column));
        }
        QCOMPARE(model->rowCount(), 2);
        QStringList first;
        for (int column = 0; column < model->columnCount(); ++column)
            first << model->index(0, column).data().toString();
        // The list shows plain numbers without the thousands separators of the text: subject
        // 123001 owes 1239567.5 in 2 loans.
        QCOMPARE(first,
                 (QStringList{QStringLiteral("123001"), QStringLiteral("1239567.5"),
                              QStringLiteral("2"), QStringLiteral("1234567.5"), QStringLiteral("1"),
                              QStringLiteral("3000"), QStringLiteral("1")}));

        // Refresh has to undo the whole display: the list hidden and emptied, the name box back,
        // the ledger current again and the list mode at 0.
        window.menu().action(MenuCommand::Refresh)->trigger();
        QVERIFY(!c.listView->isVisibleTo(&window));
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(c.nameBox->isVisibleTo(&window));
        QCOMPARE(f.store.current(), ledger::kAlias);
        QCOMPARE(f.session.ListMode, 0);
    }
};

QTEST_MAIN(TestGeneralLedger)
#include "test_general_ledger.moc"
