// Adding and inserting loans from the loan form's values: the checks and their messages, the
// values stored, what stays untouched, and the receipt of automatic printing.
#include "data/ledger.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "loans/loan_actions.h"
#include "loans/loan_entry.h"
#include "tests/loans/loan_actions_fixture.h"
#include "tests/support/recording_receipt_printer.h"

#include <QTest>
#include <tuple>

// Lets AddOutcome be the type of a data column: addColumn and QFETCH carry values in a QVariant,
// which needs the enum known to the meta-type system.
Q_DECLARE_METATYPE(AddOutcome)

class TestLoanActions : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin the order of the checks as well as their results: ID number given, ID number
    // not blacklisted, name and amount given, village registered. A row that breaks two rules at
    // once expects the message of the earlier one, so reordering the checks in addLoan fails here
    // even though each check still works.
    void refusedAddsStoreNothing_data()
    {
        QTest::addColumn<QString>("idNumber");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("address");
        QTest::addColumn<AddOutcome>("outcome");
        QTest::addColumn<QString>("expected"); // title|text

        // Expected prompts are written as title, bar, text. These texts begin with the bar because
        // the prompt has an empty title; the one for a missing name or amount has a title of its
        // own.
        const QString missingId = QStringLiteral("|身份证号是检测黑名单的重要依据,请务必据实填写");
        const QString blacklisted = QStringLiteral("|用户的身份证号已被列入黑名单");
        const QString nameless = QStringLiteral("错误：|不能没有姓名和金额!");
        const QString noVillage =
            QStringLiteral("|检测到即将加入的用户所在村名没有注册，请先注册好村名");
        const QString name = QStringLiteral("王新");
        const QString amount = QStringLiteral("100");
        const QString address = QStringLiteral("东村5组");
        const QString id = QStringLiteral("330101198001010011");

        // With all four values empty each check would refuse, so getting MissingId shows that the
        // ID number is looked at first.
        QTest::addRow("no ID number, even with everything else missing")
            << QString() << QString() << QString() << QString() << AddOutcome::MissingId
            << missingId;
        QTest::addRow("ID number on the blacklist")
            << QStringLiteral("110101199001011234") << name << amount << address
            << AddOutcome::Blacklisted << blacklisted;
        // The match is not on whole numbers: 1101011990 is refused because it occurs within the
        // listed 110101199001011234.
        QTest::addRow("ID number that is the first digits of a listed one")
            << QStringLiteral("1101011990") << name << amount << address << AddOutcome::Blacklisted
            << blacklisted;
        QTest::addRow("blacklisted before the name is missing")
            << QStringLiteral("X220202") << QString() << amount << address
            << AddOutcome::Blacklisted << blacklisted;
        // The blacklist is case-sensitive: X220202 is refused in the row above, x220202 is not.
        // The amount is left empty so that the loan is stopped by the next check, which proves it
        // got past the blacklist while still storing nothing.
        QTest::addRow("listed ID in other case passes the blacklist")
            << QStringLiteral("x220202") << name << QString() << address
            << AddOutcome::MissingNameOrAmount << nameless;
        QTest::addRow("no name") << id << QString() << amount << address
                                 << AddOutcome::MissingNameOrAmount << nameless;
        QTest::addRow("no amount")
            << id << name << QString() << address << AddOutcome::MissingNameOrAmount << nameless;
        // Both the amount and the village are wrong here; the message about name and amount has to
        // win.
        QTest::addRow("name and amount checked before the village")
            << id << name << QString() << QStringLiteral("无名村")
            << AddOutcome::MissingNameOrAmount << nameless;
        QTest::addRow("address names no village")
            << id << name << amount << QStringLiteral("北村1组") << AddOutcome::UnregisteredVillage
            << noVillage;
        // Village names are matched with their case: "west 7" is refused, while "Town West" is
        // accepted in addConversions_data.
        QTest::addRow("village in other case") << id << name << amount << QStringLiteral("west 7")
                                               << AddOutcome::UnregisteredVillage << noVillage;
        QTest::addRow("empty address")
            << id << name << amount << QString() << AddOutcome::UnregisteredVillage << noVillage;
    }

    // Runs each row for both ways of adding. A refusal must show exactly one message and leave the
    // ledger's content, the store's position, the current loan and the chosen photo as they were,
    // so that the entry can be corrected and added again.
    void refusedAddsStoreNothing()
    {
        QFETCH(QString, idNumber);
        QFETCH(QString, name);
        QFETCH(QString, amount);
        QFETCH(QString, address);
        QFETCH(AddOutcome, outcome);
        QFETCH(QString, expected);

        // Mode 6 adds at the end and 116 inserts before the current record. Each gets a fresh
        // fixture, so whatever one mode did cannot hide or cause a failure in the other.
        for (int mode : {6, 116}) {
            LedgerFixture f;
            f.session.FormMode = mode;
            // Record 3 is the second loan, as record 1 is the header. Being neither the first nor
            // the last loan, it shows up a position that was reset or moved to the end.
            f.session.currentRecord = 3;
            f.store.goTo(3);
            f.session.loanPhotos = {"customer", "guarantor"};
            const auto before = f.snapshot();
            LoanEntry entry = validEntry();
            entry.idNumber = idNumber;
            entry.name = name;
            entry.amount = amount;
            entry.address = address;

            QCOMPARE(addLoan(f.session, entry, nullptr), outcome);
            QCOMPARE(f.shown(), QStringList{expected});
            QCOMPARE(f.snapshot(), before);
            QCOMPARE(f.store.recordNumber(), 3);
            QCOMPARE(f.session.currentRecord, 3);
            QCOMPARE(f.session.loanPhotos.customer, QByteArray("customer"));
        }
    }

    // With an empty village list even the otherwise valid entry is refused. The count of 6 is the
    // header record and the fixture's five loans.
    void noVillageRegisteredRefusesEveryAddress()
    {
        LedgerFixture f{QStringList()};
        QCOMPARE(addLoan(f.session, validEntry(), nullptr), AddOutcome::UnregisteredVillage);
        QCOMPARE(f.store.recordCount(), 6);
    }

    // An add at the end leaves the store on the new record 7 but the session's current loan at 2;
    // an insert, by contrast, moves the current loan's number.
    void addStoresTheFormsValuesAtTheEnd()
    {
        LedgerFixture f;
        f.session.loanPhotos = {"customer jpg", "guarantor gif"};

        QCOMPARE(addLoan(f.session, validEntry(), nullptr), AddOutcome::Added);
        QCOMPARE(f.shown(), QStringList{QStringLiteral("恭喜：|添加成功!")});
        QCOMPARE(f.store.recordCount(), 7);
        QCOMPARE(f.store.recordNumber(), 7);
        QCOMPARE(f.session.currentRecord, 2);
        QCOMPARE(f.headerStamp(), f.clock.now());
        // The photos belong to one loan: once stored they are taken out of the session, or the
        // next customer's loan would get them too.
        QVERIFY(f.session.loanPhotos.customer.isEmpty());
        QVERIFY(f.session.loanPhotos.guarantor.isEmpty());

        using namespace ledger;
        // The reads below go to whichever record the store stands on, so headerStamp() above has
        // to leave it on the new loan.
        RecordStore& s = f.store;
        QCOMPARE(s.text(名), QStringLiteral("王新"));
        QCOMPARE(s.text(址), QStringLiteral("东村5组"));
        // One amount fills two fields, 金 and 原金, which are equal for a new loan.
        QCOMPARE(s.number(金), 5000.5);
        QCOMPARE(s.number(原金), 5000.5);
        QCOMPARE(s.dateTime(借), day(2008, 8, 8));
        QCOMPARE(s.dateTime(到), day(2009, 8, 8));
        QCOMPARE(s.dateTime(展期), day(2009, 8, 8));
        QCOMPARE(s.dateTime(止), day(2008, 8, 7));
        QCOMPARE(s.dateTime(时), day(2011, 8, 8));
        QCOMPARE(s.dateTime(保), day(2010, 2, 8));
        QCOMPARE(s.integer(科), qint64(1230000007));
        // Compared as float because 5.1 has no exact binary form: the nearest float and the
        // nearest double differ, so a comparison with the double 5.1 would fail for a value kept
        // in single precision.
        QCOMPARE(s.read(利率).toFloat(), 5.1f);
        const QVector<std::pair<int, QString>> texts = {
            {类, QStringLiteral("正常")},
            {旧类, QStringLiteral("逾期")},
            {按揭, QStringLiteral("是")},
            {还款方式, QStringLiteral("等额本金")},
            {sjy, QStringLiteral("利率表2")},
            {用途, QStringLiteral("养殖")},
            {式, QStringLiteral("担保")},
            {性, QStringLiteral("个体")},
            {种, QStringLiteral("短期")},
            {行, QStringLiteral("农业")},
            {产, QStringLiteral("无")},
            {管, QStringLiteral("吴经理")},
            {备2, QStringLiteral("备注")},
            {身号, QStringLiteral("330101198001010011")},
            {电话, QStringLiteral("13800000000")},
        };
        for (const auto& [field, text] : texts)
            QCOMPARE(s.text(field), text);
        // The customer's photo goes to 相片1 and the guarantor's to 相片2; different contents show up
        // a swap.
        QCOMPARE(s.bytes(相片1), QByteArray("customer jpg"));
        QCOMPARE(s.bytes(相片2), QByteArray("guarantor gif"));
        // What the form does not fill stays blank.
        QCOMPARE(s.number(息), 0.0);
        QCOMPARE(s.text(备), QString());
        // A date the form does not supply reads as neverSetDate(), whereas a due date box left
        // empty stores emptyDate(), as the rows of addConversions_data expect.
        QCOMPARE(s.dateTime(约), neverSetDate());
        QCOMPARE(s.text(第几期), QString());
        QCOMPARE(f.names().mid(0, 5), strings({"赵一", "钱二", "孙三", "李四", "周五"}));
    }

    // Values that are accepted though they look doubtful, with what is stored for them. An empty
    // mortgage becomes 否, and the addresses show that a village name may stand anywhere in the
    // text: 县城东村路 contains 东村 in its middle.
    void addConversions_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("dueDate");
        QTest::addColumn<QString>("mortgage");
        QTest::addColumn<QString>("address");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<QString>("mortgageFlag");

        // The amount check asks whether anything was typed, not whether the number is positive:
        // "0" passes and is stored as 0.0.
        QTest::addRow("amount 0 is an amount")
            << QStringLiteral("0") << QStringLiteral("20090808") << QStringLiteral("是")
            << QStringLiteral("东村") << 0.0 << day(2009, 8, 8) << QStringLiteral("是");
        // Digits typed with a Chinese input method count as digits: １２００ is stored as 1200.0.
        QTest::addRow("full-width amount")
            << QStringLiteral("１２００") << QString() << QString() << QStringLiteral("东村")
            << 1200.0 << emptyDate() << QStringLiteral("否");
        QTest::addRow("empty due date is the empty date")
            << QStringLiteral("10") << QString() << QStringLiteral("否")
            << QStringLiteral("县城东村路") << 10.0 << emptyDate() << QStringLiteral("否");
        // 30 February does not exist, yet the loan is not refused; the date is stored just as if
        // the box had been empty.
        QTest::addRow("unreadable due date is the empty date")
            << QStringLiteral("10") << QStringLiteral("2009年2月30日") << QString()
            << QStringLiteral("Town West") << 10.0 << emptyDate() << QStringLiteral("否");
    }

    // Reads the results without moving the store, relying on addLoan to leave it on the new record
    // after an add at the end.
    void addConversions()
    {
        QFETCH(QString, amount);
        QFETCH(QString, dueDate);
        QFETCH(QString, mortgage);
        QFETCH(QString, address);
        QFETCH(double, balance);
        QFETCH(QDateTime, due);
        QFETCH(QString, mortgageFlag);

        LedgerFixture f;
        LoanEntry entry = validEntry();
        entry.amount = amount;
        entry.dueDate = dueDate;
        entry.mortgage = mortgage;
        entry.address = address;
        QCOMPARE(addLoan(f.session, entry, nullptr), AddOutcome::Added);
        QCOMPARE(f.store.number(ledger::金), balance);
        QCOMPARE(f.store.number(ledger::原金), balance);
        QCOMPARE(f.store.dateTime(ledger::到), due);
        QCOMPARE(f.store.text(ledger::按揭), mortgageFlag);
    }

    // Record numbers include the header, so record 2 is the first loan and record 5 is the fourth,
    // 李四. Two inserts in a row come out in the order they were entered, 新1 then 新2, because the
    // second also goes directly before the old loan and thus after the first.
    void insertPutsTheLoanBeforeTheCurrentOne_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<QStringList>("afterOne");
        QTest::addColumn<QStringList>("afterTwo");

        QTest::addRow("before the first loan")
            << 2 << strings({"新1", "赵一", "钱二", "孙三", "李四", "周五"})
            << strings({"新1", "新2", "赵一", "钱二", "孙三", "李四", "周五"});
        QTest::addRow("before loan 5")
            << 5 << strings({"赵一", "钱二", "孙三", "新1", "李四", "周五"})
            << strings({"赵一", "钱二", "孙三", "新1", "新2", "李四", "周五"});
        QTest::addRow("before the last loan")
            << 6 << strings({"赵一", "钱二", "孙三", "李四", "新1", "周五"})
            << strings({"赵一", "钱二", "孙三", "李四", "新1", "新2", "周五"});
    }

    // Follows the current loan through two inserts. With record 5: 新1 takes record 5 and 李四 moves
    // to 6, which becomes the current record; then 新2 takes 6 and 李四 moves to 7. If the current
    // record were not advanced, 新2 would land before 新1.
    void insertPutsTheLoanBeforeTheCurrentOne()
    {
        QFETCH(int, record);
        QFETCH(QStringList, afterOne);
        QFETCH(QStringList, afterTwo);

        LedgerFixture f;
        f.session.FormMode = 116;
        f.session.currentRecord = record;
        f.store.goTo(record);
        // Remembered by name because its number changes: after each insert the store must stand on
        // this same loan again.
        const QString current = f.store.text(ledger::名);
        f.session.loanPhotos = {"photo", {}};
        LoanEntry entry = validEntry();
        entry.name = QStringLiteral("新1");

        QCOMPARE(addLoan(f.session, entry, nullptr), AddOutcome::Added);
        QCOMPARE(f.names(), afterOne);
        QCOMPARE(f.session.currentRecord, record + 1);
        QCOMPARE(f.store.recordNumber(), record + 1);
        QCOMPARE(f.store.text(ledger::名), current);
        QCOMPARE(f.headerStamp(), f.clock.now());
        // The new loan has taken over the number the current one had, so its values are read from
        // there.
        f.store.goTo(record);
        QCOMPARE(f.store.bytes(ledger::相片1), QByteArray("photo"));
        QCOMPARE(f.store.number(ledger::原金), 5000.5);
        QCOMPARE(f.store.text(ledger::还款方式), QStringLiteral("等额本金"));

        // The next add goes before the same loan again.
        f.store.goTo(f.session.currentRecord);
        entry.name = QStringLiteral("新2");
        QCOMPARE(addLoan(f.session, entry, nullptr), AddOutcome::Added);
        QCOMPARE(f.names(), afterTwo);
        QCOMPARE(f.session.currentRecord, record + 2);
        QCOMPARE(f.store.text(ledger::名), current);
        f.store.goTo(ledger::kHeaderRecord);
        QCOMPARE(f.store.text(ledger::笔记), QString()); // the header record stayed first
    }

    // An insert needs a current record from 2 to 6 here. 1 would push the header out of first
    // place, 0 is no record, and 7 is one past the end, which must not quietly turn into an add at
    // the end.
    void insertWithoutACurrentLoanIsRefused_data()
    {
        QTest::addColumn<int>("record");
        QTest::addRow("the header record") << 1;
        QTest::addRow("no record chosen") << 0;
        QTest::addRow("after the last loan") << 7;
    }

    void insertWithoutACurrentLoanIsRefused()
    {
        QFETCH(int, record);
        LedgerFixture f;
        f.store.goTo(1);
        f.store.write(ledger::笔记, kBlacklist);
        f.session.FormMode = 116;
        f.session.currentRecord = record;
        const auto before = f.snapshot();
        QCOMPARE(addLoan(f.session, validEntry(), nullptr), AddOutcome::Refused);
        QCOMPARE(f.snapshot(), before);
        // Unlike the refusals for bad entries, this one is silent: the outcome alone tells the
        // caller.
        QVERIFY(f.prompts.shown().isEmpty());
    }

    // The entry passes the checks, but the store cannot write. Neither way of adding may leave a
    // partial loan, move the current record, claim success or drop the photo, which is still
    // needed for another try.
    void addRefusedByTheStoreKeepsTheLedgerAndPhotos()
    {
        LedgerFixture f;
        f.store.closeAll();
        // Reopened directly through the store, since read-only access has to be asked for. It must
        // be closed first, as the fixture already has it open.
        QVERIFY(f.store.open(f.path(filenames::Ledger), ledger::kAlias, tablekeys::ledgerPassword(),
                             Access::ReadOnly));
        f.store.goTo(4);
        f.session.loanPhotos = {"customer", {}};
        const auto before = f.snapshot();
        // One fixture serves both modes: the insert can start from the same snapshot because the
        // refused add before it must have changed nothing.
        for (int mode : {6, 116}) {
            f.session.FormMode = mode;
            f.session.currentRecord = 4;
            QCOMPARE(addLoan(f.session, validEntry(), nullptr), AddOutcome::Refused);
            QCOMPARE(f.snapshot(), before);
            QCOMPARE(f.store.recordNumber(), 4);
            QCOMPARE(f.session.currentRecord, 4);
            QVERIFY(f.prompts.shown().isEmpty());
            QCOMPARE(f.session.loanPhotos.customer, QByteArray("customer"));
        }
    }

    void automaticPrintingPrintsTheReceiptOfTheNewLoan_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addRow("new loan") << 6;
        QTest::addRow("inserted loan") << 116;
    }

    // Printing replaces the success message, so no prompt appears. The receipt has to come from
    // the new loan, which is record 7 in mode 6 and record 3 in mode 116, and not from the loan
    // that is current afterwards; the long name in the cells tells them apart.
    void automaticPrintingPrintsTheReceiptOfTheNewLoan()
    {
        QFETCH(int, mode);
        LedgerFixture f;
        f.session.FormMode = mode;
        f.session.currentRecord = 3;
        f.session.autoPrint = true;
        RecordingReceiptPrinter printer;
        // Text already in the grid, as a receipt layout has. Filling in the loan must leave both
        // cells alone.
        printer.grid().setCellText(2, 2, QStringLiteral("贷款凭证"));
        printer.grid().setCellText(6, 6, QStringLiteral("经办"));
        LoanEntry entry = validEntry();
        // Read back from the record: the name cut to its 20 bytes, the amount as a number.
        entry.name = QStringLiteral("一二三四五六七八九十甲乙");

        QCOMPARE(addLoan(f.session, entry, &printer), AddOutcome::AddedAndPrinted);
        QCOMPARE(printer.prints, 1);
        QVERIFY(f.prompts.shown().isEmpty());
        QCOMPARE(f.headerStamp(), f.clock.now());

        // Each entry is row, column and text. Twelve Chinese characters take 24 bytes, so the name
        // loses its last two. The date in the first row is the clock's day, not the loan date of
        // 2008. The two empty cells at the end check that nothing is written beside the intended
        // places.
        const QVector<std::tuple<int, int, QString>> cells = {
            {1, 3, QStringLiteral("2012年3月5日")},
            {2, 2, QStringLiteral("贷款凭证")},
            {3, 1, QStringLiteral("借款人")},
            {3, 2, QStringLiteral("一二三四五六七八九十")},
            {3, 5, QStringLiteral("借款用途")},
            {3, 6, QStringLiteral("养殖")},
            {4, 1, QStringLiteral("借款金额")},
            {4, 2, QStringLiteral("5000.5")},
            {4, 5, QStringLiteral("利率")},
            {4, 6, QStringLiteral("5.1")},
            {5, 1, QStringLiteral("到期日期")},
            {5, 2, QStringLiteral("2009年8月8日")},
            {6, 6, QStringLiteral("经办")},
            {1, 1, QString()},
            {3, 3, QString()},
        };
        for (const auto& [row, column, text] : cells)
            QCOMPARE(printer.cell(row, column), text);
    }

    // Automatic printing with a null printer is not an error: the loan is stored and the usual
    // message appears in place of the receipt.
    void automaticPrintingWithoutAPrinterSaysAdded()
    {
        LedgerFixture f;
        f.session.autoPrint = true;
        QCOMPARE(addLoan(f.session, validEntry(), nullptr), AddOutcome::Added);
        QCOMPARE(f.shown(), QStringList{QStringLiteral("恭喜：|添加成功!")});
    }
};

// No window is needed, so the program runs without a GUI application. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLoanActions)
#include "test_loan_actions.moc"
