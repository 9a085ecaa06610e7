// Modifying and deleting loans from the loan form's values: the checks and their messages, the
// values rewritten, and what stays untouched.
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/table_keys.h"
#include "data/values.h"
#include "loans/loan_actions.h"
#include "loans/loan_entry.h"
#include "tests/loans/loan_actions_fixture.h"

#include <QTest>

// Runs modifyLoan, deleteLoan and addLoan on a small ledger whose record 1 is a header and whose
// loans start at record 2. A test puts the store on a record, takes a LoanEntry from loanEntryOf
// or validEntry, alters some of its texts and passes it on with the session. The store's current
// record decides which loan is modified or deleted, so goTo has to come before the call. Results
// are read from the return value, the scripted prompts and the store, where a snapshot taken
// beforehand shows whether anything else changed.
Q_DECLARE_METATYPE(ModifyOutcome)

class TestLoanModifyDelete : public QObject
{
    Q_OBJECT

private slots:
    // A loan with every kind of value, the form filled from it and written back unchanged: the
    // loan must come out as it went in, whatever the form's texts make of its values.
    void modifyWithTheShownValuesChangesNothing()
    {
        LedgerFixture f;
        using namespace ledger;
        f.store.goTo(4);
        // These values are easily damaged by a trip through text: 5.1f is about 5.0999999 once
        // widened to a double, one date carries a time of day, and the photo is bytes that
        // LoanEntry's texts do not hold. The store is changed directly here, without modifyLoan's
        // checks.
        QVERIFY(f.store.modify({{金, 1234567.89},
                                {借, day(2008, 8, 8)},
                                {时, naiveTime(2014, 3, 5, 9, 30)},
                                {止, emptyDate()},
                                {利率, 5.1f},
                                {类, QStringLiteral("关注")},
                                {性, QStringLiteral("集体")},
                                {旧类, QStringLiteral("呆滞")},
                                {sjy, QStringLiteral("利率表3")},
                                {相片1, QByteArray("face")},
                                {按揭, QStringLiteral("是")},
                                {原金, 2000000.0},
                                {息, 88.5}}));
        // Taken after the preparing write, so the comparison at the end covers modifyLoan alone.
        const auto before = f.snapshot();
        const LoanEntry shown = loanEntryOf(f.store);
        QCOMPARE(shown.loanDate, QStringLiteral("2008年8月8日"));
        QCOMPARE(shown.dueDate, QStringLiteral("1899年12月30日"));
        QCOMPARE(shown.settledTo, QStringLiteral("100年1月1日"));
        QCOMPARE(shown.account, QStringLiteral("1230000004"));
        QCOMPARE(shown.rate, QStringLiteral("5.1"));
        QCOMPARE(shown.rateTable, QStringLiteral("利率表3"));
        // 按揭 was just set to 是, yet loanEntryOf leaves the mortgage text empty. Were modifyLoan to
        // write this text back, 按揭 would be emptied and the snapshots would differ.
        QVERIFY(shown.mortgage.isEmpty() && shown.repaymentMethod.isEmpty());

        QCOMPARE(modifyLoan(f.session, shown), ModifyOutcome::Modified);
        // Messages are compared as title, bar, text; a leading bar therefore means a message with
        // an empty title.
        QCOMPARE(f.shown(), QStringList{QStringLiteral("|修改成功!")});
        QCOMPARE(f.snapshot(), before);
        QCOMPARE(f.store.recordNumber(), 4);
    }

    void modifyRewritesTheFormsValuesOnly()
    {
        LedgerFixture f;
        using namespace ledger;
        f.store.goTo(3);
        // Sets up values that a modification has to leave alone, so that a stray write to one of
        // them shows up below.
        QVERIFY(f.store.modify({{按揭, QStringLiteral("是")},
                                {还款方式, QStringLiteral("等额本息")},
                                {原金, 9000.0},
                                {sjy, QStringLiteral("利率表1")},
                                {息, 100.0},
                                {备, QStringLiteral("原贷金额：9000元\r\n")}}));
        LoanEntry entry = loanEntryOf(f.store);
        entry.amount = QStringLiteral("8000");
        // The form shows the first item for an empty class or nature and passes it on.
        entry.fiveClass = QStringLiteral("正常");
        entry.nature = QStringLiteral("个体");
        // Both texts differ from the stored 是 and 等额本息. With equal texts the checks below could
        // not tell a value left alone from one rewritten with itself.
        entry.mortgage = QStringLiteral("否");
        entry.repaymentMethod = QStringLiteral("等额本金");
        // An empty due date does not block the modification; it is stored as emptyDate().
        entry.dueDate = QString();

        QCOMPARE(modifyLoan(f.session, entry), ModifyOutcome::Modified);
        QCOMPARE(f.store.recordNumber(), 3);
        QCOMPARE(f.store.number(金), 8000.0);
        QCOMPARE(f.store.text(类), QStringLiteral("正常"));
        QCOMPARE(f.store.text(性), QStringLiteral("个体"));
        QCOMPARE(f.store.dateTime(到), emptyDate());
        QCOMPARE(f.store.text(sjy), QStringLiteral("利率表1"));
        QCOMPARE(f.store.text(按揭), QStringLiteral("是"));
        QCOMPARE(f.store.text(还款方式), QStringLiteral("等额本息"));
        // 金 went from the loan's amount to 8000, but 原金 keeps its 9000, and the remark that quotes
        // 9000 stays in step with it.
        QCOMPARE(f.store.number(原金), 9000.0);
        QCOMPARE(f.store.number(息), 100.0);
        QCOMPARE(f.store.text(备), QStringLiteral("原贷金额：9000元\r\n"));
        // The header is stamped when the form is left, not on each modification.
        QCOMPARE(f.headerStamp(), neverSetDate());
    }

    // What the pickers of the form hold: the two photo buffers, and the rate-table holder, which
    // shows the loan's own table until another one is picked.
    void modifyReplacesOnlyWhatWasPicked_data()
    {
        // The first three columns are what the form hands over, the last two the photos expected
        // in the store afterwards. The rate table needs no expected column, because the loan must
        // end up with exactly the table the entry names.
        QTest::addColumn<QByteArray>("customer");
        QTest::addColumn<QByteArray>("guarantor");
        QTest::addColumn<QString>("rateTable");
        QTest::addColumn<QByteArray>("photo1");
        QTest::addColumn<QByteArray>("photo2");

        const QString own = QStringLiteral("利率表1");
        QTest::addRow("none picked") << QByteArray() << QByteArray() << own
                                     << QByteArray("old face") << QByteArray("old guarantor");
        QTest::addRow("customer photo only")
            << QByteArray("new face") << QByteArray() << own << QByteArray("new face")
            << QByteArray("old guarantor");
        QTest::addRow("guarantor photo only")
            << QByteArray() << QByteArray("new guarantor") << own << QByteArray("old face")
            << QByteArray("new guarantor");
        QTest::addRow("both") << QByteArray("new face") << QByteArray("new guarantor") << own
                              << QByteArray("new face") << QByteArray("new guarantor");
        QTest::addRow("another rate table")
            << QByteArray() << QByteArray() << QStringLiteral("利率表4") << QByteArray("old face")
            << QByteArray("old guarantor");
    }

    void modifyReplacesOnlyWhatWasPicked()
    {
        QFETCH(QByteArray, customer);
        QFETCH(QByteArray, guarantor);
        QFETCH(QString, rateTable);
        QFETCH(QByteArray, photo1);
        QFETCH(QByteArray, photo2);

        LedgerFixture f;
        f.store.goTo(5);
        QVERIFY(f.store.modify({{ledger::相片1, QByteArray("old face")},
                                {ledger::相片2, QByteArray("old guarantor")},
                                {ledger::sjy, QStringLiteral("利率表1")}}));
        // The photos travel in the session and not in the LoanEntry. An empty buffer means that
        // nothing was picked, so the stored photo stays: with "new face" and an empty second
        // buffer, 相片1 changes and 相片2 remains "old guarantor".
        f.session.loanPhotos = {customer, guarantor};
        LoanEntry entry = loanEntryOf(f.store);
        entry.rateTable = rateTable;
        QCOMPARE(modifyLoan(f.session, entry), ModifyOutcome::Modified);
        QCOMPARE(f.store.bytes(ledger::相片1), photo1);
        QCOMPARE(f.store.bytes(ledger::相片2), photo2);
        QCOMPARE(f.store.text(ledger::sjy), rateTable);
        // A successful modification empties both buffers. A photo left in one would count as
        // picked at the next modification and replace another loan's photo.
        QVERIFY(f.session.loanPhotos.customer.isEmpty());
        QVERIFY(f.session.loanPhotos.guarantor.isEmpty());
    }

    void refusedModificationsChangeNothing_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("readOnly");
        // QFETCH passes the enum through a QVariant, which relies on the metatype declared at the
        // top.
        QTest::addColumn<ModifyOutcome>("outcome");
        QTest::addColumn<QString>("expected");

        const QString noVillage =
            QStringLiteral("|检测到即将修改的用户所在村名没有被注册，请先注册好村名或重新填写地址");
        const QString failed = QStringLiteral("|修改失败，请重试");
        QTest::addRow("address names no village")
            << 4 << QStringLiteral("北村") << false << ModifyOutcome::UnregisteredVillage
            << noVillage;
        // Village names are matched with regard to case, so WEST is refused like a name that was
        // never registered.
        QTest::addRow("village in other case") << 4 << QStringLiteral("WEST") << false
                                               << ModifyOutcome::UnregisteredVillage << noVillage;
        // 东村 passes the village check, as the outcome is Failed and not UnregisteredVillage; the
        // refusal comes from the store, opened read-only.
        QTest::addRow("store refuses the change")
            << 4 << QStringLiteral("东村") << true << ModifyOutcome::Failed << failed;
        // Here the store is writable and the village is registered, which leaves the record number
        // as the sole reason to refuse.
        QTest::addRow("the header record is no loan")
            << 1 << QStringLiteral("东村") << false << ModifyOutcome::Failed << failed;
    }

    void refusedModificationsChangeNothing()
    {
        QFETCH(int, record);
        QFETCH(QString, address);
        QFETCH(bool, readOnly);
        QFETCH(ModifyOutcome, outcome);
        QFETCH(QString, expected);

        LedgerFixture f;
        if (readOnly) {
            // The ledger is already open for writing at this point, so it is closed and opened
            // again under the same alias with read-only access.
            f.store.closeAll();
            QVERIFY(f.store.open(f.path(filenames::Ledger), ledger::kAlias,
                                 tablekeys::ledgerPassword(), Access::ReadOnly));
        }
        f.store.goTo(record);
        // One photo is picked beforehand to show that a refusal keeps it: the officer can correct
        // the address and try again without picking the photo anew.
        f.session.loanPhotos = {"new face", {}};
        const auto before = f.snapshot();
        LoanEntry entry = validEntry();
        entry.address = address;

        QCOMPARE(modifyLoan(f.session, entry), outcome);
        QCOMPARE(f.shown(), QStringList{expected});
        QCOMPARE(f.snapshot(), before);
        // The position must survive too, since a second attempt acts on the store's current
        // record.
        QCOMPARE(f.store.recordNumber(), record);
        QCOMPARE(f.session.loanPhotos.customer, QByteArray("new face"));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QDateTime>("stamp");

        // Record 4 is the third loan, 孙三, because record 1 is the header; that name is missing
        // from the confirmed row. A deletion stamps the header at once, while a refusal leaves it
        // at neverSetDate().
        QTest::addRow("confirmed")
            << true << strings({"赵一", "钱二", "李四", "周五"})
            << strings({"警告：|真的要删?", "告知：|已删除!"}) << naiveTime(2012, 3, 5, 9);
        QTest::addRow("declined") << false << strings({"赵一", "钱二", "孙三", "李四", "周五"})
                                  << strings({"警告：|真的要删?", "请放心：|没有删除"})
                                  << neverSetDate();
    }

    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        QFETCH(QStringList, names);
        QFETCH(QStringList, shown);
        QFETCH(QDateTime, stamp);

        LedgerFixture f;
        f.session.currentRecord = 4;
        f.store.goTo(4);
        // The answer has to be queued before deleteLoan is called, because the question is asked
        // inside that call.
        f.prompts.answerYesNo(yes ? YesNo::Yes : YesNo::No);

        QCOMPARE(deleteLoan(f.session), yes);
        QCOMPARE(f.shown(), shown);
        // The question comes first and the outcome second, so the first prompt carries the
        // question icon in both rows.
        QCOMPARE(f.prompts.shown().first().icon, PromptIcon::Question);
        QCOMPARE(f.names(), names);
        QCOMPARE(f.headerStamp(), stamp);
        // The same number now names the loan that followed the deleted one.
        QCOMPARE(f.session.currentRecord, 4);
        QCOMPARE(f.store.recordNumber(), 4);
        // Index 2 suits both rows: after a deletion it is 李四, who moved up from record 5 to record
        // 4, and after a refusal it is still 孙三.
        QCOMPARE(f.store.text(ledger::名), names.at(2));
    }

    void deletingTheLastLoanLeavesTheOthers()
    {
        LedgerFixture f;
        f.store.goTo(6);
        f.prompts.answerYesNo(YesNo::Yes);
        QVERIFY(deleteLoan(f.session));
        QCOMPARE(f.names(), strings({"赵一", "钱二", "孙三", "李四"}));
        // Five records remain after the sixth is deleted, so no loan moves up into its place and
        // the store stands past the end.
        QVERIFY(f.store.isAfterLast());
    }

    void theHeaderRecordIsNeverDeleted()
    {
        LedgerFixture f;
        f.store.goTo(1);
        // Written before the snapshot, so this value belongs to the state that must be kept.
        f.store.write(ledger::笔记, kBlacklist);
        const auto before = f.snapshot();
        // No answer is queued: the header is refused without asking, and the closing message is
        // the only prompt.
        QVERIFY(!deleteLoan(f.session));
        QCOMPARE(f.shown(), QStringList{QStringLiteral("请放心：|没有删除")});
        QCOMPARE(f.snapshot(), before);
    }

    // Adding, inserting, modifying and deleting each leave an entry naming the command and the
    // loan; a deleted loan's entry keeps what it held, and its trail stays readable by identity.
    void eachChangeLeavesItsEntry()
    {
        LedgerFixture f;
        QCOMPARE(addLoan(f.session, validEntry(), nullptr), AddOutcome::Added);
        // The identity is kept in place of the record number, because the insertion and the
        // deletion below can shift numbers.
        const qint64 added = f.store.recordId();
        // With FormMode at 116 the same addLoan call is recorded as 插入贷款 and not as 新放贷款.
        f.session.FormMode = 116;
        f.session.currentRecord = 3;
        LoanEntry inserted = validEntry();
        inserted.name = QStringLiteral("插户");
        QCOMPARE(addLoan(f.session, inserted, nullptr), AddOutcome::Added);

        // Goes back to the first added loan by identity, wherever the insertion has left it.
        f.store.goTo(f.store.recordWithId(added));
        LoanEntry changed = loanEntryOf(f.store);
        changed.phone = QStringLiteral("13900000000");
        QCOMPARE(modifyLoan(f.session, changed), ModifyOutcome::Modified);
        f.prompts.answerYesNo(YesNo::Yes);
        QVERIFY(deleteLoan(f.session));
        // Record numbers start at 1, so 0 stands for an identity that is no longer in the ledger.
        QCOMPARE(f.store.recordWithId(added), 0);

        // The entries come newest first: index 0 is the deletion, 1 the modification, 2 the
        // insertion and 3 the first addition.
        const std::vector<trail::Entry> all =
            trail::trailBetween(f.store, naiveTime(2012, 3, 5), naiveTime(2012, 3, 6));
        QStringList commands;
        for (const trail::Entry& entry : all)
            commands << entry.command + QLatin1Char(' ') + entry.name;
        QCOMPARE(commands,
                 strings({"删除 王新", "单笔修改 王新", "插入贷款 插户", "新放贷款 王新"}));
        QCOMPARE(all.at(0).loan, added);
        QCOMPARE(all.at(3).loan, added);
        // The whole form is handed over, but the entry lists just the field whose value differs,
        // here the phone number.
        QCOMPARE(all.at(1).changes.size(), size_t(1));
        QCOMPARE(all.at(1).changes.at(0).field, int(ledger::电话));
        QCOMPARE(all.at(1).changes.at(0).after, QStringLiteral("13900000000"));
        // The new loan's entry lists what was typed; the deletion's what the loan held.
        const auto balance = [](const trail::Entry& entry) {
            for (const trail::FieldChange& change : entry.changes) {
                if (change.field == ledger::金)
                    return change.before + QLatin1Char('>') + change.after;
            }
            return QString();
        };
        QCOMPARE(balance(all.at(3)), QStringLiteral(">5000.5"));
        QCOMPARE(balance(all.at(0)), QStringLiteral("5000.5>"));
        // The addition, the modification and the deletion share one identity; the insertion
        // belongs to another loan and is not counted.
        QCOMPARE(trail::loanTrail(f.store, added).size(), size_t(3));
    }
};

QTEST_GUILESS_MAIN(TestLoanModifyDelete)
#include "test_loan_modify_delete.moc"
