/*
 * Runs the batch change of one field over many loans against a ledger on disk and compares its
 * records before and after. Each test starts from the four loans of addLoans(), and classes()
 * flattens a record to one string, so that comparing two lists shows what changed and also what
 * had to stay. A successful change must also keep the current record and the header's stamp and
 * leave its trail, while a failed or cancelled one must leave the ledger as it was, even when read
 * again from disk. The last test drives the real dialog from a timer, because the modal call
 * blocks the test.
 */
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/long_work.h"
#include "data/table_keys.h"
#include "maintenance/batch_modification.h"
#include "maintenance/ui/batch_modify_dialog.h"
#include "maintenance/ui/maintenance_window_commands.h"
#include "tests/support/damaged_file.h"
#include "tests/support/empty_ledger.h"
#include "tests/support/table_content.h"
#include "tests/support/without_permission_override.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// The manager, four-level and five-level class of every record, header first, as "管/旧类/类".
QStringList classes(RecordStore& store)
{
    // Walks the store and leaves it on the last record, so a test that checks the current record
    // must do so before calling this. An empty and an unwritten field both come out as nothing
    // between the slashes.
    QStringList result;
    for (int record = 1; record <= store.recordCount(); ++record) {
        store.goTo(record);
        result << store.text(ledger::管) + QLatin1Char('/') + store.text(ledger::旧类) +
                      QLatin1Char('/') + store.text(ledger::类);
    }
    return result;
}

// Four loans after the blank header: 张's loan; one whose manager was written empty and one whose
// manager was never written, both 逾期; 张三's loan without classes.
void addLoans(EmptyLedger& f)
{
    // The header is record 1, so these four loans become records 2 to 5.
    f.addLoan({{ledger::名, QStringLiteral("甲")},
               {ledger::管, QStringLiteral("张")},
               {ledger::旧类, QStringLiteral("正常")},
               {ledger::类, QStringLiteral("正常")}});
    f.addLoan({{ledger::名, QStringLiteral("乙")},
               {ledger::管, QString()},
               {ledger::旧类, QStringLiteral("逾期")},
               {ledger::类, QStringLiteral("关注")}});
    f.addLoan({{ledger::名, QStringLiteral("丙")},
               {ledger::旧类, QStringLiteral("逾期")},
               {ledger::类, QStringLiteral("正常")}});
    // 张三 begins with 张, so a change from 张 that compared only the beginning of the name would also
    // take this loan and report 2 instead of 1.
    f.addLoan({{ledger::名, QStringLiteral("丁")}, {ledger::管, QStringLiteral("张三")}});
}

// Index is record number minus one: kBefore[0] is the blank header and kBefore[4] is 张三's loan,
// record 5.
const QStringList kBefore = {
    QStringLiteral("//"),         QStringLiteral("张/正常/正常"), QStringLiteral("/逾期/关注"),
    QStringLiteral("/逾期/正常"), QStringLiteral("张三//"),
};

// Runs step on the batch dialog once the event loop shows it.
void onDialog(const std::function<void(BatchModifyDialog*)>& step)
{
    // Must be called before the modal dialog opens: the timer only queues the step, and the
    // dialog's own event loop then runs it.
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<BatchModifyDialog*>(QApplication::activeModalWidget());
        // The timer can fire before the dialog is up. It then queues itself again instead of
        // giving up.
        if (!dialog || !dialog->isVisible()) {
            onDialog(step);
            return;
        }
        step(dialog);
        // A failed QCOMPARE inside step returns from step alone and leaves the dialog open.
        // Rejecting it lets the modal call return, so the test fails rather than hangs.
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

// Lets QTest carry a batch::Change in a data column. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(batch::Change)

class TestBatchModification : public QObject
{
    Q_OBJECT

private slots:
    void changes_data();
    void changes();
    void aFailingStoreChangesNothing_data();
    void aFailingStoreChangesNothing();
    void damagedLedgerIsNamedAndNotChanged();
    void cancelledChangeChangesNothing_data();
    void cancelledChangeChangesNothing();
    void dialogRunsTheChangeClosesAndRefreshes();
};

void TestBatchModification::changes_data()
{
    QTest::addColumn<batch::Change>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("after");

    // Takes a record number, not an index: with(2, ...) replaces element 1 of a copy of kBefore
    // and leaves the other four lines as expected unchanged.
    const auto with = [](int record, const QString& classes) {
        QStringList after = kBefore;
        after[record - 1] = classes;
        return after;
    };
    QTest::newRow("manager handed to another, exactly")
        << batch::managerChange(QStringLiteral("张"), QStringLiteral("李"))
        << QStringLiteral("修改成功1笔") << with(2, QStringLiteral("李/正常/正常"));
    // Records 3 and 4 both lack a manager. with() sets the first and index 3 sets the second,
    // while the header, whose manager is empty too, keeps its "//".
    QStringList noManager = with(3, QStringLiteral("李/逾期/关注"));
    noManager[3] = QStringLiteral("李/逾期/正常");
    QTest::newRow("empty manager box: every loan without one, never the header")
        << batch::managerChange(QString(), QStringLiteral("李")) << QStringLiteral("修改成功2笔")
        << noManager;
    // The old value is matched against the four-level class but the new one goes into the
    // five-level class, so 逾期/关注 and 逾期/正常 both become 逾期/次级.
    QStringList substandard = with(3, QStringLiteral("/逾期/次级"));
    substandard[3] = QStringLiteral("/逾期/次级");
    QTest::newRow("逾期 loans become 次级 and stay 逾期")
        << batch::fiveLevelChange(QStringLiteral("逾期"), QStringLiteral("次级"))
        << QStringLiteral("修改成功2笔") << substandard;
    QStringList unclassed = with(3, QStringLiteral("//关注"));
    unclassed[3] = QStringLiteral("//正常");
    QTest::newRow("nothing selected as the new four-level class empties it")
        << batch::fourLevelChange(QStringLiteral("逾期"), QString())
        << QStringLiteral("修改成功2笔") << unclassed;
    // The header has no four-level class either, so a count of 1 shows that it is passed over here
    // as well.
    QTest::newRow("nothing selected as the four-level class picks loans without one")
        << batch::fourLevelChange(QString(), QStringLiteral("正常"))
        << QStringLiteral("修改成功1笔") << with(5, QStringLiteral("张三/正常/"));
    // Finding nothing is still a success: the call returns true, reports 0 loans and leaves the
    // command's own entry in the trail.
    QTest::newRow("no match") << batch::managerChange(QStringLiteral("王"), QStringLiteral("李"))
                              << QStringLiteral("修改成功0笔") << kBefore;
}

void TestBatchModification::changes()
{
    QFETCH(batch::Change, change);
    QFETCH(QString, message);
    QFETCH(QStringList, after);

    EmptyLedger f;
    addLoans(f);
    QCOMPARE(classes(f.store), kBefore);
    // The stamp is read first and the store then put on record 3, away from both ends, so that a
    // change that fails to restore the position is noticed.
    f.store.goTo(ledger::kHeaderRecord);
    const QDateTime stamped = f.store.dateTime(ledger::本息日);
    f.store.goTo(3);

    QVERIFY(batch::runBatchModification(f.session, change));
    QCOMPARE(f.prompts.shownTexts(), QStringList{message});
    QCOMPARE(f.prompts.works().size(), size_t(1));
    QCOMPARE(f.prompts.works().front().caption, batch::Caption);
    QCOMPARE(f.prompts.works().front().percents.count(100), 1);
    // Has to come before classes(), which moves the store.
    QCOMPARE(f.store.recordNumber(), 3);
    QCOMPARE(classes(f.store), after);
    f.store.goTo(ledger::kHeaderRecord);
    QCOMPARE(f.store.dateTime(ledger::本息日), stamped);

    // An entry for each loan changed, named, and the command's own entry after them.
    QStringList changed;
    // Prepending puts the highest record first, to match the trail, which lists the latest entry
    // first. For records 3 and 4 the list is "4", "3".
    for (int i = 0; i < after.size(); ++i) {
        if (after.at(i) != kBefore.at(i))
            changed.prepend(QString::number(i + 1));
    }
    // Both ends of the range are the same instant, so the entries are found only if they bear the
    // fixture clock's time.
    const std::vector<trail::Entry> entries =
        trail::trailBetween(f.store, f.clock.now(), f.clock.now());
    QCOMPARE(int(entries.size()), changed.size() + 1);
    QCOMPARE(entries.front().command, QStringLiteral("多笔修改"));
    // The command's entry belongs to no single loan: its loan id is 0 and its loans field holds
    // the count instead.
    QCOMPARE(entries.front().loan, 0);
    QCOMPARE(entries.front().loans, changed.size());
    QStringList entered;
    // Starts at 1 to skip the command's entry. Ids are turned back into record numbers so that
    // they can be compared with the positions in the list.
    for (size_t i = 1; i < entries.size(); ++i) {
        QCOMPARE(entries.at(i).changes.size(), size_t(1));
        QCOMPARE(entries.at(i).changes.front().field, change.setField);
        QCOMPARE(entries.at(i).changes.front().after, change.setText);
        entered << QString::number(f.store.recordWithId(entries.at(i).loan));
    }
    QCOMPARE(entered, changed);
}

void TestBatchModification::aFailingStoreChangesNothing_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("ledger opened read-only") << true;
    // The engine cannot make its journal beside the ledger, so the change fails as it writes.
    QTest::newRow("data folder not writable") << false;
}

void TestBatchModification::aFailingStoreChangesNothing()
{
    QFETCH(bool, readOnly);

    EmptyLedger f;
    addLoans(f);
    const QString path = f.store.path();
    if (readOnly) {
        // The fixture's ledger is open for writing, so it is closed and opened again under the
        // same alias with read-only access.
        f.store.closeAll();
        QVERIFY(f.store.open(path, ledger::kAlias, tablekeys::ledgerPassword(), Access::ReadOnly));
    }
    const QFile::Permissions permissions = QFile::permissions(f.dir.path());
    {
        const WithoutPermissionOverride withoutOverride;
        if (!readOnly) {
            // Where the process can write in spite of the permission bits, the change would
            // succeed, so the case is skipped instead of reported as a failure.
            if (withoutOverride.overridden())
                QSKIP("the permission bits cannot be made to bind");
            // Without the write bit on the folder no new file can be made in it, while the files
            // already there can still be reached.
            QVERIFY(QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        }
        QVERIFY(!batch::runBatchModification(
            f.session, batch::managerChange(QStringLiteral("张"), QStringLiteral("李"))));
        // Restored before the checks below, which open the ledger again in the normal way and need
        // a writable folder.
        QFile::setPermissions(f.dir.path(), permissions);
    }
    QCOMPARE(f.prompts.shown().size(), 1);
    QVERIFY2(f.prompts.shown().first().text.startsWith(QStringLiteral("修改失败，台帐没有改动：")),
             qPrintable(f.prompts.shown().first().text));
    // The message must go on after the fixed opening, that is, give a reason.
    QVERIFY(f.prompts.shown().first().text.size() >
            QStringLiteral("修改失败，台帐没有改动：").size());
    QCOMPARE(f.prompts.shown().first().icon, PromptIcon::Error);
    f.store.closeAll();
    QVERIFY(ledger::open(f.store, f.dir.path()));
    QCOMPARE(classes(f.store), kBefore);
}

void TestBatchModification::damagedLedgerIsNamedAndNotChanged()
{
    EmptyLedger f;
    addLoans(f);
    QVERIFY(tornLedger(f.store, f.dir.path()));
    // Taken after the damage, so the comparison at the end asks that the torn file stays exactly
    // as torn.
    const QByteArray hash = fileHash(f.store.path());

    QVERIFY(!batch::runBatchModification(
        f.session, batch::managerChange(QStringLiteral("张"), QStringLiteral("李"))));

    QCOMPARE(f.prompts.shown().size(), 1);
    const QString& text = f.prompts.shown().first().text;
    QVERIFY2(text.startsWith(QStringLiteral("修改失败，台帐没有改动：台帐文件已损坏（")) &&
                 text.contains(QStringLiteral("“数据恢复”")),
             qPrintable(text));
    // The path is taken while the ledger is still open. The hash waits until after closing, so
    // that anything written on closing would show too.
    const QString path = f.store.path();
    f.store.closeAll();
    QCOMPARE(fileHash(path), hash);
}

void TestBatchModification::cancelledChangeChangesNothing_data()
{
    // The work's step at which cancel is pressed, how far that step must have got, and how many
    // loans to add to the first four.
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("atDone");
    QTest::addColumn<int>("moreLoans");
    QTest::newRow("while the ledger is checked") << 1 << 0 << 0;
    QTest::newRow("before the change") << 2 << 0 << 0;
    // Enough loans that the statement reports while it runs, and is interrupted.
    QTest::newRow("inside the change") << 2 << 300 << 600;
}

void TestBatchModification::cancelledChangeChangesNothing()
{
    QFETCH(int, step);
    QFETCH(int, atDone);
    QFETCH(int, moreLoans);
    EmptyLedger f;
    addLoans(f);
    // One transaction around the whole loop saves a commit for each loan. With no loans to add it
    // commits nothing.
    Transaction adding(f.store);
    // The added loans are 张's too, so the last case has 601 loans to change and the other two have
    // one.
    for (int loan = 0; loan < moreLoans; ++loan)
        f.addLoan(
            {{ledger::名, QStringLiteral("户%1").arg(loan)}, {ledger::管, QStringLiteral("张")}});
    QVERIFY(adding.commit());
    const QStringList before = tableContent(f.store);
    f.prompts.cancelWork({step, atDone});

    QVERIFY(!batch::runBatchModification(
        f.session, batch::managerChange(QStringLiteral("张"), QStringLiteral("李"))));

    QCOMPARE(f.prompts.shownTexts(), QStringList{LongWork::CancelledText});
    QVERIFY(f.prompts.works().front().cancelled);
    // Compared twice: here through the store that was interrupted, and below after opening the
    // file afresh.
    QCOMPARE(tableContent(f.store), before);
    f.store.closeAll();
    QVERIFY(ledger::open(f.store, f.dir.path()));
    QCOMPARE(f.store.integrityReport(), QStringLiteral("ok"));
    QCOMPARE(tableContent(f.store), before);
    // Unlike a change that matches no loan, a cancelled one leaves no entry at all, not even the
    // command's own.
    QVERIFY(trail::trailBetween(f.store, f.clock.now(), f.clock.now()).empty());
}

void TestBatchModification::dialogRunsTheChangeClosesAndRefreshes()
{
    EmptyLedger f;
    addLoans(f);
    // A list has displaced the ledger: another table is current.
    QVERIFY(f.store.copyStructure(f.path(QStringLiteral("lb.qmv"))));
    QVERIFY(f.store.openReplacingCurrent(f.path(QStringLiteral("lb.qmv")), QStringLiteral("lb"),
                                         tablekeys::ledgerPassword()));
    f.session.ListMode = 2;

    int refreshed = 0;
    MaintenanceHost host;
    host.refreshDisplay = [&] { ++refreshed; };
    // Checks that fail inside the lambda do not stop this function, so the flag set at its end
    // proves that they all passed.
    bool checked = false;
    onDialog([&](BatchModifyDialog* dialog) {
        QCOMPARE(dialog->size(), QSize(380, 250));
        QCOMPARE(dialog->focusWidget(), dialog->oldManagerBox());
        for (QComboBox* list :
             {dialog->fourLevelList(), dialog->newFourLevelList(), dialog->newFiveLevelList()})
            QCOMPARE(list->currentText(), QString());
        QCOMPARE(dialog->newFiveLevelList()->count(), 5);

        dialog->oldManagerBox()->setText(QStringLiteral("张"));
        dialog->newManagerBox()->setText(QStringLiteral("李"));
        dialog->managerButton()->click();
        // The change runs within click(), so its message and the closed dialog can be checked on
        // the very next lines.
        QCOMPARE(f.prompts.shownTexts(), QStringList{QStringLiteral("修改成功1笔")});
        QVERIFY(!dialog->isVisible());
        checked = true;
    });
    openBatchModification(f.session, host);
    QVERIFY(checked);
    QCOMPARE(refreshed, 1);
    // The command had to bring the ledger back as the current table in place of lb before it could
    // change anything.
    QCOMPARE(f.store.current(), ledger::kAlias);
    QCOMPARE(classes(f.store).at(1), QStringLiteral("李/正常/正常"));
}

// The dialog is a widget and needs a QApplication, which the guiless variant of this macro would
// not create.
QTEST_MAIN(TestBatchModification)
#include "test_batch_modification.moc"
